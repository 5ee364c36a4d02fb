// A model that holds nothing, and counts the instances that live.
#pragma once

#include <atomic>

#include "lists/model/table.h"
#include "runtime/core/guards.h"

namespace lists_test {

// Equals the number of create_model calls that succeeded less the destroy_model calls, so zero at
// a test's end means that no model leaked.
inline std::atomic<int> live_models{0};

struct Instance {
    vorn_list* list;
};

inline vorn_result create_model(vorn_lists_model** instance, vorn_list* list, uint32_t) {
    auto made = vorn::create<Instance>(list);
    if (!made) return 0x90170002;
    // Counted after the null check, so a refused allocation leaves the count as it was.
    ++live_models;
    *instance = reinterpret_cast<vorn_lists_model*>(made.take());
    return 0;
}

inline vorn_result destroy_model(vorn_lists_model* instance) {
    --live_models;
    vorn::destroy(reinterpret_cast<Instance*>(instance));
    return 0;
}

inline constexpr vorn_lists_ram_model empty_model{.model_create = create_model, .model_destroy = destroy_model};

}  // namespace lists_test
