// The manager handle: what a sibling library reaches the registry through.
#include "manager/errors/errors.h"
#include "manager/registry/registry.h"

namespace {

// Sibling libraries see codes of the manager package only.
template <auto function>
auto mapped(auto... arguments) -> vorn_result {
    return _sdkmgr_error_map(function(arguments...));
}

constexpr mervo_manager_interface table{
    .type = MERVO_MANAGER_HANDLE_TYPE,
    .version = MERVO_MANAGER_INTERFACE_VERSION,
    .client_register = mapped<_sdkmgr_interfaces_client_register, uint8_t, const char*, mervo_client_shutdown_callback,
                              mervo_client_handle*>,
    .client_release = mapped<_sdkmgr_interfaces_client_release, mervo_client_handle>,
    .interface_register = mapped<_sdkmgr_interfaces_register, mervo_client_handle, const char*, const char*,
                                 const void*, uint64_t, void*, mervo_interface_record**>,
    .interface_unregister = mapped<_sdkmgr_interfaces_unregister, mervo_interface_record*, void**>,
    .interface_query = mapped<_sdkmgr_interfaces_query, const char*, uint32_t, uint32_t, void**>,
};

}  // namespace

const mervo_manager_interface* sdkmgr::manager_handle() { return &table; }
