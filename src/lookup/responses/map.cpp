/*
 * Looks up the response map: a context leads to its table, and a key within that table to the row
 * that names its handler. The rows are compile-time constants, so the assertions here check them
 * during the build and the lookups can be plain linear searches where the first match wins. Two
 * smaller tables, for count paths and content types, share one search helper.
 */
#include "lookup/responses/map.h"

#include <iterator>

#include "lookup/responses/map_rows.h"
#include "runtime/text/ascii.h"

// The tables exist without any set-up, so building and freeing have nothing to do and may be
// called in any order or number.
vorn_result _sdkmgr_lookup_yelt_map_build() { return vorn::ok; }
vorn_result _sdkmgr_lookup_yelt_map_free() { return vorn::ok; }

namespace sdkmgr::lookup {

namespace {

constexpr size_t row_count() {
    size_t count = 0;
    for (const MapTable& table : rows::tables) count += table.rows.size();
    return count;
}

// A second row of one key would never be found, nor a second table of one context.
constexpr bool keys_unique() {
    // The comparisons mirror the lookups: keys must differ exactly, as in map_row_find, but
    // contexts must differ by more than case, as in map_table_find.
    for (const MapTable& table : rows::tables) {
        for (size_t i = 0; i < table.rows.size(); ++i) {
            if (table.rows[i].key.empty()) return false;
            for (size_t j = i + 1; j < table.rows.size(); ++j) {
                if (table.rows[i].key == table.rows[j].key) return false;
            }
        }
    }
    for (const MapTable& a : rows::tables) {
        for (const MapTable& b : rows::tables) {
            if (&a != &b && vorn::equal_ignoring_ascii_case(a.context, b.context)) return false;
        }
    }
    return true;
}

// Every row names a handler that the dispatch table holds.
constexpr bool handlers_known() {
    for (const MapTable& table : rows::tables) {
        for (const MapRow& row : table.rows) {
            // A number at or above count_of_handlers would make handler_of read past its array.
            if (row.handler >= Handler::count_of_handlers) return false;
        }
    }
    return true;
}

static_assert(std::size(rows::tables) == 55);
// The sizes are fixed on purpose: adding or removing a row fails the build until the number here
// is changed with it.
static_assert(row_count() == 936);
static_assert(keys_unique());
static_assert(handlers_known());
static_assert(std::size(rows::count_paths) == 15);
static_assert(std::size(rows::content_types) == 11);

template <size_t size, class Equal>
const char* name_find(const MapName (&names)[size], std::string_view name, Equal&& equal) {
    for (const MapName& entry : names) {
        if (equal(entry.name, name)) return entry.value;
    }
    return nullptr;
}

}  // namespace

const MapTable* map_table_find(std::string_view context) {
    for (const MapTable& table : rows::tables) {
        if (vorn::equal_ignoring_ascii_case(table.context, context)) return &table;
    }
    return nullptr;
}

// Keys are case-sensitive, unlike contexts. The result points into the table and is null for an
// unknown key.
const MapRow* map_row_find(const MapTable& table, std::string_view key) {
    for (const MapRow& row : table.rows) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

const char* map_count_path(std::string_view key) {
    return name_find(rows::count_paths, key, [](std::string_view a, std::string_view b) { return a == b; });
}

const char* map_content_type(std::string_view datatype) {
    return name_find(rows::content_types, datatype, vorn::equal_ignoring_ascii_case);
}

std::span<const MapTable> map_tables() { return rows::tables; }

}  // namespace sdkmgr::lookup
