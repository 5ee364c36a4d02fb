// _mervo_kmo_interface: the data-object operations for the rest of the library and for sibling libraries. Handles
// that come in this way are checked first.
#include "kmo/core/kmo.h"
#include "kmo/values/content.h"
#include "manager/handles/table.h"
#include "manager/registry/registry.h"

VORN_SOURCE(manager, "sdkmgr_intf_kmo");

namespace {

// `operation` on a handle that the table holds as a data object.
template <auto operation, class... Arguments>
vorn_result checked(mervo_kmo_handle kmo, Arguments... arguments) {
    VORN_TRY(VORN_REPORT(_sdkmgr_handle_validate(kmo, sdkmgr_handle_type::kmo)));
    return operation(kmo, arguments...);
}

constexpr mervo_kmo_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .create = _sdkmgr_kmo_create,
    .create_from_xml = _sdkmgr_kmo_create_from_xml,
    .kmo_addref = checked<_sdkmgr_kmo_addref>,
    .kmo_release = checked<_sdkmgr_kmo_release>,
    .type_get = checked<_sdkmgr_kmo_type_get, const char**>,
    .value_count = checked<_sdkmgr_kmo_value_count, const char*, uint32_t*>,
    .value_get = checked<_sdkmgr_kmo_value_get, const char*, uint32_t, const char**>,
    .reserved8 = nullptr,
    .child_count = checked<_sdkmgr_kmo_child_count, const char*, uint32_t*>,
    .child_get = checked<_sdkmgr_kmo_child_get, const char*, uint32_t, uint8_t, mervo_kmo_handle*>,
    .provider_object_get = checked<_sdkmgr_kmo_provider_object_get, void**>,
    .flags_get = checked<_sdkmgr_kmo_flags_get, uint32_t*>,
    .locale_set = checked<_sdkmgr_kmo_locale_set, mervo_locale_handle>,
    .locale_get = checked<_sdkmgr_kmo_locale_get, mervo_locale_handle*>,
    .render = _sdkmgr_kmo_render,
    .render_free = _sdkmgr_kmo_render_free,
};

}  // namespace

vorn_result _sdkmgr_kmo_interface_init() { return sdkmgr::register_own(MERVO_KMO_INTERFACE, table); }

vorn_result _sdkmgr_kmo_interface_shutdown() { return _sdkmgr_kmo_content_shutdown(); }
