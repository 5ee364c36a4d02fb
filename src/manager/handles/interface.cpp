// _mervo_handlemanager_interface: the handle table for sibling libraries.
#include "manager/handles/table.h"
#include "manager/registry/registry.h"

namespace {

template <sdkmgr_handle_type type>
vorn_result validate_as(const void* handle) {
    return _sdkmgr_handle_validate(handle, type);
}

constexpr mervo_handlemanager_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .add =
        [](mervo_client_handle owner, void* handle, uint32_t type, mervo_handle_destructor destructor) {
            return _sdkmgr_handle_add(owner, handle, static_cast<sdkmgr_handle_type>(type), destructor);
        },
    .validate = [](const void* handle,
                   uint32_t type) { return _sdkmgr_handle_validate(handle, static_cast<sdkmgr_handle_type>(type)); },
    .addref = _sdkmgr_handle_addref,
    .release_handle = _sdkmgr_handle_release,
    .validate_manager = validate_as<sdkmgr_handle_type::manager>,
    .validate_user = validate_as<sdkmgr_handle_type::user>,
    .validate_kmo = validate_as<sdkmgr_handle_type::kmo>,
    .validate_locale = validate_as<sdkmgr_handle_type::locale>,
    .validate_list = validate_as<sdkmgr_handle_type::list>,
    .validate_list_element = validate_as<sdkmgr_handle_type::list_element>,
};

}  // namespace

vorn_result _sdkmgr_handlemanager_init() {
    return _sdkmgr_interfaces_register(sdkmgr_no_owner(), MERVO_HANDLEMANAGER_INTERFACE, nullptr, &table, sizeof table,
                                       nullptr, nullptr);
}
