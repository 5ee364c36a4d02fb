// Clocks, time texts and the packed date. The timing scopes are in mervo/runtime.h.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

vorn_result vorn_time_initialize();
vorn_result vorn_time_shutdown();

namespace vorn::steps {
inline constexpr Step time{vorn_time_initialize, vorn_time_shutdown};
}

namespace vorn {
inline constexpr uint64_t us_per_ms = 1000;
inline constexpr uint64_t us_per_second = 1'000'000;
}  // namespace vorn

// Since 1970, UTC. Milliseconds and seconds are rounded to the nearest.
uint64_t vorn_time_now_us();
uint64_t vorn_time_now_ms();
uint64_t vorn_time_now_s();

// For intervals, once the package has been started.
uint64_t vorn_time_monotonic_us();

// The picture "s.u" gives seconds, a point and six digits. In any other, yyyy, MM, dd, HH, mm and ss stand for their
// fields, and a point and the milliseconds follow unless those are 0. Local time is that of the UTC offset in force
// now. The text is cut to the buffer; the answer is always 0.
vorn_result vorn_time_format(uint64_t time_us, bool local, const char* picture, char* buffer, uint64_t size);
vorn_result vorn_time_format_ms(uint64_t time_ms, bool local, const char* picture, char* buffer, uint64_t size);

// The local time now, in whole seconds.
vorn_result vorn_time_now_text(const char* picture, char* buffer, uint64_t size);

// A packed date is a local time to the minute, in 32 bits that compare as the times do. Month and day count from 0.
vorn_result vorn_time_pack(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                           uint32_t* packed);
vorn_result vorn_time_local_packed(uint32_t* packed);

// The seconds from one date to another; they wrap around when `to` is the earlier.
vorn_result vorn_time_packed_diff(uint32_t from, uint32_t to, uint64_t* seconds);

// A sum beyond the year 4095 is an invalid argument.
vorn_result vorn_time_packed_add(uint32_t packed, uint64_t offset_seconds, uint32_t* sum);

namespace vorn {

// Whether two packed dates lie in one calendar day.
bool same_day(uint32_t packed, uint32_t other);

}  // namespace vorn
