/*
 * Looks up contexts, keys and names in constant tables by scanning each from the front, and has
 * the compiler check those tables first. A caller finds a context's table with key_table_find,
 * then passes it to key_row_find for the row that says how to answer. The type, locale-group and
 * count-path maps share one exact search, find_exact. Returned pointers and spans lead into static
 * tables, so they stay valid throughout the program and nobody frees them.
 */
#include "kmo/xml/key_map.h"

#include <algorithm>

#include "kmo/xml/key_map_rows.h"
#include "kmo/xml/name_maps_rows.h"
#include "runtime/text/ascii.h"

namespace sdkmgr::kmo_xml {

namespace {

using vorn::equal_ignoring_ascii_case;

constexpr size_t row_count() {
    size_t count = 0;
    for (const KeyTable& table : rows::key_tables) count += table.rows.size();
    return count;
}

// A second row of one key would hide the first, and no context may be listed twice.
constexpr bool keys_unique() {
    for (const KeyTable& table : rows::key_tables) {
        for (size_t i = 0; i < table.rows.size(); ++i) {
            if (table.rows[i].key.empty()) return false;
            for (size_t j = i + 1; j < table.rows.size(); ++j) {
                if (table.rows[i].key == table.rows[j].key) return false;
            }
        }
    }
    // Ignores case as key_table_find does, since of two contexts that differ only in case the
    // later could never be found.
    for (const KeyTable& a : rows::key_tables) {
        for (const KeyTable& b : rows::key_tables) {
            if (&a != &b && equal_ignoring_ascii_case(a.context, b.context)) return false;
        }
    }
    return true;
}

template <size_t size>
constexpr bool names_unique(const NameEntry (&entries)[size]) {
    for (size_t i = 0; i < size; ++i) {
        for (size_t j = i + 1; j < size; ++j) {
            if (entries[i].name == entries[j].name) return false;
        }
    }
    return true;
}

static_assert(std::size(rows::key_tables) == 33);
// Counts rows after joining: one row added to identity_rows, which 19 tables join, raises this by
// 19, to 428.
static_assert(row_count() == 409);
static_assert(keys_unique());
static_assert(std::size(rows::type_map) == 65 + 5 && names_unique(rows::type_map));
static_assert(std::size(rows::locale_group_map) == 18 && names_unique(rows::locale_group_map));
static_assert(std::size(rows::count_path_map) == 15 && names_unique(rows::count_path_map));

template <size_t size>
const NameEntry* find_exact(const NameEntry (&entries)[size], std::string_view name) {
    const auto* found = std::find_if(std::begin(entries), std::end(entries),
                                     [&](const NameEntry& entry) { return entry.name == name; });
    return found == std::end(entries) ? nullptr : found;
}

}  // namespace

const KeyTable* key_table_find(std::string_view context) {
    for (const KeyTable& table : rows::key_tables) {
        if (equal_ignoring_ascii_case(table.context, context)) return &table;
    }
    return nullptr;
}

// NULL means an unknown key; a known key without path still gives a row, whose path is NULL.
const KeyRow* key_row_find(const KeyTable& table, std::string_view key) {
    for (const KeyRow& row : table.rows) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

// NULL stands both for an absent name and for an entry whose value is NULL.
const char* context_of_type(std::string_view name) {
    const NameEntry* entry = find_exact(rows::type_map, name);
    return entry ? entry->value : nullptr;
}

// Leaves *group untouched when it returns false, so read it only after true.
bool locale_group_entry(std::string_view context, const char** group) {
    const NameEntry* entry = find_exact(rows::locale_group_map, context);
    if (!entry) return false;
    *group = entry->value;
    return true;
}

const char* count_path_find(std::string_view key) {
    const NameEntry* entry = find_exact(rows::count_path_map, key);
    return entry ? entry->value : nullptr;
}

std::span<const KeyTable> key_tables() { return rows::key_tables; }
std::span<const NameEntry> count_path_entries() { return rows::count_path_map; }

}  // namespace sdkmgr::kmo_xml
