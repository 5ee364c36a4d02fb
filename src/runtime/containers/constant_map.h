// Maps made at compile time from constant rows: open addresses over a power of two of slots, so that a look-up hashes
// once and allocates nothing. Keys match regardless of the case of ASCII letters; a key placed twice keeps the value
// placed last.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "runtime/containers/hash.h"

namespace vorn::container {

constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    }
    return true;
}

// Eight bytes a word, low byte first, with the case bits folded. The last word ends with the text and overlaps the one
// before it, unless the size is a multiple of eight; a text shorter than a word is one word.
constexpr uint64_t constant_word(std::string_view text, size_t from) {
    uint64_t word = 0;
    const size_t end = std::min(text.size(), from + 8);
    if (std::endian::native == std::endian::little && !std::is_constant_evaluated() && end == from + 8) {
        std::memcpy(&word, text.data() + from, sizeof word);
    } else {
        for (size_t i = from; i < end; ++i) word |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * (i - from));
    }
    return to_lower_ascii_bytes(word);
}

constexpr uint64_t constant_hash(std::string_view text) {
    uint64_t hash = text.size();
    size_t done = 0;
    for (; done + 8 < text.size(); done += 8) hash = hash_word(hash ^ constant_word(text, done));
    return hash_word(hash ^ constant_word(text, text.size() < 8 ? 0 : text.size() - 8));
}

// `Slots` must be more than the keys placed: a full map would never end a search.
template <class Value, size_t Slots>
class ConstantMap {
    static_assert(std::has_single_bit(Slots));

public:
    constexpr void place(std::string_view key, Value value) {
        const uint64_t hash = constant_hash(key);
        for (size_t at = hash & (Slots - 1);; at = (at + 1) & (Slots - 1)) {
            Slot& slot = slots_[at];
            if (!slot.used()) {
                slot = Slot{key, value, hash};
                return;
            }
            if (slot.hash == hash && same_text_ignoring_case(slot.key, key)) {
                slot.value = value;
                return;
            }
        }
    }

    // NULL for a key that was not placed.
    constexpr const Value* find(std::string_view key) const {
        const uint64_t hash = constant_hash(key);
        for (size_t at = hash & (Slots - 1);; at = (at + 1) & (Slots - 1)) {
            const Slot& slot = slots_[at];
            if (!slot.used()) return nullptr;
            // Keys mostly come spelled as they were placed, and the exact comparison is the faster one.
            if (slot.hash == hash && (slot.key == key || same_text_ignoring_case(slot.key, key))) return &slot.value;
        }
    }

private:
    struct Slot {
        std::string_view key;  // no text: the slot is free
        Value value{};
        uint64_t hash = 0;

        constexpr bool used() const { return key.data() != nullptr; }
    };
    std::array<Slot, Slots> slots_{};
};

}  // namespace vorn::container
