// Time texts and packed dates, in the Gregorian calendar.
#include <algorithm>
#include <chrono>
#include <string_view>

#include "runtime/core/time.h"
#include "runtime/os.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(time);

namespace {

namespace chrono = std::chrono;

// Month and day count from 1.
struct Moment {
    uint32_t year, month, day, hour, minute, second;
};

// Rounds down to midnight rather than towards zero, so the clock part is never negative: one
// second before 1970 becomes 23:59:59 on 31 December 1969.
Moment split(chrono::sys_seconds time) {
    const auto midnight = chrono::floor<chrono::days>(time);
    const chrono::year_month_day date(midnight);
    const chrono::hh_mm_ss clock(time - midnight);
    return {
        .year = static_cast<uint32_t>(int{date.year()}),
        .month = unsigned{date.month()},
        .day = unsigned{date.day()},
        .hour = static_cast<uint32_t>(clock.hours().count()),
        .minute = static_cast<uint32_t>(clock.minutes().count()),
        .second = static_cast<uint32_t>(clock.seconds().count()),
    };
}

using vorn::us_per_ms;
using vorn::us_per_second;

Moment split(uint64_t time_us, bool local) {
    // Signed, because the offset is negative west of Greenwich. The division drops the part of a
    // second.
    const auto seconds = static_cast<int64_t>(time_us / us_per_second) + (local ? vorn::os::utc_offset_seconds() : 0);
    return split(chrono::sys_seconds(chrono::seconds(seconds)));
}

// ---- Pictures ----

struct PictureCode {
    std::string_view letters;
    uint32_t Moment::*field;
};

// clang-format off
constexpr PictureCode picture_codes[] = {
    {"yyyy", &Moment::year},
    {"MM", &Moment::month},
    {"dd", &Moment::day},
    {"HH", &Moment::hour},
    {"mm", &Moment::minute},
    {"ss", &Moment::second},
};
// clang-format on

constexpr uint64_t longest_picture = 63;  // characters

// Three bytes for each character of a picture. No field is wider than that allows.
using PictureText = vorn::TextBuilder<3 * longest_picture + sizeof ".999">;

// Replaces codes from the front of the picture and copies anything else byte by byte. Case
// matters: `MM` is the month and `mm` the minute. On 5 March 2024, "dd.MM.yyyy" gives
// "05.03.2024".
void apply_picture(std::string_view picture, const Moment& moment, PictureText& text) {
    while (!picture.empty()) {
        const auto* code =
            std::ranges::find_if(picture_codes, [&](auto& row) { return picture.starts_with(row.letters); });
        if (code == std::end(picture_codes)) {
            text.append(picture.front());
            picture.remove_prefix(1);
        } else {
            // The number of letters is the least number of digits: it pads with zeros but never
            // cuts a longer value.
            text.printf("%.*u", static_cast<int32_t>(code->letters.size()), moment.*code->field);
            picture.remove_prefix(code->letters.size());
        }
    }
}

// ---- Packed dates ----

struct PackedField {
    // `limit` is the first value refused when packing. It can be lower than what the bits hold: a
    // month has 4 bits, so 0 to 15 can be read back, but only 0 to 11 can be packed.
    uint32_t shift, bits, limit;

