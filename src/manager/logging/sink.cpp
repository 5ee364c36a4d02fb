// The sink in the runtime's callback slot. Every line of every package comes here, so it tests the masks before it
// formats anything, formats the message once for all files and the callback, and never reports a failure of its own.
#include <atomic>
#include <cstdarg>

#include "manager/logging/callback.h"
#include "manager/logging/files.h"
#include "manager/logging/logging.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

namespace {

constexpr vorn_result not_initialized = vorn::failure(vorn::Package::manager, vorn::Message::not_initialized);

// A channel's writers take an argument list; the message is its one argument.
vorn_result write_plain(vorn_log_channel* channel, uint16_t package, uint32_t level, uint32_t line, const char* source,
                        const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const vorn_result result = vorn_log_write(channel, package, level, line, source, format, arguments);
    va_end(arguments);
    return result;
}

vorn_result write_error(vorn_log_channel* channel, uint32_t line, const char* source, uint32_t code, const char* format,
                        ...) {
    va_list arguments;
    va_start(arguments, format);
    const vorn_result result = vorn_log_write_error_to(channel, line, source, code, format, arguments);
    va_end(arguments);
    return result;
}

// The file's name without its folders.
const char* base_name(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; ++at) {
        if (*at == '\\' || *at == '/') name = at + 1;
    }
    return name;
}

}  // namespace

void _sdkmgr_log_sink(uint32_t line, const char* source, uint32_t level, uint32_t code, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    _sdkmgr_log_dispatch(line, source, static_cast<uint16_t>(vorn::package_of(code)), level, code, format, arguments);
    va_end(arguments);
}

vorn_result _sdkmgr_log_dispatch(uint32_t line, const char* source, uint16_t package, uint32_t level, uint32_t code,
                                 const char* format, va_list arguments) {
    namespace logging = sdkmgr::logging;
    if (!logging::table_open()) return not_initialized;

    const bool error_form = (level & vorn::log_level::error) && vorn::message_of(code) != vorn::Message::none;
    const bool to_files = logging::files_take(package, level);
    const logging::Callback callback = logging::callback_for(package, level);
    if (!to_files && !callback.function) return vorn::ok;

    // The warning may call the application, which may enable a file: that waits for this sink to finish.
    const vorn::PostponeMemoryWarning postponed;
    vorn::TextBuilder<> message;
    message.vprintf(format, arguments);
    const char* text_format = format ? "%s" : nullptr;

    vorn_result last = vorn::ok;
    if (to_files) {
        const logging::Reading reading;
        const logging::Files* files = reading.files();
        for (uint32_t i = 0; files && i < files->count; ++i) {
            last = error_form ? write_error(files->channels[i], line, source, code, text_format, message.c_str())
                              : write_plain(files->channels[i], package, level, line, source, "%s", message.c_str());
        }
    }
    if (!callback.function) return last;

    vorn::TextBuilder<300> text;
    if (error_form) {
        if (source) text.printf("%s[%d] ", base_name(source), line);
        text.printf("Error 0x%08x (%s)%s", code, vorn_error_description(static_cast<uint16_t>(code)),
                    format ? ": " : "");
    }
    if (!error_form || format) text.append(message.view());
    callback.function(callback.data, package, level, code, text.c_str());
    return text.result();
}
