// The element groups of one partial list that are being fetched, so that a second caller of a group waits for the
// first instead of fetching it again.
#pragma once

#include <cstdint>

#include "runtime/containers/vector2.h"
#include "runtime/core/sync.h"

namespace vorn::lists {

struct GroupLoad {
    uint32_t key = 0;
    uint32_t kind = 0;
    uint32_t uses = 0;
    vorn_event* done = nullptr;  // manual reset, set when the fetch has ended

    // Kind above key.
    uint64_t order() const { return uint64_t{kind} << 32 | key; }
};

}  // namespace vorn::lists

struct vorn_lists_group_loads {
    vorn::Ref<vorn_critsec> lock;
    vorn::Array<vorn::lists::GroupLoad, &vorn::lists::GroupLoad::order> loads{vorn::container::sorted};
};

vorn_result vorn_lists_load_manager_group_state_init(vorn_lists_group_loads* state);
void vorn_lists_load_manager_group_state_free(vorn_lists_group_loads* state);
