/*
 * Reads the system clocks as unsigned nanosecond counts, with 0 standing for a failed read. Wall
 * time is cut down to microseconds, while the monotonic counter stays in nanoseconds, which is why
 * its frequency is a billion.
 */
#include <ctime>

#include "runtime/os.h"

namespace vorn::os {
namespace {

constexpr int64_t ns_per_second = 1'000'000'000;

uint64_t read_ns(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0) return 0;
    return static_cast<uint64_t>(now.tv_sec) * ns_per_second + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace

uint64_t wall_clock_us() { return read_ns(CLOCK_REALTIME) / 1000; }

int32_t utc_offset_seconds() {
    const time_t now = time(nullptr);
    tm local{};
    return localtime_r(&now, &local) ? static_cast<int32_t>(local.tm_gmtoff) : 0;
}

uint64_t counter() { return read_ns(CLOCK_MONOTONIC); }
int64_t counter_frequency() { return ns_per_second; }

}  // namespace vorn::os
