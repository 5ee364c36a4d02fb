// The head of everything that the registry holds: lists, correlates and correlates stores.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/core/guards.h"

struct vorn_lists_registered {
    explicit vorn_lists_registered(uint32_t type) : magic(type) {}

    uint32_t magic;
    uint32_t revision = 0;
    vorn::Block<char> language_id;            // the legacy language number as text, or none
    vorn::Block<char> name;                   // required to register
    std::atomic<uint32_t> registry_count{0};  // holders: handles, related tables, callers in flight
    std::atomic<uint32_t> element_count{0};   // elements (or sets) that callers hold
};

namespace vorn::lists::magic {
inline constexpr uint32_t list = 0x01151AAA;
inline constexpr uint32_t correlates = 0x12CD5ACC;
inline constexpr uint32_t correlates_xml_store = 0x12CD5DDD;
inline constexpr uint32_t correlates_record_store = 0x12CD6CCD;
}  // namespace vorn::lists::magic
