// The frame of every exported function: trace, started?, run, map, record.
//
//   mervo_result mervo_manager_kmo_child_count(mervo_kmo_handle kmo, const char* key, uint32_t* count) {
//       return sdkmgr::api_call(__func__, [&] {
//           if (vorn_string_is_empty(key) || !count) return VORN_FAIL(invalid_argument);
//           VORN_TRY(_sdkmgr_handle_validate(kmo, sdkmgr_handle_type::kmo));
//           return _sdkmgr_kmo_child_count(kmo, key, count);
//       });
//   }
#pragma once

#include <cstdint>

#include "manager/errors/errors.h"
#include "manager/state.h"
#include "runtime/core/result.h"

namespace sdkmgr {

// What an export does around its body. The defaults are those of most exports.
struct Frame {
    bool trace = true;           // the "[api_trace]" line at entry
    bool record_success = true;  // code 0 in the thread's record after a success
    bool record_failure = true;  // the mapped code after a failure
};

namespace frame {

// The debug line of package 0x80 with the export's name.
void trace(const char* api_name);

// The refusal while the library is not started: 0x90800007, recorded in the process-wide record.
vorn_result not_started(const char* api_name);

// Maps the body's result, reports it when mapping made it another code, and records it as the frame asks.
vorn_result finish(const char* api_name, vorn_result result, Frame how);

}  // namespace frame

template <class Body>
vorn_result api_call(const char* api_name, Body body, Frame how = {}) {
    if (how.trace) frame::trace(api_name);
    if (!_sdkmgr_manager_is_initialized()) return frame::not_started(api_name);
    return frame::finish(api_name, body(), how);
}

}  // namespace sdkmgr
