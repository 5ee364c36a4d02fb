// _mervo_handlemanager_interface: the handle table for sibling libraries.
#include "manager/handles/table.h"
#include "manager/registry/registry.h"

VORN_SOURCE(manager, "sdkmgr_intf_handles");

namespace {

template <sdkmgr_handle_type type>
vorn_result validate_as(const void* handle) {
    return _sdkmgr_handle_validate(handle, type);
}

// Clients are made by the registry alone: the table reads through their entries.
vorn_result add_slot(mervo_client_handle owner, void* handle, uint32_t type, mervo_handle_destructor destructor) {
    if (type == MERVO_HANDLE_TYPE_CLIENT) return VORN_FAIL(invalid_argument);
    return _sdkmgr_handle_add(owner, handle, static_cast<sdkmgr_handle_type>(type), destructor);
}

vorn_result validate_slot(const void* handle, uint32_t type) {
    return _sdkmgr_handle_validate(handle, static_cast<sdkmgr_handle_type>(type));
}

constexpr mervo_handlemanager_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .add = add_slot,
    .validate = validate_slot,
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

vorn_result _sdkmgr_handlemanager_init() { return sdkmgr::register_own(MERVO_HANDLEMANAGER_INTERFACE, table); }
