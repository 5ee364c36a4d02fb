/*
 * Answers look-ups of lists, languages, scripts, type names and regions from constant tables. Hash
 * maps built by the compiler lead either from a code to its counterpart or from a catalog key to a
 * run of catalog rows, which is then walked in table order. One atomic flag, set by initialize and
 * cleared by shutdown, opens and closes the maps; while it is clear they act as if empty. The
 * simple code look-ups share `find_code`, the catalog ones share `walk_entry`, and the regions are
 * read straight from their array.
 */
#include "lists/catalog/codes.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

#include "lists/catalog/catalog_table.h"
#include "lists/catalog/language_table.h"
#include "lists/catalog/script_table.h"
#include "lists/catalog/type_name_table.h"
#include "runtime/containers/constant_map.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_maps");

namespace {

using vorn::lists::catalog::Row;
namespace container = vorn::container;

// Every map is made at compile time, so that the package's start builds nothing. Where a key is placed twice, the value
// placed last holds.
//
// From each list key and each service list name to the rows of its key; a name under two keys ends at the later one.
struct Entry {
    const Row* first = nullptr;
    // The run starts at `first` and stays within the catalog array: vorn_list_eras has a count of
    // 3.
    uint32_t count = 0;
};

constexpr size_t catalog_slots = 512;  // more than twice the keys, as in each map here
// A row can place two keys, its list key and its name, so 118 rows ask for more than 472 slots.
// 127 rows would still pass with 508; 128 would stop the build until the slot count is raised.
static_assert(catalog_slots > size_t{2} * 2 * std::size(vorn::lists::catalog::rows));
constexpr auto catalog_index = [] {
    container::ConstantMap<Entry, catalog_slots> map;
    const auto& rows = vorn::lists::catalog::rows;
    // Each turn takes one run of equal list keys. If the rows of a key were split in two, the
    // second run would replace the first under that key, and the earlier rows could no longer be
    // reached by it.
    for (const Row* first = std::begin(rows); first != std::end(rows);) {
        const Row* end = first;
        while (end != std::end(rows) && std::string_view(end->list_key) == first->list_key) ++end;
        const Entry entry{first, static_cast<uint32_t>(end - first)};
        map.place(first->list_key, entry);
        // A name leads to all the rows of its key, so the reader still has to pick out the row.
        // GENRES-DEFAULT-MACRO stands under vorn_list_genres and later under
        // vorn_correlates_genre; its information therefore comes from the second, with flags 2 and
        // no storage name.
        for (const Row* row = first; row != end; ++row) map.place(row->name, entry);
        first = end;
    }
    return map;
}();

template <size_t slots>
using CodeMap = container::ConstantMap<const char*, slots>;

// Both columns of each pair must hold text, since nothing is filtered here. Each pair can fill two
// slots, which the size checks of the callers count in.
template <size_t slots>
constexpr CodeMap<slots> both_ways(const auto& pairs) {
    CodeMap<slots> map;
    for (const auto& [code, mapped] : pairs) {
        map.place(code, mapped);
        map.place(mapped, code);
    }
    return map;
}

// Later rows go in first, so that where rows share a key the first row's value stays. A pair without value would
// answer NULL as a mapping: it is left out like one without key.
constexpr size_t language_slots = 2048;
// A row gives up to four keys, so 2048 slots allow at most 255 rows.
static_assert(language_slots > size_t{2} * 4 * std::size(vorn::lists::codes::languages));
constexpr auto language_map = [] {
    CodeMap<language_slots> map;
    const auto& rows = vorn::lists::codes::languages;
    for (auto row = std::rbegin(rows); row != std::rend(rows); ++row) {
        // The ISO 639-2 code is the hub: a service id reaches the legacy number only by a second
        // look-up. Within one row a later pair wins if two columns hold the same text.
        const vorn::lists::codes::Pair pairs[] = {{row->iso_639_2, row->legacy_number},
                                                  {row->iso_639_1, row->legacy_number},
                                                  {row->legacy_number, row->iso_639_2},
                                                  {row->service_id, row->iso_639_2}};
        for (const auto& [code, mapped] : pairs) {
            // A row without a legacy number places just its service id, if it has one, and its ISO
            // codes are then not found.
            if (code && mapped) map.place(code, mapped);
        }
    }
    return map;
}();

constexpr size_t legacy_slots = 256;
static_assert(legacy_slots > size_t{2} * 2 * std::size(vorn::lists::codes::legacy_languages));
constexpr auto legacy_map = both_ways<legacy_slots>(vorn::lists::codes::legacy_languages);

constexpr size_t script_slots = 1024;
static_assert(script_slots > size_t{2} * 2 * std::size(vorn::lists::codes::scripts));
constexpr auto script_map = both_ways<script_slots>(vorn::lists::codes::scripts);

constexpr size_t type_name_slots = 256;
// Only the keys are placed, not the type texts, so one factor of two is enough and several keys
// may share a type text.
static_assert(type_name_slots > 2 * std::size(vorn::lists::codes::type_names));
constexpr auto type_name_map = [] {
    CodeMap<type_name_slots> map;
    for (const auto& [key, type_name] : vorn::lists::codes::type_names) map.place(key, type_name);
    return map;
}();

// The maps answer while the package runs, as they always have.
constinit std::atomic<bool> running{false};

template <size_t slots>
vorn_result find_code(const CodeMap<slots>& map, const char* code, const char** mapped, vorn_result missing) {
    if (vorn_string_is_empty(code) || !mapped) return VORN_FAIL(invalid_argument);
    // A stopped package gives the same answer as an unknown code, and `*mapped` is left untouched
    // in both cases.
    const char* const* found = running.load(std::memory_order_acquire) ? map.find(code) : nullptr;
    if (!found) return VORN_REPORT(missing);
    *mapped = *found;
    return vorn::ok;
}

// NULL on either side is no match, so a caller without a region fits only rows without one.
bool same_key(const char* a, const char* b) { return a && b && vorn_string_equal(a, b, true); }

// The rows of the catalog entry that `key` leads to, from its first.
template <class Visit>
bool walk_entry(const char* key, Visit visit) {
    const Entry* entry = running.load(std::memory_order_acquire) ? catalog_index.find(key) : nullptr;
    if (!entry) return false;
    for (const Row& row : std::span(entry->first, entry->count)) {
        if (visit(row)) return true;
    }
    // True means that the key is known, even if the visitor took no row.
    // `vorn_lists_maps_catalog_find` needs this to tell an unknown list key from a known one where
    // nothing fits.
    return true;
}

}  // namespace

