// The line that a timed operation writes into the metrics log.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"
#include "runtime/core/time.h"

namespace vorn {

// Runs from its construction. While nobody listens, the clock is not read.
class Stopwatch {
public:
    Stopwatch() : running_(log_listener(Package::metrics, log_level::debug) != nullptr) {
        if (running_) start_us_ = vorn_time_monotonic_us();
    }

    // Called through VORN_LOG_METRICS. The line shows the low 32 bits of the size.
    void log(const Source& source, uint32_t line, const char* label, uint64_t size, vorn_result result,
             const char* text) const {
        if (!running_) return;
        const Source metrics{Package::metrics, source.name};
        metrics.log(line, log_level::debug, "%s|%10llu|%s|%u|0x%08X|%s", "CNT", vorn_time_monotonic_us() - start_us_,
                    label, static_cast<uint32_t>(size), result, text);
    }

private:
    bool running_;
    uint64_t start_us_ = 0;
};

}  // namespace vorn

#define VORN_LOG_METRICS(stopwatch, label, size, result, text) \
    (stopwatch).log(vorn_source, __LINE__, label, size, result, text)
