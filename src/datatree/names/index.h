// Finds one of a run of named entries by its name, ignoring ASCII case, at a cost that does not grow with the run.
//
// The owner numbers its entries from 0 and answers each one's name; the index keeps numbers and hashes only, in open
// addressing with linear probing at most half full. A run of fewer than `indexed_from` entries keeps no index: its
// names are compared one by one. The index only speeds look-ups up: when memory for it runs out it is dropped, and
// look-ups compare names one by one until it can be built again.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/containers/hash.h"
#include "runtime/text/ascii.h"

namespace vorn::names {

inline constexpr uint32_t none = UINT32_MAX;
inline constexpr uint32_t indexed_from = 8;

inline bool same_name(std::string_view a, std::string_view b) { return equal_ignoring_ascii_case(a, b); }
inline uint32_t hash_name(std::string_view name) { return container::hash_text(name, true); }

class Index {
public:
    // The number of the entry of that name, or `none`. `name_of(i)` answers the name of entry i.
    template <class NameOf>
    uint32_t find(std::string_view name, uint32_t count, NameOf&& name_of) const {
        if (!slots_) {
            for (uint32_t i = count; i-- != 0;) {
                if (same_name(name_of(i), name)) return i;
            }
            return none;
        }
        const uint32_t hash = hash_name(name);
        const uint32_t mask = this->mask();
        for (uint32_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.entry == 0) return none;
            if (slot.hash == hash && same_name(name_of(slot.entry - 1), name)) return slot.entry - 1;
        }
    }

    // Files entry `count - 1`, the newest, under its name.
    template <class NameOf>
    void added(uint32_t count, NameOf&& name_of) {
        if (!slots_ && count < indexed_from) return;
        if (!slots_ || uint64_t{count} * 2 > uint64_t{mask()} + 1) {
            rebuild(count, name_of);
            return;
        }
        file(count - 1, hash_name(name_of(count - 1)));
    }

    // Entry `entry`, of that name, has gone and those behind it have moved one down; `count` are left.
    template <class NameOf>
    void removed(uint32_t entry, std::string_view name, uint32_t count, NameOf&& name_of) {
        if (!slots_) return;
        if (entry == count) {
            erase(entry, hash_name(name));
        } else {
            rebuild(count, name_of);
        }
    }

    template <class NameOf>
    void rebuild(uint32_t count, NameOf&& name_of) {
        release();
        if (count < indexed_from) return;
        if (!reserve(count)) return;
        for (uint32_t i = 0; i < count; ++i) file(i, hash_name(name_of(i)));
    }

    // Makes room for `count` entries at once, for an owner that knows how many will come.
    void expect(uint32_t count) {
        release();
        if (count >= indexed_from) reserve(count);
    }

    // The same index as `other`, for entries numbered and named as its own are. False when memory runs out.
    [[nodiscard]] bool copy(const Index& other);

    void release();

private:
    struct Slot {
        uint32_t entry;  // its number + 1; 0 for a free slot
        uint32_t hash;
    };

    bool reserve(uint32_t count);
    void file(uint32_t entry, uint32_t hash);
    void erase(uint32_t entry, uint32_t hash);
    // The slot before the first holds the number of slots - 1, so that every record with attributes or entries
    // pays one pointer for an index that most of them never build.
    uint32_t mask() const { return slots_[-1].entry; }

    Slot* slots_ = nullptr;
};

}  // namespace vorn::names
