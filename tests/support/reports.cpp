#include "support/reports.h"

#include <algorithm>
#include <cstdarg>
#include <mutex>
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

Reports::Reports()
    : previous_callback_(std::exchange(vorn_log_callback_slot, record)),
      previous_levels_(std::begin(vorn_log_enable_table), std::end(vorn_log_enable_table)) {
    std::fill_n(vorn_log_enable_table, 255, 0xF);
    take();
}

Reports::~Reports() {
    vorn_log_callback_slot = previous_callback_;
    std::ranges::copy(previous_levels_, vorn_log_enable_table);
}

std::vector<std::string> Reports::take() {
    const std::lock_guard held(mutex);
    return std::exchange(lines, {});
}

}  // namespace support
