// The hashes of the containers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vorn::container {

// The finaliser of MurmurHash3: every bit of the word reaches every bit of the answer.
constexpr uint64_t hash_word(uint64_t word) {
    word = (word ^ word >> 33) * 0xFF51AFD7ED558CCD;
    word = (word ^ word >> 33) * 0xC4CEB9FE1A85EC53;
    return word ^ word >> 33;
}

// Eight bytes at once: the top bit of a byte is left set where the byte is from 'A' to 'Z', and becomes the case bit.
constexpr uint64_t to_lower_ascii_bytes(uint64_t bytes) {
    constexpr uint64_t each = 0x0101010101010101, top = 0x80;
    const uint64_t low_bits = bytes & (top - 1) * each;
    const uint64_t from_a = low_bits + (top - 'A') * each, past_z = low_bits + (top - 'Z' - 1) * each;
    return bytes | (from_a & ~past_z & ~bytes & top * each) >> 2;
}

// Never stored and never shown, so it is free to change.
inline uint32_t hash_text(std::string_view text, bool ignore_case) {
    uint64_t hash = text.size();
    const auto mix_in = [&](uint64_t word) {
        hash = hash_word(hash ^ (ignore_case ? to_lower_ascii_bytes(word) : word));
    };

    uint64_t word = 0;
    if (text.size() < sizeof word) {
        for (const char c : text) word = word << 8 | static_cast<uint8_t>(c);
    } else {
        // The last word overlaps the one before it, unless the size is a multiple of eight.
        const char* last = text.data() + text.size() - sizeof word;
        for (size_t done = 0; done + sizeof word < text.size(); done += sizeof word) {
            std::memcpy(&word, text.data() + done, sizeof word);
            mix_in(word);
        }
        std::memcpy(&word, last, sizeof word);
    }
    mix_in(word);
    return static_cast<uint32_t>(hash);
}

}  // namespace vorn::container
