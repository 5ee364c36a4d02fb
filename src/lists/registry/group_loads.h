// The element groups of one partial list that are being fetched, so that a second caller of a group waits for the
// first instead of fetching it again.
#pragma once

#include <cstdint>

#include "runtime/containers/vector.h"
#include "runtime/core/sync.h"

namespace vorn::lists {

struct GroupLoad {
    uint32_t key = 0;
    uint32_t kind = 0;
    uint32_t uses = 1;           // the loader and its waiters
    vorn::Ref<vorn_event> done;  // manual reset, set when the fetch has ended
    vorn_result result = ok;     // the loader's, for its waiters
};

// Kind above key.
inline uint64_t group_order(const GroupLoad* load) { return uint64_t{load->kind} << 32 | load->key; }

}  // namespace vorn::lists

struct vorn_lists_group_loads {
    vorn::Ref<vorn_critsec> lock;
    vorn::Vector<vorn::Owned<vorn::lists::GroupLoad>, vorn::lists::group_order> loads{vorn::container::sorted};
};

vorn_result vorn_lists_load_manager_group_state_init(vorn_lists_group_loads* state);
void vorn_lists_load_manager_group_state_free(vorn_lists_group_loads* state);
