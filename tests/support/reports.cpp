#include "support/reports.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <mutex>
#include <span>
#include <utility>

#include "runtime/text/format.h"

namespace support {
namespace {

std::mutex mutex;
std::vector<std::string> lines;

void record(uint32_t, const char* source, uint32_t, uint32_t code, const char* format, ...) {
    char text[1024];
    if (format) {
        va_list arguments;
        va_start(arguments, format);
        vorn_string_vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
    } else {
        vorn_string_snprintf(text, sizeof text, "0x%08X", code);
    }
    const std::lock_guard held(mutex);
    lines.push_back(std::string(source ? source : "") + ": " + text);
}

}  // namespace

// Threads of the library may be logging meanwhile, so the slot and the levels change as they read them: atomically.
Reports::Reports()
    : previous_callback_(std::atomic_ref(vorn_log_callback_slot).exchange(record)),
      previous_levels_(std::begin(vorn_log_enable_table), std::end(vorn_log_enable_table)) {
    for (auto& levels : std::span(vorn_log_enable_table, 255)) std::atomic_ref(levels).store(0xF);
    take();
}

Reports::~Reports() {
    std::atomic_ref(vorn_log_callback_slot).store(previous_callback_);
    for (size_t package = 0; package < previous_levels_.size(); ++package) {
        std::atomic_ref(vorn_log_enable_table[package]).store(previous_levels_[package]);
    }
}

std::vector<std::string> Reports::take() {
    const std::lock_guard held(mutex);
    return std::exchange(lines, {});
}

}  // namespace support
