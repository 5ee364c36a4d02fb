// The process's environment, and support for stack traces.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

vorn_result vorn_process_initialize();
vorn_result vorn_process_shutdown();

// Only a count, which never fails.
vorn_result vorn_stacktrace_initialize();
vorn_result vorn_stacktrace_shutdown();

namespace vorn::steps {
inline constexpr Step process{vorn_process_initialize, vorn_process_shutdown};
inline constexpr Step stacktrace{vorn_stacktrace_initialize, vorn_stacktrace_shutdown};
}  // namespace vorn::steps

// `size` counts the NUL. A variable that is not set, or is empty, is the status "not found"; a value that does not fit
// is the string package's "buffer too small".
vorn_result vorn_process_getenv(const char* name, char* buffer, uint64_t size);
