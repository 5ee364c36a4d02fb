// The lists package: the list engine's counted start. Every operation of the engine needs it running.
#pragma once

#include "runtime/core/package.h"

// Answer 0, or the bare values of package.h.
vorn_result vorn_lists_initialize();
vorn_result vorn_lists_shutdown();

// Whether the package runs. Elements and correlates test it.
bool vorn_lists_is_started();

namespace vorn::steps {
inline constexpr Step lists{vorn_lists_initialize, vorn_lists_shutdown};
}