vorn_result vorn_lists_maps_initialize() {
    running.store(true, std::memory_order_release);
    return vorn::ok;
}

vorn_result vorn_lists_maps_shutdown() {
    // Starts are not counted: a single stop closes the maps, whatever number of starts came
    // before.
    running.store(false, std::memory_order_release);
    return vorn::ok;
}

vorn_result vorn_lists_maps_catalog_info(const char* name, const char** list_key, const char** region,
                                         const char** descriptor, const char** storage, uint32_t* flags,
                                         const vorn_lists_companion_table** companions) {
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    const Row* found = nullptr;
    walk_entry(name, [&](const Row& row) {
        // The index also holds list keys, so this comparison is what makes vorn_list_genres, given
        // as a name, end as not found.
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

bool vorn_lists_maps_is_language_free(const char* name) {
    uint32_t flags = 0;
    // An unknown or empty name, or a stopped package, counts as not language-free.
    if (vorn_lists_maps_catalog_info(name, nullptr, nullptr, nullptr, nullptr, &flags, nullptr) != vorn::ok)
        return false;
    if (flags & vorn::lists::catalog_flags::per_language) return false;
    const vorn_lists_companion_table& table = vorn::lists::catalog::genre_companions;
    return std::any_of(table.rows, table.rows + table.count,
                       [&](const vorn_lists_companion& row) { return vorn_string_equal(row.name, name, true); });
}

vorn_result vorn_lists_maps_catalog_find(const char* list_key, const char* region, const char* descriptor,
                                         const char** name) {
    return vorn_lists_maps_catalog_find(list_key, region, descriptor, nullptr, name);
}

namespace {

// A caller's key, translated when it is first asked for.
class CallerKey {
public:
    CallerKey(const char* given, vorn_lists_key_translator translate) : key_(given), translate_(translate) {}
    const char* get() {
        // The exchange clears the translator before its result is stored, so later rows reuse the
        // key, even one translated to NULL.
        if (translate_) key_ = std::exchange(translate_, nullptr)(key_);
        return key_;
    }

private:
    const char* key_;
    vorn_lists_key_translator translate_;
};

}  // namespace

vorn_result vorn_lists_maps_catalog_find(const char* list_key, const char* region, const char* descriptor,
                                         vorn_lists_key_translator translate, const char** name) {
    if (vorn_string_is_empty(list_key) || !name) return VORN_FAIL(invalid_argument);
    CallerKey region_key(region, translate);
    CallerKey descriptor_key(descriptor, translate);
    const Row* found = nullptr;
    const bool known = walk_entry(list_key, [&](const Row& row) {
        // The order of the tests keeps translation lazy. vorn_list_moods has one row, without
        // region or descriptor, so neither key is translated; a descriptor is translated only once
        // a row's region has fitted.
        const bool fits = (!row.region || same_key(row.region, region_key.get())) &&
                          (!row.descriptor || same_key(row.descriptor, descriptor_key.get()));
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
    // The out-parameter is tested first, so a NULL one is an invalid argument even with an index
    // past the end.
    if (index >= std::size(vorn::lists::codes::regions)) return VORN_STATUS(index_out_of_range);
    *region = vorn::lists::codes::regions[index];
    return vorn::ok;
}
