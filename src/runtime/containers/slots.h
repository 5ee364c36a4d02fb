// Open addressing with linear probing: the index of the map with 64-bit keys and of the string table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "runtime/core/guards.h"

namespace vorn::container {

// A Slot tells its `hash()`, and whether it is `empty()`, which a new one is.
template <class Slot>
class Slots {
public:
    std::span<Slot> all() const { return {slots_.get(), capacity_}; }

    // NULL when no slot on the way from the hash's own to the next empty one `matches`.
    Slot* find(uint64_t hash, auto matches) const {
        if (!slots_) return nullptr;
        for (uint64_t index = hash; !at(index).empty(); ++index) {
            if (matches(at(index))) return &at(index);
        }
        return nullptr;
    }

    // A quarter of the slots stays empty, so every probe ends. False when memory runs out.
    [[nodiscard]] bool make_room(uint64_t count) {
        if (count * 4 < capacity_ * 3) return true;

        const uint64_t capacity = std::max(2 * capacity_, first_capacity);
        auto larger = allocate<Slot>(capacity);
        if (!larger) return false;
        std::fill_n(larger.get(), capacity, Slot{});

        const auto old = std::exchange(slots_, std::move(larger));
        for (const Slot& slot : std::span(old.get(), std::exchange(capacity_, capacity))) {
            if (!slot.empty()) add(slot);
        }
        return true;
    }

    void add(const Slot& slot) {
        uint64_t index = slot.hash();
        while (!at(index).empty()) ++index;
        at(index) = slot;
    }

    // The slots that had to probe past this one move back, so that no marker stays and slows later look-ups.
    void remove(Slot& slot) {
        auto hole = static_cast<uint64_t>(&slot - slots_.get());
        for (uint64_t next = hole + 1; !at(next).empty(); ++next) {
            const uint64_t home = at(next).hash();
            if (wrapped(hole - home) >= wrapped(next - home)) continue;
            at(hole) = at(next);
            hole = next;
        }
        at(hole) = {};
    }

private:
    static constexpr uint64_t first_capacity = 16;

    uint64_t wrapped(uint64_t index) const { return index & (capacity_ - 1); }
    Slot& at(uint64_t index) const { return slots_.get()[wrapped(index)]; }

    Block<Slot> slots_;
    uint64_t capacity_ = 0;
};

}  // namespace vorn::container
