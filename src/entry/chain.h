// The start chain and the teardown of the whole library.
#pragma once

#include "runtime/core/result.h"

// The first start: the support packages, then the manager's parts. A failure undoes what was started and is answered.
vorn_result _sdkmgr_manager_init_all();

// The teardown, `final` for the last stop; without it, the undo of a failed start, which stops no support package.
// Every part's stop tolerates a part that never started.
vorn_result _sdkmgr_manager_shutdown_all(bool final);
