// The exported logging family, and the start and stop of the manager's logging.
#include <cstdarg>

#include "manager/api.h"
#include "manager/logging/callback.h"
#include "manager/logging/files.h"
#include "manager/logging/logging.h"
#include "mervo/manager.h"
#include "runtime/log/package.h"

VORN_SOURCE(manager, "sdkmgr_logging");

namespace {

constexpr auto manager_package = static_cast<uint16_t>(vorn::Package::manager);
constexpr uint16_t largest_callback_id = 511;
constexpr vorn_result invalid_argument = vorn::failure(vorn::Package::manager, vorn::Message::invalid_argument);

// An application's line: always the plain form, as it has no code.
vorn_result write_line(const char* api_name, sdkmgr::Frame how, uint32_t line, const char* source, uint16_t package,
                       uint32_t level, const char* format, va_list arguments) {
    return sdkmgr::api_call(
        api_name,
        [&] {
            if (package >= vorn::log::id_count) return VORN_FAIL(invalid_argument);
            return _sdkmgr_log_dispatch(line, source, package, level, 0, format, arguments);
        },
        how);
}

}  // namespace

vorn_result _sdkmgr_logging_init() {
    VORN_TRY(sdkmgr::logging::open_table());
    VORN_TRY(_sdkmgr_error_map(vorn_log_register_package(manager_package, "MERVO Manager")));
    return _sdkmgr_error_map(vorn_log_set_callback(
        _sdkmgr_log_sink, vorn_package_group::all,
        vorn::log_level::error | vorn::log_level::warning | vorn::log_level::info | vorn::log_level::debug));
}

vorn_result _sdkmgr_logging_shutdown() {
    sdkmgr::logging::close_table();
    return vorn::ok;
}

mervo_result mervo_manager_logging_enable(const char* path, uint16_t package, uint32_t levels, uint32_t options,
                                          uint64_t max_size, uint8_t archive) {
    return sdkmgr::api_call(__func__, [&] {
        if (!sdkmgr::logging::table_open()) return VORN_FAIL(not_initialized);
        return _sdkmgr_log_file_enable(path, package, levels, options, max_size, archive != 0);
    });
}

mervo_result mervo_manager_logging_disable(const char* path, uint16_t package) {
    return sdkmgr::api_call(__func__, [&] { return sdkmgr::logging::disable(path, package); });
}

mervo_result mervo_manager_logging_enable_callback(mervo_log_callback callback, void* data, uint16_t package,
                                                   uint32_t levels, uint32_t options) {
    return sdkmgr::api_call(__func__, [&] {
        if (package > largest_callback_id) return VORN_FAIL(invalid_argument);
        sdkmgr::logging::set_callback({callback, data});
        VORN_TRY(_sdkmgr_error_map(vorn_log_set_callback(_sdkmgr_log_sink, package, levels | options)));
        sdkmgr::logging::set_callback_masks(package, levels, options);
        return vorn::ok;
    });
}

mervo_result mervo_manager_logging_register_package(uint16_t package, const char* name) {
    return sdkmgr::api_call(__func__, [&] {
        if (package < MERVO_LOG_PACKAGE_FIRST_OWN || package > MERVO_LOG_PACKAGE_LAST_OWN + 1) return invalid_argument;
        return _sdkmgr_error_map(vorn_log_register_package(package, name));
    });
}

mervo_result mervo_manager_logging_vwrite(uint32_t line, const char* source, uint16_t package, uint32_t level,
                                          const char* format, va_list arguments) {
    return write_line(__func__, {.record_success = false}, line, source, package, level, format, arguments);
}

mervo_result mervo_manager_logging_write(uint32_t line, const char* source, uint16_t package, uint32_t level,
                                         const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const vorn_result result = write_line(__func__, {.trace = false, .record_success = false}, line, source, package,
                                          level, format, arguments);
    va_end(arguments);
    return result;
}
