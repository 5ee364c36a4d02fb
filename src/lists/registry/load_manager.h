// The load manager: when several callers ask for the same list at once, or for the same element group of a partial
// list, the first loads and the others wait for it, without a time limit, and share its result.
#pragma once

#include <cstdint>

#include "lists/model/table.h"
#include "lists/registry/group_loads.h"
#include "runtime/core/package.h"

struct sdkmgr_lists_source;

// What a load runs. `request` is each caller's own.
struct vorn_lists_load_callbacks {
    // May say that there is nothing to load (`done`). A not-found answer counts as "load it". Optional.
    vorn_result (*check)(void* request, const char* name, const char* language_id, uint32_t revision, uint8_t* done);
    // Loads; `result_data` goes to every caller's register and then to `free_result`, which may be NULL.
    vorn_result (*load)(void* request, const char* name, const char* language_id, uint32_t revision, void** result_data,
                        void (**free_result)(void* result_data));
    // Takes the result for one caller. Optional.
    vorn_result (*register_result)(void* request, void* result_data);
};
static_assert(sizeof(vorn_lists_load_callbacks) == 3 * sizeof(void*));

vorn_result vorn_lists_load_manager_initialize();
vorn_result vorn_lists_load_manager_shutdown();

namespace vorn::steps {
inline constexpr Step list_loads{vorn_lists_load_manager_initialize, vorn_lists_load_manager_shutdown};
}

// Loads under the key of (name, language, revision, source table), or waits for the caller that loads it already;
// every caller then registers the same result and answers the load's result. `loaded_here` (may be NULL) says
// whether this caller loaded; it is set on success only. 0x90170001 for an empty name or a table without load.
vorn_result vorn_lists_load_manager_load(const char* name, const char* language_id, uint32_t revision,
                                         const sdkmgr_lists_source* source, const vorn_lists_load_callbacks* callbacks,
                                         void* request, uint8_t* loaded_here);

// Fetches one element group of a partial list through `loader`, or waits for the caller that fetches it already and
// answers its result; the waiter then looks its element up again.
vorn_result vorn_lists_load_manager_group_load(vorn_list* list, uint32_t group_kind, uint32_t group_key, uint8_t flag,
                                               void* source_data, vorn_lists_group_loader loader,
                                               vorn_lists_element_callback on_element, void* callback_data);
