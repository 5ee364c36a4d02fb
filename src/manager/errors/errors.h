// What an application learns of a failure: codes mapped into the manager package, and each thread's last outcome.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "mervo/manager.h"
#include "runtime/core/result.h"

using sdkmgr_error_info = mervo_error_info;

// A code of any package as the manager answers it: 0 stays 0, the manager's own stay, the rest are folded into
// package 0x80 by their message or their package.
uint32_t _sdkmgr_error_map(uint32_t code);

// Records an outcome on the calling thread, taking `owned_description` (may be NULL) from the heap; on a failure the
// caller still owns it. Answers 0, or why the thread's record could not be made.
vorn_result _sdkmgr_errorinfo_store(uint32_t code, uint32_t source_code, const char* api_name, char* owned_description);

// The same with a description that is copied (NULL or empty: the standard text).
vorn_result _sdkmgr_errorinfo_set(uint32_t code, uint32_t source_code, const char* api_name, const char* description);
void _sdkmgr_errorinfo_set_formatted(uint32_t code, uint32_t source_code, const char* api_name, const char* format,
                                     ...);

// The calling thread's record: 0x10800003 before any thread recorded, 0x90020003 for a thread that has not.
vorn_result _sdkmgr_errorinfo_get(const sdkmgr_error_info** info);

// The standard text of a code, static.
vorn_result _sdkmgr_error_description_get(uint32_t code, const char** text);

// Records in the process-wide record, which stands in while the library is not started and holds the outcome of
// starts and stops. `api_name` and `description` (NULL: the standard text) must be constant texts.
void _sdkmgr_errorinfo_set_global(uint32_t code, uint32_t source_code, const char* api_name, const char* description);

// The calling thread's record while the library runs and the thread has one, else the process-wide record.
const sdkmgr_error_info* _sdkmgr_errorinfo_current();

namespace sdkmgr {

// The standard text of a code, static, also while the logging package is not running.
const char* standard_text(uint32_t code);

}  // namespace sdkmgr

// Registers _mervo_errorinfo_interface.
vorn_result _sdkmgr_errorinfo_init();
