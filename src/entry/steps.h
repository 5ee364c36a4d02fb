// The steps of the start chain and of the teardown that belong to no part of their own.
#pragma once

#include "runtime/core/result.h"

namespace sdkmgr::entry {

vorn_result create_manager_lock();
vorn_result enter_manager_lock();
vorn_result delete_manager_lock();  // leaves it first

// The registry, with the built-in registrations.
vorn_result start_interfaces();

vorn_result enter_manager_handle();
vorn_result release_manager_handle();

vorn_result release_idle_clients();
vorn_result release_all_clients();

// Until the list manager is in the library, its interface is registered with every slot empty, so that the look-up
// provider finds it; a look-up then runs without a locale.
vorn_result register_empty_list_manager();

// The environment variables, which fail nothing.
vorn_result read_environment();
// With the diagnostics key, also the start's line for the validation log.
vorn_result read_diagnostics_environment();

// The info lines of a start and a stop.
vorn_result log_start();
vorn_result log_shutdown();

}  // namespace sdkmgr::entry
