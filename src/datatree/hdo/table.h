// The entries of one kind (children or values) of a node: one block that holds, in position order, the pointers to
// the entries, with those of one name side by side and the names in the order of their first entry.
//
// A look-up by name walks the names, not the entries; by ordinal within a name, or by position, it goes straight to the
// entry. The block moves when it grows, so it is read and changed only under the tree's lock. The entries themselves
// never move.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/result.h"
#include "runtime/text/ascii.h"

namespace vorn::hdo {

struct Group {
    uint32_t name;    // offset of the name in the block's names
    uint32_t length;  // of the name
    uint32_t first;   // position of the first entry
    uint32_t count;
};

struct Table {
    uint32_t size;  // entries
    uint32_t item_capacity;
    uint32_t group_count;
    uint32_t group_capacity;
    uint32_t names_used;
    uint32_t names_capacity;
    uint32_t hidden;  // entries that carry the hidden flag
    uint32_t reserved;

    Group* groups() { return reinterpret_cast<Group*>(this + 1); }
    const Group* groups() const { return reinterpret_cast<const Group*>(this + 1); }
    void** items() { return reinterpret_cast<void**>(groups() + group_capacity); }
    void* const* items() const { return reinterpret_cast<void* const*>(groups() + group_capacity); }
    char* names() { return reinterpret_cast<char*>(items() + item_capacity); }
    const char* names() const { return reinterpret_cast<const char*>(items() + item_capacity); }

    std::string_view name_of(const Group& group) const { return {names() + group.name, group.length}; }
};

inline constexpr uint32_t no_group = UINT32_MAX;

// Names of children, values and attributes are the same when they differ only in the case of ASCII letters.
inline bool same_name(std::string_view a, std::string_view b) { return equal_ignoring_ascii_case(a, b); }

// Names compare without ASCII case. A NULL table has nothing.
uint32_t find_group(const Table* table, std::string_view name);

inline uint32_t entry_count(const Table* table, std::string_view name) {
    const uint32_t group = find_group(table, name);
    return group == no_group ? 0 : table->groups()[group].count;
}

// NULL when there is no such entry.
inline void* entry_at(const Table* table, std::string_view name, uint32_t ordinal) {
    const uint32_t group = find_group(table, name);
    if (group == no_group || ordinal >= table->groups()[group].count) return nullptr;
    return table->items()[table->groups()[group].first + ordinal];
}

// Puts the entry behind the others of its name. Answers false when memory runs out, with the table as it was.
[[nodiscard]] bool table_insert(Table*& table, std::string_view name, void* item);

// Takes out the entry at that ordinal of the group, which must exist.
void* table_take(Table* table, uint32_t group, uint32_t ordinal);

inline void table_free(Table*& table);

// The ordinal of `item` within the name, searched from the end; UINT32_MAX when it is not there.
uint32_t ordinal_of(const Table* table, uint32_t group, const void* item);

}  // namespace vorn::hdo

#include "runtime/core/memory.h"

inline void vorn::hdo::table_free(Table*& table) {
    vorn_memory_free(table);
    table = nullptr;
}
