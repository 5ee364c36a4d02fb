#include "runtime/core/result.h"

// One word for every value of a package byte. That of 0xFF stays 0: the id selects a group and is nobody's.
uint32_t vorn_log_enable_table[256];
vorn_log_callback vorn_log_callback_slot;

void vorn::Source::report_failure(uint32_t line, const char* name, vorn_result result) {
    if (const auto listener = log_listener(package_of(result), log_level::error)) {
        listener(line, name, log_level::error, result, nullptr);
    }
}
