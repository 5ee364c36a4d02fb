// Sorting elements of any size in place.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// Negative when `a` comes first, positive when `b` does. Both point into the array.
using vorn_qsort_compare = int32_t (*)(const void* a, const void* b, void* context);

// Takes n log n time at worst and no memory. Equal elements end in any order. A comparison that contradicts itself
// gives some order of the same elements.
vorn_result vorn_qsort(void* array, uint64_t count, uint64_t element_size, vorn_qsort_compare compare, void* context);
