#include "lists/registry/group_loads.h"

vorn_result vorn_lists_load_manager_group_state_init(vorn_lists_group_loads* state) {
    return vorn_critsec_create(state->lock.out());
}

void vorn_lists_load_manager_group_state_free(vorn_lists_group_loads* state) {
    state->loads.reset();
    state->lock.reset();
}
