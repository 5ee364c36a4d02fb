/*
 * Checks the vorn_time calls: reading the clocks, formatting, packing dates, adding and
 * subtracting them, and timing scopes. A support::Clock sets the time and, where given, the zone
 * offset, and advance() moves it on, so the tests can expect exact results. vorn_time_pack counts
 * month and day from zero, so dates are built with packed(), which counts them from one.
 * stop_packages() comes at the end of a test because the calls after it see a stopped library.
 */
#include "runtime/core/time.h"

#include <vector>

#include "support/clock.h"
#include "support/fixture.h"

namespace {

using namespace std::chrono;
using testing::ElementsAre;

struct Time : support::Fixture {
    Time() : Fixture({vorn::steps::time}) {}
    // Runs before the base destructor, so a callback set by a test is gone by then.
    ~Time() override { vorn_time_scope_set_callback(nullptr); }
};

// Month and day as people count them.
uint32_t packed(uint32_t year, uint32_t month, uint32_t day, uint32_t hour = 0, uint32_t minute = 0) {
    uint32_t word = 0;
    EXPECT_OK(vorn_time_pack(year, month - 1, day - 1, hour, minute, &word));
    return word;
}

TEST_F(Time, TheClocksAgreeWithTheSystemAndRoundToTheNearest) {
    const auto system_now = [] { return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count(); };
    // No Clock is set yet, so this is the real time; 60e6 us allows a minute between the two
    // readings.
    EXPECT_NEAR(vorn_time_now_us(), system_now(), 60e6);

    // The fraction .499499 s rounds down to 499 ms and to 0 s. Another 501 us make it exactly
    // .500000, and the half rounds up to the next second.
    support::Clock clock(sys_seconds(1421383259s) + 499'499us);
    EXPECT_EQ(vorn_time_now_ms(), 1421383259499U);
    EXPECT_EQ(vorn_time_now_s(), 1421383259U);
    clock.advance(501us);
    EXPECT_EQ(vorn_time_now_ms(), 1421383259500U);
    EXPECT_EQ(vorn_time_now_s(), 1421383260U);
}

TEST_F(Time, TheMonotonicClockSurvivesYearsOfUptime) {
    support::Clock clock(sys_seconds(0s));
    const uint64_t before = vorn_time_monotonic_us();
    clock.advance(days(1000));
    EXPECT_NEAR(vorn_time_monotonic_us() - before, microseconds(days(1000)).count(), 60e6);
}

TEST_F(Time, PicturesGiveTheirTexts) {
    const support::Clock clock(sys_seconds(1421383259s) + 999ms, -8h);
    // Milliseconds follow the seconds only if they are not 0: 000999 us adds nothing, 120999 us is
    // cut to .120. Local rows lie 8 hours back, so 04:40:59 on the 16th becomes 20:40:59 on the
    // 15th, while s.u ignores the zone. In the last row 8 bytes hold seven characters and the
    // terminator, and the cut text still counts as success.
    const struct {
        uint64_t us;
        bool local;
        const char* picture;
        size_t size;
        const char* text;
    } cases[] = {
        {1421383259123456, false, "s.u", 64, "1421383259.123456"},
        {5000007, true, "s.u", 64, "5.000007"},
        {1421383259000999, false, "yyyy-MM-dd HH:mm:ss", 64, "2015-01-16 04:40:59"},
        {1421383259120999, true, "yyyy-MM-dd HH:mm:ss", 64, "2015-01-15 20:40:59.120"},
        {1456790399000000, false, "yyyyMMdd \u00E0 HH", 64, "20160229 \u00E0 23"},
        {0, true, "yyyyMMdd HH", 64, "19691231 16"},
        {1421383259120000, false, "yyyy-MM-dd", 8, "2015-01"},
    };
    for (const auto& one : cases) {
        char text[64];
        EXPECT_OK(vorn_time_format(one.us, one.local, one.picture, text, one.size));
        EXPECT_STREQ(text, one.text);
    }

    char text[32];
    EXPECT_OK(vorn_time_format_ms(1421383259007, false, "ss", text, sizeof text));
    EXPECT_STREQ(text, "59.007");
    // Gives local time, hence the 15th, and drops the .999 s without rounding up to 60.
    EXPECT_OK(vorn_time_now_text("yyyyMMdd ss", text, sizeof text));
    EXPECT_STREQ(text, "20150115 59");
    EXPECT_RESULT(vorn_time_now_text("yyyy", text, 0), 0x901C0001);
    stop_packages();
    EXPECT_RESULT(vorn_time_now_text("yyyy", text, sizeof text), 0x901C0007);
}

TEST_F(Time, ADatePacksIntoItsBits) {
    const support::Clock clock(sys_seconds(1421383259s), 1h);
    uint32_t word = 0;
    EXPECT_OK(vorn_time_local_packed(&word));
    // From the top: 12 bits of year (0x7DF is 2015), 4 of month (0), 5 of day (15), 5 of hour (5)
    // and 6 of minute (40).
    EXPECT_EQ(word, 0x7DF07968U);
    EXPECT_EQ(word, packed(2015, 1, 16, 5, 40));

    // Each call puts one field just past its end. Year 4096 needs a 13th bit; month 12 and day 31
    // are too large because both count from zero.
    EXPECT_RESULT(vorn_time_pack(4096, 0, 0, 0, 0, &word), 0x901C0001);
    EXPECT_RESULT(vorn_time_pack(2015, 12, 0, 0, 0, &word), 0x901C0001);
    EXPECT_RESULT(vorn_time_pack(2015, 0, 31, 0, 0, &word), 0x901C0001);
    EXPECT_RESULT(vorn_time_pack(2015, 0, 0, 24, 0, &word), 0x901C0001);
    EXPECT_RESULT(vorn_time_pack(2015, 0, 0, 0, 60, &word), 0x901C0001);
    EXPECT_RESULT(vorn_time_local_packed(nullptr), 0x901C0001);
}

TEST_F(Time, DifferencesAndSumsCountTrueLeapDays) {
    // 2100 is not a leap year, so March follows February 28 after one day; 2000 is one, so it
    // takes two.
    const struct {
        uint32_t from, to;
        uint64_t seconds;
    } cases[] = {
        {packed(2015, 1, 31, 23, 59), packed(2015, 2, 1), 60},
        {packed(2015, 12, 31), packed(2016, 1, 1), 86400},
        {packed(2016, 2, 29, 23), packed(2016, 3, 1, 1), 7200},
        {packed(2100, 2, 28), packed(2100, 3, 1), 86400},
        {packed(2000, 2, 28), packed(2000, 3, 1), 172800},
        {packed(1970, 1, 1), packed(2015, 1, 16, 4, 40), 1421383200},
    };
    for (const auto& one : cases) {
        uint64_t seconds = 0;
        uint32_t sum = 0;
        EXPECT_OK(vorn_time_packed_diff(one.from, one.to, &seconds));
        EXPECT_EQ(seconds, one.seconds);
        EXPECT_OK(vorn_time_packed_diff(one.to, one.from, &seconds));
        // A backward difference is the negative number modulo 2^64.
        EXPECT_EQ(seconds, 0 - one.seconds);
        // The packed word has no seconds, so 59 more must not reach the next minute.
        EXPECT_OK(vorn_time_packed_add(one.from, one.seconds + 59, &sum));
        EXPECT_EQ(sum, one.to);
    }

    uint32_t sum = 0;
    // The first sum would enter year 4096, the second overflows, and the third starts from a word
    // whose fields are out of range, such as month 15.
    EXPECT_RESULT(vorn_time_packed_add(packed(4095, 12, 31, 23, 59), 60, &sum), 0x901C0001);
    EXPECT_RESULT(vorn_time_packed_add(0, UINT64_MAX, &sum), 0x901C0001);
    EXPECT_RESULT(vorn_time_packed_add(0xFFFFFFFF, 0, &sum), 0x901C0001);
}

TEST_F(Time, ScopesAndTheLastStopReportTheirTime) {
    // Static, so that the callback can reach it without a capture.
    static std::vector<std::pair<void*, uint64_t>> hours_reported;
    hours_reported.clear();
    support::Clock clock(sys_seconds(0s));
    vorn_time_scope* scope = nullptr;
    vorn_time_scope_begin(this, &scope);
    EXPECT_EQ(scope, nullptr);

    // Whole hours hide the little real time that may pass during the test.
    vorn_time_scope_set_callback([](void* tag, uint64_t us) { hours_reported.emplace_back(tag, us / 3'600'000'000); });
    clock.advance(1h);
    vorn_time_scope_begin(this, &scope);
    clock.advance(2h);
    vorn_time_scope_end(scope);
    stop_packages();
    // The scope began after the first hour and reports 2; the stop reports all 3 with a null tag.
    EXPECT_THAT(hours_reported, ElementsAre(testing::Pair(this, 2), testing::Pair(nullptr, 3)));
}

}  // namespace
