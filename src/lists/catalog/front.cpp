/*
 * Guards the catalog and code look-ups for callers outside the lists package: each function first
 * makes sure that the package is started and the required arguments are present, then passes the
 * call on to the matching function of codes.h and returns its result unchanged.
 */
#include "lists/catalog/front.h"

#include "lists/catalog/codes.h"
#include "lists/package.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists");

namespace {

vorn_result check(const char* code, const void* out) {
    // This comes first so that a stopped package is reported as such. The maps would answer that a
    // code is not found.
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (vorn_string_is_empty(code) || !out) return VORN_FAIL(invalid_argument);
    return vorn::ok;
}

// The code tables report their own failures.
vorn_result checked(const char* code, const char** mapped, vorn_result (*look_up)(const char*, const char**)) {
    VORN_TRY(check(code, mapped));
    return look_up(code, mapped);
}

}  // namespace

vorn_result vorn_lists_catalog_info(const char* name, const char** list_key, const char** region,
                                    const char** descriptor, const char** storage, uint32_t* flags) {
    // The name stands in for the out-parameter, as none is required here.
    VORN_TRY(check(name, name));
    // The companion table is not offered through this function, hence the last NULL.
    return vorn_lists_maps_catalog_info(name, list_key, region, descriptor, storage, flags, nullptr);
}

vorn_result vorn_lists_catalog_find(const char* list_key, const char* region, const char* descriptor,
                                    const char** name) {
    VORN_TRY(check(list_key, name));
    // This overload takes no translator, so the region and descriptor must already be the
    // catalog's own keys.
    return vorn_lists_maps_catalog_find(list_key, region, descriptor, name);
}

vorn_result vorn_lists_language_get(const char* code, const char** mapped) {
    return checked(code, mapped, vorn_lists_maps_language_get);
}

vorn_result vorn_lists_language_find(const char* code, const char** mapped) {
    return checked(code, mapped, vorn_lists_maps_language_find);
}

vorn_result vorn_lists_legacy_language_get(const char* code, const char** mapped) {
    return checked(code, mapped, vorn_lists_maps_legacy_get);
}

vorn_result vorn_lists_legacy_language_find(const char* code, const char** mapped) {
    return checked(code, mapped, vorn_lists_maps_legacy_find);
}

vorn_result vorn_lists_script_find(const char* code, const char** mapped) {
    return checked(code, mapped, vorn_lists_maps_script_find);
}
