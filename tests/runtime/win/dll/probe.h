// A DLL of the runtime alone, with its entry, and what a test asks of it.
#pragma once

#include <cstdint>

#ifdef PROBE_BUILD
#define PROBE_API extern "C" __declspec(dllexport)
#else
#define PROBE_API extern "C" __declspec(dllimport)
#endif

// Starts and stops the threads package of the DLL's runtime; 0 is success.
PROBE_API uint32_t probe_start();
PROBE_API uint32_t probe_stop();

// Gives the calling thread a keyed value, which the DLL counts when its thread's record frees it.
PROBE_API uint32_t probe_leave_value();
// The same on a thread that the runtime starts and joins.
PROBE_API uint32_t probe_leave_value_on_own_thread();
PROBE_API int probe_values_freed();
