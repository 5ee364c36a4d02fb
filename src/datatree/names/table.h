// The entries of one kind (children or values) under a node, as both tree generations keep them: in position order
// the entries of one name lie side by side and the names follow the order of their first entry, so adding A, B, A
// gives the positions A, A, B.
//
// Each name is a group with its own array of entries (a single entry needs none), and an index finds a group by its
// name. So finding a name, adding to it and taking its last entry cost the same however many siblings it has. A
// group's position is kept while entries come behind the last name, and worked out again once when they came
// elsewhere. The table keeps the names under which its entries came, which need not be the entries' own. It is one
// block, the groups and then their names, that moves when it grows; the entries themselves never move.
#pragma once

#include <cstdint>
#include <string_view>

#include "datatree/names/index.h"

namespace vorn::names {

struct Group {
    uint32_t count;
    uint32_t capacity;  // of `many`; 0 while the only entry lies in `one`
    uint32_t first;     // position of the first entry, while the table has settled it
    uint32_t name;      // offset of the name in the table's names
    uint32_t length;    // of the name
    union {
        void* one;
        void** many;
    };

    void** entries() { return capacity ? many : &one; }
    void* const* entries() const { return capacity ? many : &one; }
};

struct Table {
    uint32_t size;    // entries
    uint32_t hidden;  // entries that the owner leaves out of positions
    uint32_t group_count;
    uint32_t group_capacity;
    uint32_t settled;     // the groups below it have the right `first`
    uint32_t names_used;  // the names of groups that went stay until the block grows
    uint32_t names_capacity;
    Index index;

    Group* groups() { return reinterpret_cast<Group*>(this + 1); }
    const Group* groups() const { return reinterpret_cast<const Group*>(this + 1); }
    char* names() { return reinterpret_cast<char*>(groups() + group_capacity); }
    const char* names() const { return reinterpret_cast<const char*>(groups() + group_capacity); }
    std::string_view name_of(uint32_t group) const { return {names() + groups()[group].name, groups()[group].length}; }
};

// Walks the entries in position order.
struct Cursor {
    uint32_t group = 0;
    uint32_t ordinal = 0;
};

// The group of that name, or `none`. A NULL table has none.
uint32_t find_group(const Table* table, std::string_view name);

inline uint32_t entry_count(const Table* table, std::string_view name) {
    const uint32_t group = find_group(table, name);
    return group == none ? 0 : table->groups()[group].count;
}

// NULL when there is no such entry.
inline void* entry_at(const Table* table, std::string_view name, uint32_t ordinal) {
    const uint32_t group = find_group(table, name);
    if (group == none || ordinal >= table->groups()[group].count) return nullptr;
    return table->groups()[group].entries()[ordinal];
}

// Puts the entry behind the others of that name; creates the table when there is none. Answers false when memory runs
// out, with the table as it was.
[[nodiscard]] bool insert(Table*& table, std::string_view name, void* entry);

// Takes out the entry at that ordinal of the group, which must exist.
void* take(Table* table, uint32_t group, uint32_t ordinal);

// Takes out the last entry, leaving the index behind: for a table that is being emptied in order to be freed.
void* pop(Table* table);

// The ordinal of `entry` within the group, searched from the end; `none` when it is not there.
uint32_t ordinal_of(const Table* table, uint32_t group, const void* entry);

// The entry at that position, which must exist. Quick once the table is settled; it reads the table only.
void* at(const Table* table, uint32_t position);
// Works out the positions of the groups again, for a caller that may change the table and will ask for positions.
void settle(Table* table);

// The next entry in position order, or NULL past the last.
inline void* next(const Table* table, Cursor& cursor) {
    if (!table) return nullptr;
    while (cursor.group < table->group_count) {
        const Group& group = table->groups()[cursor.group];
        if (cursor.ordinal < group.count) return group.entries()[cursor.ordinal++];
        ++cursor.group;
        cursor.ordinal = 0;
    }
    return nullptr;
}

// Calls visit(entry) for each entry in position order.
template <class Visit>
void each(const Table* table, Visit&& visit) {
    Cursor cursor;
    while (void* entry = next(table, cursor)) visit(entry);
}

// Frees the table, not its entries, and leaves NULL.
void release(Table*& table);

}  // namespace vorn::names
