/*
 * Checks how environment variables are read into a caller's buffer and how the local time zone
 * enters a formatted time, with the process package started by the fixture.
 */
#include <cstdlib>
#include <ctime>
#include <string>

#include "runtime/core/process.h"
#include "runtime/core/time.h"
#include "support/fixture.h"
#include "support/reports.h"

namespace {

struct Environment : support::Fixture {
    Environment() : Fixture({vorn::steps::process}) {}
};

TEST_F(Environment, AValueIsReadWholeOrNotAtAll) {
    const std::string long_value(500, 'x');
    // The size counts the terminating NUL: 500 characters need 501 bytes, and a two-byte character
    // needs 3. An empty value is treated like a missing one, which is a status and not a reported
    // failure.
    const struct {
        const char* value;
        uint64_t size;
        vorn_result result;
    } cases[] = {
        {long_value.c_str(), 501, 0},
        {long_value.c_str(), 500, 0x90050008},
        {"\u00E9", 3, 0},
        {"a\xFF", 9, 0x900503A0},
        {"", 9, 0x101E0003},
        {nullptr, 9, 0x101E0003},
        {"a", 0, 0x901E0001},
    };
    support::Reports reports;
    for (const auto& one : cases) {
        one.value ? setenv("MERVO_TEST_VALUE", one.value, 1) : unsetenv("MERVO_TEST_VALUE");
        char buffer[501] = "old";
        EXPECT_RESULT(vorn_process_getenv("MERVO_TEST_VALUE", buffer, one.size), one.result);
        EXPECT_STREQ(buffer, one.result == 0 ? one.value : "old");
        EXPECT_EQ(reports.take().size(), vorn_failed(one.result) ? 1U : 0U);
    }

    char buffer[9];
    stop_packages();
    EXPECT_RESULT(vorn_process_getenv("PATH", buffer, sizeof buffer), 0x901E0007);
    EXPECT_THAT(reports.take(), testing::ElementsAre("win/vorn_process.cpp: 0x901E0007"));
}

TEST_F(Environment, LocalTimeFollowsTheTimeZone) {
    // POSIX counts the offset westward, so -5:30 lies 5:30 ahead of UTC and time 0 becomes 05:30.
    setenv("TZ", "XYZ-5:30", 1);
    tzset();
    char text[32];
    EXPECT_OK(vorn_time_format(0, true, "yyyy HH:mm", text, sizeof text));
    EXPECT_STREQ(text, "1970 05:30");
    // The variable belongs to the process, so later tests would inherit the zone.
    unsetenv("TZ");
    tzset();
}

}  // namespace
