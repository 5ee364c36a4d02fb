#include <string_view>

#include "lists/catalog/codes.h"
#include "lists/records/list.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists");

namespace {

vorn_result fill_from_catalog(vorn_list* list, const char* name) {
    return vorn_lists_maps_catalog_info(name, &list->list_key, &list->region, &list->descriptor, &list->storage_name,
                                        &list->catalog_flags, nullptr);
}

// The legacy number of an ISO code: the legacy map first, which holds the numbers of the languages that lists exist
// in, then the language map.
vorn_result legacy_number(const char* code, const char** number) {
    if (vorn_lists_maps_legacy_get(code, number) == vorn::ok) return vorn::ok;
    return vorn_lists_maps_language_get(code, number);
}

}  // namespace

vorn_result vorn_list_catalog_resolve(vorn_list* list) {
    if (!list || vorn_string_is_empty(list->name.get())) return VORN_FAIL(invalid_argument);
    if (fill_from_catalog(list, list->name.get()) != vorn::ok) return VORN_STATUS(not_found);
    if (list->descriptor && std::string_view(list->descriptor) == "list_desc_legacy") {
        const char* current = nullptr;
        if (vorn_lists_maps_catalog_find(list->list_key, list->region, nullptr, &current) != vorn::ok ||
            fill_from_catalog(list, current) != vorn::ok) {
            return VORN_STATUS(not_found);
        }
    }
    // A language-free companion is registered and stored without a language, whatever LANG the service tagged it
    // with: its retrieve asks for it without one.
    if (vorn_lists_maps_is_language_free(list->name.get())) {
        list->language_id.reset();
        list->language_code = nullptr;
        return vorn::ok;
    }
    if (list->language_id && !list->language_code) {
        if (vorn_lists_maps_legacy_find(list->language_id.get(), &list->language_code) != vorn::ok) {
            return VORN_STATUS(not_found);
        }
    } else if (list->language_code && !list->language_id) {
        const char* number = nullptr;
        if (legacy_number(list->language_code, &number) != vorn::ok) return VORN_STATUS(not_found);
        list->language_id.reset(vorn_string_dup(number));
        if (!list->language_id) return VORN_FAIL(out_of_memory);
    }
    return vorn::ok;
}
