#include "manager/registry/names.h"

#include <algorithm>

#include "manager/storage/interface.h"
#include "manager/wrappers/content.h"
#include "manager/wrappers/lookup.h"
#include "manager/wrappers/passthrough.h"
#include "manager/wrappers/tiluma.h"
#include "mervo/content.h"
#include "mervo/passthrough.h"
#include "mervo/tiluma.h"
#include "runtime/core/memory.h"
#include "service/http/http.h"

namespace sdkmgr::registry {
namespace {

VORN_SOURCE(manager, "sdkmgr_interfaces");

vorn_result install_memory_provider(const void* table) {
    if (!table) return VORN_FAIL(invalid_argument);
    return vorn_memory_set_provider(&static_cast<const mervo_memory_provider_interface*>(table)->allocator);
}

// NULL puts the built-in transport back.
vorn_result install_http_provider(const void* table) {
    return vorn_http_set_provider(static_cast<const vorn_http_provider*>(table));
}

// Rows for the providers that wrappers serve come with their wrappers.
constexpr NameRow names[] = {
    {.name = MERVO_MEMORY_PROVIDER_INTERFACE, .slots = 10, .handed_off = true, .handoff = install_memory_provider},
    {.name = MERVO_HTTP_PROVIDER_INTERFACE, .slots = 6, .handed_off = true, .handoff = install_http_provider},
    {.name = MERVO_LOOKUP_PROVIDER_INTERFACE,
     .slots = 15,
     .filed_under = MERVO_LOOKUP_INTERFACE,
     .getter = _sdkmgr_lookup_interface_get,
     .capabilities_in_slot_1 = true},
    {.name = MERVO_CONTENT_PROVIDER_INTERFACE,
     .slots = 10,
     .filed_under = MERVO_CONTENT_INTERFACE,
     .getter = _sdkmgr_content_interface_get,
     .capabilities_in_slot_1 = true},
    {.name = MERVO_TILUMA_DATASOURCE_PROVIDER_INTERFACE,
     .slots = 13,
     .filed_under = MERVO_TILUMA_DATASOURCE_INTERFACE,
     .getter = _sdkmgr_tiluma_interface_get,
     .capabilities_in_slot_1 = true},
    {.name = MERVO_STORAGE_PROVIDER_INTERFACE,
     .slots = 32,
     .filed_under = MERVO_STORAGE_INTERFACE,
     .getter = _sdkmgr_storage_interface_get,
     .capabilities_in_slot_1 = true},
    {.name = MERVO_DSP_INTERFACE, .slots = 17, .getter = _sdkmgr_dsp_interface_get},
    {.name = MERVO_EDB_CONSUMER_INTERFACE, .slots = 8, .getter = _sdkmgr_edb_consumer_interface_get},
    {.name = MERVO_HANDLEMANAGER_INTERFACE, .slots = 11},
    {.name = MERVO_ERRORINFO_INTERFACE, .slots = 5},
    {.name = "_mervo_listmanager_interface", .slots = 44},
    {.name = "_mervo_kmo_interface", .slots = 17},
    {.name = "_mervo_serialization_interface", .slots = 4},
    {.name = "_mervo_userinfo_interface", .slots = 10},
    {.name = "_mervo_edb_installer_interface", .slots = 8},
    {.name = "_mervo_iostream_interface", .slots = 7},
    {.name = "_mervo_stats_interface", .slots = 13},
};

}  // namespace

const NameRow* find_name(std::string_view name) {
    const auto row = std::ranges::find(names, name, &NameRow::name);
    return row != std::end(names) ? row : nullptr;
}

}  // namespace sdkmgr::registry
