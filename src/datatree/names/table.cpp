#include "datatree/names/table.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/memory.h"

namespace vorn::names {

namespace {

auto group_names(const Table* table) {
    return [table](uint32_t group) { return table->name_of(group); };
}

// Room for one more group with a name of `length` bytes. False when memory runs out, with the table as it was. The
// names lie in the order of their groups, so the names of groups that went can be squeezed out in place.
bool reserve_group(Table*& table, uint32_t length) {
    const uint32_t group_capacity = table ? table->group_capacity : 0;
    const uint32_t names_capacity = table ? table->names_capacity : 0;
    const uint32_t used = table ? table->names_used : 0;
    if (table && table->group_count < group_capacity && names_capacity - used >= length) return true;

    uint64_t live = length;
    if (table) {
        for (uint32_t i = 0; i < table->group_count; ++i) live += table->groups()[i].length;
    }
    if (table && live - length < used) {
        // Squeezes the names of groups that went out.
        char* names = table->names();
        uint32_t kept = 0;
        for (uint32_t i = 0; i < table->group_count; ++i) {
            Group& group = table->groups()[i];
            std::memmove(names + kept, names + group.name, group.length);
            group.name = kept;
            kept += group.length;
        }
        table->names_used = kept;
        if (table->group_count < group_capacity && names_capacity - kept >= length) return true;
    }
    const uint64_t groups = !table                                ? 2
                            : table->group_count < group_capacity ? group_capacity
                                                                  : std::max<uint64_t>(4, uint64_t{group_capacity} * 2);
    const uint64_t names = names_capacity >= live ? names_capacity : std::max<uint64_t>(16, live * 2);
    if (groups > UINT32_MAX / 2 || names > UINT32_MAX) return false;
    void* block = vorn_memory_realloc(table, sizeof(Table) + groups * sizeof(Group) + names);
    if (!block) return false;
    auto* grown = static_cast<Table*>(block);
    if (!table) *grown = {};
    // The names move behind the larger array of groups.
    const char* old_names = reinterpret_cast<const char*>(grown->groups() + group_capacity);
    grown->group_capacity = static_cast<uint32_t>(groups);
    grown->names_capacity = static_cast<uint32_t>(names);
    std::memmove(grown->names(), old_names, grown->names_used);
    table = grown;
    return true;
}

// Room for one more entry in the group. False when memory runs out, with the group as it was.
bool reserve_entry(Group& group) {
    if (group.count == UINT32_MAX - 1) return false;
    if (group.count < group.capacity) return true;
    const uint64_t capacity = std::max<uint64_t>(4, uint64_t{group.capacity} * 2);
    if (capacity > UINT32_MAX) return false;
    void* grown = vorn_memory_realloc(group.capacity ? group.many : nullptr, capacity * sizeof(void*));
    if (!grown) return false;
    auto* entries = static_cast<void**>(grown);
    if (group.capacity == 0) entries[0] = group.one;
    group.many = entries;
    group.capacity = static_cast<uint32_t>(capacity);
    return true;
}

}  // namespace

uint32_t find_group(const Table* table, std::string_view name) {
    if (!table || table->group_count == 0) return none;
    // Entries mostly come behind others of their name: the newest name first.
    const uint32_t last = table->group_count - 1;
    if (same_name(table->name_of(last), name)) return last;
    return table->index.find(name, table->group_count, group_names(table));
}

bool insert(Table*& table, std::string_view name, void* entry) {
    if ((table && table->size == UINT32_MAX - 1) || name.size() > UINT32_MAX / 4) return false;
    uint32_t found = find_group(table, name);
    if (found == none) {
        if (!reserve_group(table, static_cast<uint32_t>(name.size()))) return false;
        found = table->group_count;
        table->groups()[found] = {.count = 1,
                                  .capacity = 0,
                                  .first = table->size,
                                  .name = table->names_used,
                                  .length = static_cast<uint32_t>(name.size()),
                                  .one = entry};
        name.copy(table->names() + table->names_used, name.size());
        table->names_used += static_cast<uint32_t>(name.size());
        if (table->settled == found) ++table->settled;
        ++table->group_count;
        table->index.added(table->group_count, group_names(table));
    } else {
        Group& group = table->groups()[found];
        if (!reserve_entry(group)) return false;
        group.entries()[group.count++] = entry;
        table->settled = std::min(table->settled, found + 1);
    }
    ++table->size;
    return true;
}

void* take(Table* table, uint32_t index, uint32_t ordinal) {
    Group& group = table->groups()[index];
    void** entries = group.entries();
    void* entry = entries[ordinal];
    std::memmove(entries + ordinal, entries + ordinal + 1, (group.count - ordinal - 1) * sizeof(void*));
    --table->size;
    if (--group.count != 0) {
        if (group.capacity && group.count == 1) {
            void* only = group.many[0];
            vorn_memory_free(group.many);
            group.capacity = 0;
            group.one = only;
        }
        table->settled = std::min(table->settled, index + 1);
        return entry;
    }
    // An empty name goes; its text stays until the names grow.
    const std::string_view name = table->name_of(index);
    if (group.capacity) vorn_memory_free(group.many);
    Group* groups = table->groups();
    std::memmove(groups + index, groups + index + 1, (table->group_count - index - 1) * sizeof(Group));
    --table->group_count;
    table->settled = std::min(table->settled, index);
    table->index.removed(index, name, table->group_count, group_names(table));
    return entry;
}

void* pop(Table* table) {
    Group& group = table->groups()[table->group_count - 1];
    void* entry = group.entries()[--group.count];
    --table->size;
    if (group.count == 0) {
        if (group.capacity) vorn_memory_free(group.many);
        --table->group_count;
        table->settled = std::min(table->settled, table->group_count);
    }
    return entry;
}

uint32_t ordinal_of(const Table* table, uint32_t index, const void* entry) {
    if (!table || index == none) return none;
    const Group& group = table->groups()[index];
    for (uint32_t ordinal = group.count; ordinal-- > 0;) {
        if (group.entries()[ordinal] == entry) return ordinal;
    }
    return none;
}

void* at(const Table* table, uint32_t position) {
    const Group* groups = table->groups();
    const uint32_t settled = table->settled;
    // Among the settled groups, the last that begins at or before the position.
    if (settled != 0) {
        const Group& last = groups[settled - 1];
        if (position < last.first + last.count) {
            const Group* found = std::upper_bound(groups, groups + settled, position,
                                                  [](uint32_t p, const Group& g) { return p < g.first; }) -
                                 1;
            return found->entries()[position - found->first];
        }
    }
    uint32_t first = settled ? groups[settled - 1].first + groups[settled - 1].count : 0;
    for (uint32_t i = settled;; ++i) {
        if (position < first + groups[i].count) return groups[i].entries()[position - first];
        first += groups[i].count;
    }
}

void settle(Table* table) {
    if (!table) return;
    Group* groups = table->groups();
    uint32_t first = table->settled ? groups[table->settled - 1].first + groups[table->settled - 1].count : 0;
    for (uint32_t i = table->settled; i < table->group_count; ++i) {
        groups[i].first = first;
        first += groups[i].count;
    }
    table->settled = table->group_count;
}

void release(Table*& table) {
    if (!table) return;
    for (uint32_t i = 0; i < table->group_count; ++i) {
        if (table->groups()[i].capacity) vorn_memory_free(table->groups()[i].many);
    }
    table->index.release();
    vorn_memory_free(table);
    table = nullptr;
}

}  // namespace vorn::names
