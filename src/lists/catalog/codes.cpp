#include "lists/catalog/codes.h"

#include <cstring>
#include <iterator>

#include "lists/catalog/catalog_table.h"
#include "lists/catalog/language_table.h"
#include "lists/catalog/script_table.h"
#include "lists/catalog/type_name_table.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/stringmap.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_maps");

namespace {

using vorn::lists::catalog::Row;
namespace container = vorn::container;

constexpr uint32_t borrowed = container::borrowed_keys | container::borrowed_values;

// From each list key and each service list name to the first catalog row of its key. A name under two keys ends at
// the later one.
constinit vorn::Global<vorn::Table<const Row>> catalog_index{container::borrowed_keys};
constinit vorn::Global<vorn::StringMap> language_map{borrowed};
constinit vorn::Global<vorn::StringMap> legacy_map{borrowed};
constinit vorn::Global<vorn::StringMap> script_map{borrowed};
constinit vorn::Global<vorn::StringMap> type_name_map{borrowed};

void free_tables() {
    catalog_index.reset();
    language_map.reset();
    legacy_map.reset();
    script_map.reset();
    type_name_map.reset();
}

vorn_result build_catalog_index() {
    const Row* first = nullptr;
    for (const Row& row : vorn::lists::catalog::rows) {
        if (!first || std::strcmp(first->list_key, row.list_key) != 0) {
            first = &row;
            VORN_TRY(catalog_index.insert(row.list_key, first));
        }
        VORN_TRY(catalog_index.insert(row.name, first));
    }
    return vorn::ok;
}

// Later rows go in first, so that where rows share a key the first row's value stays.
vorn_result build_language_map() {
    const auto& rows = vorn::lists::codes::languages;
    for (auto row = std::rbegin(rows); row != std::rend(rows); ++row) {
        const vorn::lists::codes::Pair pairs[] = {{row->iso_639_2, row->legacy_number},
                                                  {row->iso_639_1, row->legacy_number},
                                                  {row->legacy_number, row->iso_639_2},
                                                  {row->service_id, row->iso_639_2}};
        // A pair without value would answer NULL as a mapping: it is left out like one without key.
        for (const auto& [code, mapped] : pairs) {
            if (code && mapped) VORN_TRY(language_map.insert(code, mapped));
        }
    }
    return vorn::ok;
}

vorn_result insert_both_ways(vorn::StringMap::Unscoped& map, const auto& pairs) {
    for (const auto& [code, mapped] : pairs) {
        VORN_TRY(map.insert(code, mapped));
        VORN_TRY(map.insert(mapped, code));
    }
    return vorn::ok;
}

vorn_result build_tables() {
    VORN_TRY(build_catalog_index());
    VORN_TRY(build_language_map());
    VORN_TRY(insert_both_ways(legacy_map, vorn::lists::codes::legacy_languages));
    VORN_TRY(insert_both_ways(script_map, vorn::lists::codes::scripts));
    for (const auto& [key, type_name] : vorn::lists::codes::type_names) VORN_TRY(type_name_map.insert(key, type_name));
    return vorn::ok;
}

vorn_result find_code(const vorn::StringMap::Unscoped& map, const char* code, const char** mapped,
                      vorn_result missing) {
    if (vorn_string_is_empty(code) || !mapped) return VORN_FAIL(invalid_argument);
    const char* found = map.find(code);
    if (!found) return VORN_REPORT(missing);
    *mapped = found;
    return vorn::ok;
}

bool same_key(const char* a, const char* b) { return a && b && vorn_string_equal(a, b, true); }

// The rows of the catalog entry that `key` leads to, from its first.
template <class Visit>
bool walk_entry(const char* key, Visit visit) {
    const Row* row = catalog_index.find(key);
    if (!row) return false;
    const char* entry_key = row->list_key;
    for (const Row* end = std::end(vorn::lists::catalog::rows);
         row != end && std::strcmp(row->list_key, entry_key) == 0; ++row) {
        if (visit(*row)) return true;
    }
    return true;
}

}  // namespace

vorn_result vorn_lists_maps_initialize() {
    const vorn_result result = build_tables();
    if (result != vorn::ok) free_tables();
    return result;
}

vorn_result vorn_lists_maps_shutdown() {
    free_tables();
    return vorn::ok;
}

vorn_result vorn_lists_maps_catalog_info(const char* name, const char** list_key, const char** region,
                                         const char** descriptor, const char** storage, uint32_t* flags,
                                         const vorn_lists_companion_table** companions) {
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    const Row* found = nullptr;
    walk_entry(name, [&](const Row& row) {
        if (vorn_string_equal(row.name, name, true)) found = &row;
        return found != nullptr;
    });
    if (!found) return VORN_STATUS(not_found);

    vorn::set_if_wanted(list_key, found->list_key);
    vorn::set_if_wanted(region, found->region);
    vorn::set_if_wanted(descriptor, found->descriptor);
    vorn::set_if_wanted(storage, found->storage);
    vorn::set_if_wanted(flags, found->flags);
    vorn::set_if_wanted(companions, found->companions ? &vorn::lists::catalog::genre_companions : nullptr);
    return vorn::ok;
}

vorn_result vorn_lists_maps_catalog_find(const char* list_key, const char* region, const char* descriptor,
                                         const char** name) {
    if (vorn_string_is_empty(list_key) || !name) return VORN_FAIL(invalid_argument);
    const Row* found = nullptr;
    const bool known = walk_entry(list_key, [&](const Row& row) {
        const bool fits =
            (!row.region || same_key(row.region, region)) && (!row.descriptor || same_key(row.descriptor, descriptor));
        if (fits) found = &row;
        return fits;
    });
    if (!known) return VORN_FAIL(invalid_argument);
    if (!found) return VORN_STATUS(not_found);
    *name = found->name;
    return vorn::ok;
}

vorn_result vorn_lists_maps_language_get(const char* code, const char** mapped) {
    return find_code(language_map, code, mapped, vorn::failure(vorn::Package::lists, vorn::Message::not_found));
}

vorn_result vorn_lists_maps_language_find(const char* code, const char** mapped) {
    return find_code(language_map, code, mapped, VORN_STATUS(not_found));
}

vorn_result vorn_lists_maps_legacy_get(const char* code, const char** mapped) {
    return find_code(legacy_map, code, mapped, VORN_STATUS(not_found));
}

vorn_result vorn_lists_maps_legacy_find(const char* code, const char** mapped) {
    return vorn_lists_maps_legacy_get(code, mapped);
}

vorn_result vorn_lists_maps_script_find(const char* code, const char** mapped) {
    return find_code(script_map, code, mapped, VORN_STATUS(not_found));
}

vorn_result vorn_lists_maps_type_name_find(const char* key, const char** type_name) {
    return find_code(type_name_map, key, type_name, VORN_STATUS(not_found));
}

vorn_result vorn_lists_maps_region_count(uint32_t* count) {
    if (!count) return VORN_FAIL(invalid_argument);
    *count = std::size(vorn::lists::codes::regions);
    return vorn::ok;
}

vorn_result vorn_lists_maps_region_get(uint32_t index, const char** region) {
    if (!region) return VORN_FAIL(invalid_argument);
    if (index >= std::size(vorn::lists::codes::regions)) return VORN_STATUS(index_out_of_range);
    *region = vorn::lists::codes::regions[index];
    return vorn::ok;
}
