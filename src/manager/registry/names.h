// The names that the registry knows: the size of their tables, where their records are filed and what fetches them.
// Any other name is filed under itself and fetched as a copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "manager/registry/registry.h"

namespace sdkmgr::registry {

// A provider that is handed to a part of the runtime instead of being filed.
using Handoff = vorn_result (*)(const void* table);

struct NameRow {
    std::string_view name;
    uint32_t slots;
    std::string_view filed_under{};  // empty: the name itself
    sdkmgr_interface_getter getter = _sdkmgr_interfaces_default_get;
    bool capabilities_in_slot_1 = false;
    bool handed_off = false;  // to `handoff`, which is NULL where that part is not in the library
    Handoff handoff = nullptr;
};

// What the table holds and, by exact name, finds.
const NameRow* find_name(std::string_view name);

inline constexpr uint32_t slot_size = sizeof(void (*)());

}  // namespace sdkmgr::registry
