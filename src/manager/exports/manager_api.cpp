// The remaining exports: texts of the build, the heap's counters, handles of any kind, the connection test and the
// registration of an application's providers.
#include "manager/api.h"
#include "manager/errors/errors.h"
#include "manager/handles/table.h"
#include "manager/registry/names.h"
#include "manager/registry/registry.h"
#include "manager/version.h"
#include "mervo/keys.h"
#include "mervo/lookup.h"
#include "mervo/storage.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "mervo_manager");

namespace {

constexpr const char* globalid_magic = "1448627761";

// The identifier of the connection test's request.
constexpr const char* test_request = "EGG_MAN";

// Runs the connection test's steps in order, each after the one before succeeded; the look-up and the instance go at
// the end whatever happened.
vorn_result test_connection(mervo_user_handle user) {
    void* found = nullptr;
    VORN_TRY(_sdkmgr_interfaces_query(MERVO_LOOKUP_INTERFACE, MERVO_LOOKUP_CAPABILITY_ONLINE, 0, &found));
    auto* instance = static_cast<mervo_lookup_interface*>(found);
    const vorn::Finally release_instance([instance] { instance->release(instance); });

    mervo_lookup_handle lookup = nullptr;
    VORN_TRY(instance->create(instance, nullptr, nullptr, &lookup));
    const vorn::Finally release_lookup([instance, lookup] { instance->release_lookup(lookup); });

    VORN_TRY(instance->request_add(lookup, mervo_lookup_type_test_connection, test_request, "mgr", 0));
    VORN_TRY(instance->request_option_set(lookup, test_request, mervo_lookup_option_cache_usage,
                                          mervo_lookup_option_value_nocache));
    VORN_TRY(instance->execute(lookup, user, nullptr));
    mervo_kmo_handle result = nullptr;
    VORN_TRY(instance->result_get(lookup, test_request, &result));
    return _sdkmgr_handle_release(result);
}

// A provider of the application's, registered under `name`; its table has the size that the registry gives the
// interface's name.
vorn_result register_provider(const char* interface_name, const char* name, const void* table) {
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    const uint64_t size = uint64_t{sdkmgr::registry::find_name(interface_name)->slots} * sdkmgr::registry::slot_size;
    return _sdkmgr_interfaces_register(sdkmgr_no_owner(), interface_name, name, table, size, nullptr, nullptr);
}

}  // namespace

const char* mervo_manager_get_version() {
    sdkmgr::frame::trace(__func__);
    return sdkmgr::version::full;
}

const char* mervo_manager_get_product_version() {
    sdkmgr::frame::trace(__func__);
    return sdkmgr::version::full;
}

const char* mervo_manager_get_build_date() {
    sdkmgr::frame::trace(__func__);
    return sdkmgr::version::build_date;
}

const char* mervo_manager_get_globalid_magic() {
    sdkmgr::frame::trace(__func__);
    return globalid_magic;
}

mervo_result mervo_manager_internals(uint32_t kind, uint64_t* first, uint64_t* second, uint8_t reset) {
    sdkmgr::frame::trace(__func__);
    switch (kind) {
        case MERVO_INTERNALS_MEMORY_BYTES:
            vorn::set_if_wanted(first, vorn_memory_stats_current_bytes());
            vorn::set_if_wanted(second, vorn_memory_stats_peak_bytes(reset));
            return vorn::ok;
        case MERVO_INTERNALS_MEMORY_BLOCKS:
            vorn::set_if_wanted(first, vorn_memory_stats_total_allocs());
            vorn::set_if_wanted(second, vorn_memory_stats_peak_count(reset));
            return vorn::ok;
        default: return VORN_FAIL(invalid_argument);
    }
}

mervo_result mervo_manager_memory_warn(mervo_memory_warn_callback callback, void* data, uint64_t threshold) {
    sdkmgr::frame::trace(__func__);
    vorn_memory_set_warn(callback, data, threshold);
    return vorn::ok;
}

mervo_result mervo_handle_addref(mervo_handle handle) { return VORN_REPORT(_sdkmgr_handle_addref(handle)); }

mervo_result mervo_handle_release(mervo_handle handle) { return VORN_REPORT(_sdkmgr_handle_release(handle)); }

mervo_result mervo_manager_test_tessivane_connection(mervo_user_handle user) {
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(_sdkmgr_handle_validate(user, sdkmgr_handle_type::user));
        return test_connection(user);
    });
}

mervo_result mervo_manager_register_memory_provider(const char* name, const void* table) {
    if (_sdkmgr_manager_is_initialized()) return VORN_FAIL(invalid_call);
    return register_provider(MERVO_MEMORY_PROVIDER_INTERFACE, name, table);
}

mervo_result mervo_manager_register_http_provider(const char* name, const void* table) {
    return register_provider(MERVO_HTTP_PROVIDER_INTERFACE, name, table);
}

mervo_result mervo_manager_register_storage_provider(const char* name, const void* table) {
    return register_provider(MERVO_STORAGE_PROVIDER_INTERFACE, name, table);
}
