#include <windows.h>

#include "runtime/os.h"

namespace vorn::os {
namespace {

// File times count 100 ns from 1601.
constexpr uint64_t us_from_1601_to_1970 = 11'644'473'600'000'000;

uint64_t as_number(FILETIME time) { return uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime; }

}  // namespace

uint64_t wall_clock_us() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return as_number(now) / 10 - us_from_1601_to_1970;
}

int32_t utc_offset_seconds() {
    FILETIME now{};
    FILETIME local{};
    GetSystemTimeAsFileTime(&now);
    if (!FileTimeToLocalFileTime(&now, &local)) return 0;
    return static_cast<int32_t>((static_cast<int64_t>(as_number(local)) - static_cast<int64_t>(as_number(now))) /
                                10'000'000);
}

uint64_t counter() {
    LARGE_INTEGER now{};
    return QueryPerformanceCounter(&now) ? static_cast<uint64_t>(now.QuadPart) : 0;
}

int64_t counter_frequency() {
    LARGE_INTEGER frequency{};
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

}  // namespace vorn::os
