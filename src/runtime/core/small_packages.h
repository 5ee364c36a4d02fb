// Packages that have no state of their own: they only bring up what their modules stand on.
#pragma once

#include "runtime/core/package.h"

vorn_result vorn_paths_initialize();
vorn_result vorn_paths_shutdown();

// The identifier texts.
vorn_result vorn_utils_initialize();
vorn_result vorn_utils_shutdown();
bool vorn_utils_running();

// The containers, which can be created only while it is running.
vorn_result vorn_datatypes_initialize();
vorn_result vorn_datatypes_shutdown();
bool vorn_datatypes_running();

namespace vorn::steps {
inline constexpr Step paths{vorn_paths_initialize, vorn_paths_shutdown};
inline constexpr Step utils{vorn_utils_initialize, vorn_utils_shutdown};
inline constexpr Step datatypes{vorn_datatypes_initialize, vorn_datatypes_shutdown};
}  // namespace vorn::steps
