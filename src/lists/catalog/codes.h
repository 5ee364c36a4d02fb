// The code tables: the list catalog, the language map (ISO 639 codes, legacy numbers and service ids), the legacy
// language map of the languages that lists exist in, the script map, the type names of the list XML and the regions.
//
// They are made at compile time and answer while the lists package runs; before its first start and after its last
// stop they hold nothing. Any thread may read them. Every text they answer is theirs, lives while the package runs,
// and is never freed by the caller. Keys compare without regard to the case of ASCII letters.
//
// Each function refuses an empty code or a missing required out-parameter with 0x90170001 and answers 0x10170003 for a
// code that its table does not hold, unless it says otherwise. These functions do not check that the package runs:
// the front functions of front.h do.
#pragma once

#include <cstdint>

#include "lists/catalog/catalog_row.h"
#include "runtime/core/package.h"

vorn_result vorn_lists_maps_initialize();
vorn_result vorn_lists_maps_shutdown();

namespace vorn::steps {
inline constexpr Step list_codes{vorn_lists_maps_initialize, vorn_lists_maps_shutdown};
}

// The catalog row of a service list name. Every out-parameter may be NULL; absent fields answer NULL, and `companions`
// is NULL for a row without companions.
vorn_result vorn_lists_maps_catalog_info(const char* name, const char** list_key, const char** region,
                                         const char** descriptor, const char** storage, uint32_t* flags,
                                         const vorn_lists_companion_table** companions);

// Whether a service list name is a language-free companion: it comes along with the lists of a companion table and its
// catalog row is not kept per language. Such a list is registered, stored and retrieved without a language.
bool vorn_lists_maps_is_language_free(const char* name);

// The service list name of the first row of `list_key` that fits the region and descriptor. A row's region or
// descriptor must equal the one given, unless the row has none; NULL equals no key. A list key that the catalog does
// not know is 0x90170001.
vorn_result vorn_lists_maps_catalog_find(const char* list_key, const char* region, const char* descriptor,
                                         const char** name);

// The same, with the region and descriptor in the caller's keys: each goes through `translate` once, and only when a
// row of the list key compares it.
vorn_result vorn_lists_maps_catalog_find(const char* list_key, const char* region, const char* descriptor,
                                         vorn_lists_key_translator translate, const char** name);

// Either ISO code to the legacy number; a legacy number or service id to the ISO 639-2 code. A missing code is the
// failure 0x90170003 here, and the status 0x10170003 in `find`.
vorn_result vorn_lists_maps_language_get(const char* code, const char** mapped);
vorn_result vorn_lists_maps_language_find(const char* code, const char** mapped);

// ISO 639-2 code to legacy number and back, for the languages in which lists exist. The two are the same.
vorn_result vorn_lists_maps_legacy_get(const char* code, const char** mapped);
vorn_result vorn_lists_maps_legacy_find(const char* code, const char** mapped);

// ISO 15924 code to the service script id and back.
vorn_result vorn_lists_maps_script_find(const char* code, const char** mapped);

// A list, region or descriptor key to the type text of the list XML.
vorn_result vorn_lists_maps_type_name_find(const char* key, const char** type_name);

// The regions, which need no start: 10 of them, from `vorn_list_region_global`. An index past them is 0x10170361.
vorn_result vorn_lists_maps_region_count(uint32_t* count);
vorn_result vorn_lists_maps_region_get(uint32_t index, const char** region);
