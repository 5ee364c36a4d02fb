// Random bytes from the system, and a small generator for what need not be unpredictable.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

// The start always succeeds.
vorn_result vorn_random_initialize();
vorn_result vorn_random_shutdown();

namespace vorn::steps {
inline constexpr Step random{vorn_random_initialize, vorn_random_shutdown};
}

// Cryptographically strong.
vorn_result vorn_random_bytes(void* buffer, uint64_t n);

// The next value, 0 to 32767, of a linear congruential generator. A NULL state is the process's own, from which
// threads that ask at once may get the same value.
uint32_t vorn_random_next(uint32_t* state);