    uint32_t of(uint32_t packed) const { return (packed >> shift) & ((1U << bits) - 1); }
};

// The larger units take the higher bits, so packed dates compare as plain numbers in time order.
// Month and day count from 0 here: 5 March 2024, 14:30 is 2024, 2, 4, 14, 30, which packs to
// 2122458014.
constexpr PackedField year_field{.shift = 20, .bits = 12, .limit = 4096};
constexpr PackedField month_field{.shift = 16, .bits = 4, .limit = 12};
constexpr PackedField day_field{.shift = 11, .bits = 5, .limit = 31};
constexpr PackedField hour_field{.shift = 6, .bits = 5, .limit = 24};
constexpr PackedField minute_field{.shift = 0, .bits = 6, .limit = 60};

// Changes from the Moment's count from 1 to the packed count from 0, and drops the seconds.
vorn_result pack(const Moment& moment, uint32_t* packed) {
    return vorn_time_pack(moment.year, moment.month - 1, moment.day - 1, moment.hour, moment.minute, packed);
}

// A field beyond its range, as a damaged store may hold, carries into the next.
chrono::sys_seconds unpack(uint32_t packed) {
    // Months are added while the day is still the 1st, which exists in every month; days follow as
    // a plain count. So month 15 becomes April of the next year, and day index 29 in February 2023
    // becomes 2 March.
    const auto new_year = chrono::year(static_cast<int>(year_field.of(packed))) / chrono::January / 1;
    return chrono::sys_days(new_year + chrono::months(month_field.of(packed))) + chrono::days(day_field.of(packed)) +
           chrono::hours(hour_field.of(packed)) + chrono::minutes(minute_field.of(packed));
}

}  // namespace

vorn_result vorn_time_format(uint64_t time_us, bool local, const char* picture, char* buffer, uint64_t size) {
    // This picture gives the raw count of seconds and microseconds, so `local` has no effect on
    // it.
    if (vorn_string_equal(picture, "s.u", false)) {
        vorn_string_snprintf(buffer, size, "%llu.%06llu", time_us / us_per_second, time_us % us_per_second);
        return vorn::ok;
    }

    PictureText text;
    apply_picture({picture, vorn_utf_bytes_for_chars(picture, longest_picture)}, split(time_us, local), text);
    // Milliseconds follow the text only when they are not zero, whatever the picture says:
    // 1,250,300 microseconds end in ".250", a whole second in nothing.
    if (const auto ms = static_cast<uint32_t>(time_us % us_per_second / us_per_ms)) text.printf(".%03d", ms);
    vorn_string_copy(buffer, size, text.c_str());
    return vorn::ok;
}

vorn_result vorn_time_format_ms(uint64_t time_ms, bool local, const char* picture, char* buffer, uint64_t size) {
    return vorn_time_format(time_ms * us_per_ms, local, picture, buffer, size);
}

// Month and day count from 0. The fields are checked before the shifts, since one that is too
// large would spill into its neighbour. The day is not compared with the length of its month.
vorn_result vorn_time_pack(uint32_t year, uint32_t month, uint32_t day, uint32_t hour, uint32_t minute,
                           uint32_t* packed) {
    if (!packed || year >= year_field.limit || month >= month_field.limit || day >= day_field.limit ||
        hour >= hour_field.limit || minute >= minute_field.limit) {
        return VORN_FAIL(invalid_argument);
    }
    *packed = year << year_field.shift | month << month_field.shift | day << day_field.shift |
              hour << hour_field.shift | minute << minute_field.shift;
    return vorn::ok;
}

vorn_result vorn_time_local_packed(uint32_t* packed) { return pack(split(vorn_time_now_us(), true), packed); }

vorn_result vorn_time_packed_diff(uint32_t from, uint32_t to, uint64_t* seconds) {
    if (!seconds) return VORN_FAIL(invalid_argument);
    *seconds = static_cast<uint64_t>((unpack(to) - unpack(from)).count());
    return vorn::ok;
}

// A packed date has no seconds, so the sum is cut to its minute: adding 59 seconds changes
// nothing, adding 90 moves it by one minute.
vorn_result vorn_time_packed_add(uint32_t packed, uint64_t offset_seconds, uint32_t* sum) {
    constexpr uint64_t all_packed_years = chrono::seconds(chrono::years(year_field.limit)).count();
    // The bound also keeps the offset within the signed range of chrono. A smaller offset that
    // still ends after the year 4095 is refused by `vorn_time_pack`.
    if (offset_seconds > all_packed_years) return VORN_FAIL(invalid_argument);
    return pack(split(unpack(packed) + chrono::seconds(offset_seconds)), sum);
}

// The shift drops hour and minute and leaves year, month and day to compare.
bool vorn::same_day(uint32_t packed, uint32_t other) { return packed >> day_field.shift == other >> day_field.shift; }
