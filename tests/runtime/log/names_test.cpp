/*
 * Checks the texts that logging gives for error codes and package ids, and the registering of
 * names for ids. Names are padded or cut to 13 characters so that log columns line up. Texts and
 * registered names last only while logging runs, so each test stops the packages at some point or
 * stays within one run.
 */
#include <string>

#include "runtime/log/log.h"
#include "support/fixture.h"

namespace {

struct LogNames : support::Fixture {
    LogNames() : Fixture({vorn::steps::logging}) {}
};

TEST_F(LogNames, CodesHaveTheirTextsWhileLoggingRuns) {
    EXPECT_STREQ(vorn_error_description(0x0000), "No error");
    EXPECT_STREQ(vorn_error_description(0x0164), "Maximium limit of redirects hit");
    EXPECT_STREQ(vorn_error_description(0x0781), "Invalid Param Set");

    int with_text = 0;
    // The counter is wider than a code, because a 16-bit one would wrap from 0xFFFF to 0 and never
    // end the loop.
    for (uint32_t code = 0; code <= 0xFFFF; ++code) {
        with_text += vorn_error_description(static_cast<uint16_t>(code)) != std::string_view("Unknown error code");
    }
    EXPECT_EQ(with_text, 167);

    stop_packages();
    EXPECT_STREQ(vorn_error_description(1),
                 "Error descriptions unavailable when logging system has not been initialized");
}

TEST_F(LogNames, EveryIdBut0HasThirteenCharacters) {
    EXPECT_EQ(vorn_log_package_name(0), nullptr);
    EXPECT_STREQ(vorn_log_package_name(0x16), "YELT         ");
    // 0x116 is not cut to 0x16, which has a name.
    for (const uint16_t id : {0x13, 0x22, 0x31, 255, 0x116}) EXPECT_STREQ(vorn_log_package_name(id), "Unknown      ");
    for (uint16_t id = 1; id < 256; ++id) EXPECT_EQ(std::string(vorn_log_package_name(id)).size(), 13U);
}

TEST_F(LogNames, RegisteredNamesLastUntilTheStop) {
    // Just outside the two open ranges, 48 to 124 and 128 to 252. 0x130 would be 48 if only its
    // low byte counted.
    for (const uint16_t id : {47, 125, 127, 253, 254, 0x130})
        EXPECT_RESULT(vorn_log_register_package(id, "x"), 0x90080001);
    for (const uint16_t id : {48, 124, 128, 252}) EXPECT_OK(vorn_log_register_package(id, "Abc"));
    EXPECT_RESULT(vorn_log_register_package(48, ""), 0x90080001);

    const char* replaced = vorn_log_package_name(48);
    EXPECT_OK(vorn_log_register_package(48, "A name of 20 letters"));
    EXPECT_STREQ(vorn_log_package_name(48), "A name of 20 ");
    // A name handed out earlier stays readable after it is replaced, so callers may keep the
    // pointer.
    EXPECT_STREQ(replaced, "Abc          ");

    const int64_t blocks = support::allocator::live_blocks();
    EXPECT_OK(vorn_log_register_package(48, "Abc"));
    // A new name needs at least two allocations; whichever fails, the old name stays and nothing
    // leaks.
    for (const uint64_t nth : {1, 2}) {
        const support::allocator::Refusal refusal(nth);
        EXPECT_RESULT(vorn_log_register_package(48, "Other"), 0x90080002);
    }
    // The count was taken before "Abc" returned, so registering a known name again adds no block
    // either.
    EXPECT_EQ(support::allocator::live_blocks(), blocks);
    EXPECT_STREQ(vorn_log_package_name(48), "Abc          ");

    stop_packages();
    EXPECT_EQ(vorn_log_package_name(1), nullptr);
    EXPECT_RESULT(vorn_log_register_package(48, "x"), 0x90080007);
    ASSERT_OK(vorn_log_initialize());
    EXPECT_STREQ(vorn_log_package_name(48), "Unknown      ");
    EXPECT_OK(vorn_log_shutdown());
}

}  // namespace
