// Between the heap (memory.cpp) and its counters, scopes and warning (memory_statistics.cpp).
#pragma once

#include <cstdint>

#include "mervo/runtime.h"

namespace vorn::memory_statistics {

vorn_result start();
vorn_result stop();

// `moved_from` is the old size of a block that a resize has moved: for a moment both were allocated. Answers the
// number of allocations before this one.
uint64_t count_allocation(uint64_t size, uint64_t moved_from);
void count_free(uint64_t size);

// Scopes come straight from the provider, so that they do not show in what they measure.
const vorn_memory_provider& uncounted_heap();

}  // namespace vorn::memory_statistics
