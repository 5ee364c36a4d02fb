/*
 * Carries out the steps that api_call puts around an export's body: the trace line, the refusal
 * before start, and the mapping and recording of the result.
 */
#include "manager/api.h"

#include "runtime/log/log.h"

VORN_SOURCE(manager, "mervo_manager");

namespace sdkmgr::frame {

void trace(const char* api_name) {
    constexpr auto manager = vorn::Package::manager;
    if (const auto listener = vorn::log_listener(manager, vorn::log_level::debug)) {
        listener(0, "[api_trace]", vorn::log_level::debug, vorn::package_bits(manager), api_name);
    }
}

vorn_result not_started(const char* api_name) {
    constexpr vorn_result not_initialized = vorn::failure(vorn::Package::manager, vorn::Message::not_initialized);
    _sdkmgr_errorinfo_set_global(not_initialized, not_initialized, api_name, "Manager not initialized");
    return not_initialized;
}

vorn_result finish(const char* api_name, vorn_result result, Frame how) {
    const vorn_result mapped = _sdkmgr_error_map(result);
    if (mapped != result) VORN_REPORT(mapped);
    if (mapped == vorn::ok ? how.record_success : how.record_failure) {
        // Takes both codes, the mapped one that the caller sees and the body's own, so the record
        // keeps the original cause.
        _sdkmgr_errorinfo_set(mapped, result, api_name, nullptr);
    }
    return mapped;
}

}  // namespace sdkmgr::frame
