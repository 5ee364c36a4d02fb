#include "manager/registry/names.h"

#include <algorithm>

#include "runtime/core/memory.h"

namespace sdkmgr::registry {
namespace {

vorn_result install_memory_provider(const void* table) {
    return vorn_memory_set_provider(static_cast<const vorn_memory_provider*>(table));
}

// Rows for the providers that wrappers serve come with their wrappers.
constexpr NameRow names[] = {
    {.name = MERVO_MEMORY_PROVIDER_INTERFACE, .slots = 10, .handed_off = true, .handoff = install_memory_provider},
    {.name = MERVO_HTTP_PROVIDER_INTERFACE, .slots = 6, .handed_off = true},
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
