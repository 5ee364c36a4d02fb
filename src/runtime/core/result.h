// Result codes: how they are built, tested, reported and passed on.
#pragma once

#include <atomic>
#include <cstdint>

#include "mervo/runtime.h"
#include "runtime/core/codes.h"

namespace vorn {

inline constexpr vorn_result ok = 0;

inline constexpr vorn_result failure_bit = 0x80000000;
inline constexpr vorn_result code_bit = 0x10000000;

// The code that a log message of the package travels under.
constexpr uint32_t package_bits(Package package) { return uint32_t{static_cast<uint8_t>(package)} << 16; }

// An answer that is neither success nor failure: not found, end of data, timed out.
constexpr vorn_result status(Package package, Message message) {
    return code_bit | package_bits(package) | static_cast<uint16_t>(message);
}

constexpr vorn_result failure(Package package, Message message) { return failure_bit | status(package, message); }

constexpr Package package_of(vorn_result result) { return static_cast<Package>((result >> 16) & 0xFF); }
constexpr Message message_of(vorn_result result) { return static_cast<Message>(result & 0xFFFF); }

}  // namespace vorn

constexpr bool vorn_failed(vorn_result result) { return (result & vorn::failure_bit) != 0; }

// These two hold for a status and for a failure, of any package.
constexpr bool vorn_not_found(vorn_result result) { return vorn::message_of(result) == vorn::Message::not_found; }
constexpr bool vorn_end_of_data(vorn_result result) { return vorn::message_of(result) == vorn::Message::end_of_file; }

namespace vorn {

namespace log_level {
inline constexpr uint32_t error = 1;
inline constexpr uint32_t warning = 2;
inline constexpr uint32_t info = 4;
inline constexpr uint32_t debug = 8;
}  // namespace log_level

// Whom to tell about a line of this package and level; NULL when nobody listens.
inline vorn_log_callback log_listener(Package package, uint32_t level) {
    const std::atomic_ref levels(vorn_log_enable_table[static_cast<uint8_t>(package)]);
    if (!(levels.load(std::memory_order_relaxed) & level)) return nullptr;
    return std::atomic_ref(vorn_log_callback_slot).load(std::memory_order_acquire);
}

// A source file as the log knows it. One without a name reports nothing.
struct Source {
    Package package{};
    const char* name = nullptr;

    // Reports `result` when it is a failure, and answers it.
    vorn_result report(uint32_t line, vorn_result result) const {
        if (name && vorn_failed(result)) report_failure(line, name, result);
        return result;
    }

    // The same for a failure of another package: those of its own were reported where they arose.
    vorn_result pass_on(uint32_t line, vorn_result result) const {
        return package_of(result) == package ? result : report(line, result);
    }

    template <class... Arguments>
    void log(uint32_t line, uint32_t level, const char* format, Arguments... arguments) const {
        if (const auto listener = log_listener(package, level)) {
            listener(line, name, level, package_bits(package), format, arguments...);
        }
    }

private:
    [[gnu::cold]] static void report_failure(uint32_t line, const char* name, vorn_result result);
};

}  // namespace vorn

// The name under which a file appears in the log. It is a literal, not __FILE__, so that logs hold no build paths.
#define VORN_SOURCE_NAME(stem) stem ".cpp"

// A source file states one of these two, once, ahead of the macros below.
#define VORN_SOURCE(package, stem) \
    static constexpr vorn::Source vorn_source { vorn::Package::package, VORN_SOURCE_NAME(stem) }
#define VORN_SILENT_SOURCE(package) \
    static constexpr vorn::Source vorn_source { vorn::Package::package }

// A failure of this file's package, reported.
#define VORN_FAIL(message) VORN_REPORT(vorn::failure(vorn_source.package, vorn::Message::message))

// A status of this file's package. Statuses are never reported.
#define VORN_STATUS(message) vorn::status(vorn_source.package, vorn::Message::message)

// `result`, reported under this file's name when it is a failure.
#define VORN_REPORT(result) vorn_source.report(__LINE__, (result))

// Returns any result but 0, statuses included. The log shows where a failure of another package came in.
#define VORN_TRY(call)                                                                               \
    do {                                                                                             \
        if (const vorn_result vorn_tried = (call)) return vorn_source.pass_on(__LINE__, vorn_tried); \
    } while (false)

// VORN_LOG(debug, "format", arguments...): a message of this file's package, in the format of text/format.h.
#define VORN_LOG(level, ...) vorn_source.log(__LINE__, vorn::log_level::level, __VA_ARGS__)
