/*
 * Keeps named entries in a single block with room for groups, item pointers and the characters of
 * the names. Each distinct name has one group, and the items of a group lie side by side in the
 * order of the groups, so a first position and a count describe it. An insert finds the group, has
 * make_room enlarge the block if needed and shifts the later items; a take closes the gap. Growing
 * replaces the block, so pointers into it must be fetched again after an insert.
 */
#include "datatree/hdo/table.h"

#include <cstring>

#include "runtime/core/guards.h"

namespace vorn::hdo {

namespace {

// Widened before multiplying, so that large 32-bit counts do not wrap.
uint64_t block_size(uint32_t groups, uint32_t items, uint32_t names) {
    return sizeof(Table) + uint64_t{groups} * sizeof(Group) + uint64_t{items} * sizeof(void*) + names;
}

// Doubles until the need is met: 0 with 1 needed and a least of 4 gives 4, and 16 with 50 needed
// gives 64. Where doubling would overflow, it takes exactly what is needed.
uint32_t grown(uint32_t capacity, uint32_t needed, uint32_t least) {
    uint32_t result = capacity ? capacity : least;
    while (result < needed) result = result > UINT32_MAX / 2 ? needed : result * 2;
    return result;
}

// Makes room for one more entry, and for a new name when `name` is given. False when memory runs out.
bool make_room(Table*& table, std::string_view name, bool new_group) {
    const uint32_t size = table ? table->size : 0;
    const uint32_t groups = table ? table->group_count : 0;
    const uint32_t names = table ? table->names_used : 0;
    const uint32_t item_capacity = table ? table->item_capacity : 0;
    const uint32_t group_capacity = table ? table->group_capacity : 0;
    const uint32_t names_capacity = table ? table->names_capacity : 0;
    // Keeps positions below UINT32_MAX, which ordinal_of answers for an absent item.
    if (size == UINT32_MAX - 1 || name.size() >= UINT32_MAX / 4) return false;

    const uint32_t name_bytes = new_group ? static_cast<uint32_t>(name.size()) : 0;
    const bool fits =
        size < item_capacity && (!new_group || groups < group_capacity) && names_capacity - names >= name_bytes;
    if (fits) return true;

    const uint32_t new_items = grown(item_capacity, size + 1, 4);
    const uint32_t new_groups = new_group ? grown(group_capacity, groups + 1, 2) : group_capacity;
    const uint32_t new_names =
        names + name_bytes <= names_capacity ? names_capacity : grown(names_capacity, names + name_bytes, 16);
    auto block = allocate<unsigned char>(block_size(new_groups, new_items, new_names));
    if (!block) return false;
    auto* made = reinterpret_cast<Table*>(block.get());
    *made = table ? *table : Table{};
    // The copied record brought the old capacities along.
    made->item_capacity = new_items;
    made->group_capacity = new_groups;
    made->names_capacity = new_names;
    if (table) {
        std::memcpy(made->groups(), table->groups(), groups * sizeof(Group));
        std::memcpy(made->items(), table->items(), size * sizeof(void*));
        std::memcpy(made->names(), table->names(), names);
        // Freed only after the copy; when the allocation fails, the caller's table is still whole.
        vorn_memory_free(table);
    }
    table = reinterpret_cast<Table*>(block.take());
    return true;
}

}  // namespace

uint32_t find_group(const Table* table, std::string_view name) {
    if (!table) return no_group;
    const Group* groups = table->groups();
    // Entries mostly come after others of their name: the newest name first.
    const uint32_t last = table->group_count - 1;
    // In an empty table `last` has wrapped around, so the count is tested before it is used.
    if (table->group_count && same_name(table->name_of(groups[last]), name)) return last;
    for (uint32_t i = 0; i < table->group_count; ++i) {
        if (same_name(table->name_of(groups[i]), name)) return i;
    }
    return no_group;
}

bool table_insert(Table*& table, std::string_view name, void* item) {
    uint32_t group = find_group(table, name);
    if (!make_room(table, name, group == no_group)) return false;
    Group* groups = table->groups();
    if (group == no_group) {
        group = table->group_count++;
        // A new group starts empty behind all items; the steps below then fill it like any other.
        groups[group] = {table->names_used, static_cast<uint32_t>(name.size()), table->size, 0};
        name.copy(table->names() + table->names_used, name.size());
        table->names_used += static_cast<uint32_t>(name.size());
    }
    void** items = table->items();
    // With "a" at 0 to 1 and "b" at 2, another "a" goes to 2, the item of "b" moves to 3, and the
    // first position of "b" becomes 3.
    const uint32_t at = groups[group].first + groups[group].count;
    std::memmove(items + at + 1, items + at, (table->size - at) * sizeof(void*));
    items[at] = item;
    ++table->size;
    ++groups[group].count;
    for (uint32_t later = group + 1; later < table->group_count; ++later) ++groups[later].first;
    return true;
}

// The group and ordinal must exist; they are not checked. The `hidden` count is left to the
// caller, who knows the entry's flags.
void* table_take(Table* table, uint32_t group, uint32_t ordinal) {
    Group* groups = table->groups();
    void** items = table->items();
    const uint32_t at = groups[group].first + ordinal;
    void* item = items[at];
    std::memmove(items + at, items + at + 1, (table->size - at - 1) * sizeof(void*));
    --table->size;
    for (uint32_t later = group + 1; later < table->group_count; ++later) --groups[later].first;
    // An empty name goes; its text stays in the names until the block is rebuilt.
    if (--groups[group].count == 0) {
        // A text at the very end is given back at once: with "ab" and "cde" stored, 5 bytes are
        // used, and dropping "cde" leaves 2.
        if (groups[group].name + groups[group].length == table->names_used) table->names_used = groups[group].name;
        std::memmove(groups + group, groups + group + 1, (table->group_count - group - 1) * sizeof(Group));
        --table->group_count;
    }
    return item;
}

// Compares addresses, from the newest entry back.
uint32_t ordinal_of(const Table* table, uint32_t group, const void* item) {
    if (!table || group == no_group) return UINT32_MAX;
    const Group& found = table->groups()[group];
    for (uint32_t ordinal = found.count; ordinal-- > 0;) {
        if (table->items()[found.first + ordinal] == item) return ordinal;
    }
    return UINT32_MAX;
}

}  // namespace vorn::hdo
