// _mervo_kmo_interface: the data-object operations for the rest of the library and for sibling libraries.
#include "kmo/core/kmo.h"
#include "manager/registry/registry.h"

namespace {

constexpr mervo_kmo_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .create = _sdkmgr_kmo_create,
    .create_from_xml = _sdkmgr_kmo_create_from_xml,
    .kmo_addref = _sdkmgr_kmo_addref,
    .kmo_release = _sdkmgr_kmo_release,
    .type_get = _sdkmgr_kmo_type_get,
    .value_count = _sdkmgr_kmo_value_count,
    .value_get = _sdkmgr_kmo_value_get,
    .reserved8 = nullptr,
    .child_count = _sdkmgr_kmo_child_count,
    .child_get = _sdkmgr_kmo_child_get,
    .provider_object_get = _sdkmgr_kmo_provider_object_get,
    .flags_get = _sdkmgr_kmo_flags_get,
    .locale_set = _sdkmgr_kmo_locale_set,
    .locale_get = _sdkmgr_kmo_locale_get,
    .render = _sdkmgr_kmo_render,
    .render_free = _sdkmgr_kmo_render_free,
};

}  // namespace

vorn_result _sdkmgr_kmo_interface_init() { return sdkmgr::register_own(MERVO_KMO_INTERFACE, table); }

vorn_result _sdkmgr_kmo_interface_shutdown() { return vorn::ok; }
