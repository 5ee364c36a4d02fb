/*
 * Checks log channels from opening to shutdown: banners, the columns of a line, error lines, the
 * dispatcher that serves several channels, package groups and failures. The fixture support::Logs
 * opens channels in a temporary folder, and lines_of() returns the logged text to compare. A
 * channel takes a line if its mask for the package has the level's bit. The high bits of mask and
 * level choose the columns. vorn_log_enable_table is shared state that collects the masks of all
 * ids, and only a restart clears it.
 */
#include <set>

#include "runtime/os.h"
#include "support/logs.h"

namespace {

using support::allocator::Refusal;
using testing::ElementsAre;

using LogChannels = support::Logs;

TEST_F(LogChannels, AFileIsAppendedToBetweenBanners) {
    folder.write("log", "earlier");
    // With mask 0 the write succeeds but leaves nothing between the banners.
    Channel channel = open({.header = "MERVO", .mask = 0});
    EXPECT_OK(write(channel, package, 1, 1, "a.cpp", "unheard"));
    EXPECT_OK(vorn_log_close(channel.take()));
    EXPECT_EQ(folder.read("log"), "earlier" + rule + "* MERVO\r\n* Logging started:\t" + now + "\r\n\r\n" + stopped);
}

TEST_F(LogChannels, ALineHasTheColumnsOfItsCallAndOfTheMask) {
    char thread[16];
    std::snprintf(thread, sizeof thread, "0x%08X\t", vorn::os::thread_id());
    const std::string long_text(3000, 'x');
    const struct {
        uint16_t id;
        uint32_t mask, level, line;
        const char *source, *message;
        std::string text;
    } cases[] = {
        {0x08, 0x3F000004, 4, 12, "C:\\src\\a.cpp", "text",
         now + "INFO     \tLogging      \t" + thread + "a.cpp[12]\ttext\r\n"},
        {0x08, 0x0200000F, 0x10000001, 0, "win/a.cpp", "", "ERROR    \twin/a.cpp\t"},
        {0x08, 0x1200000F, 2, 12, nullptr, "", "WARNING  \t[no_source]\t"},
        {0x00, 0x0600000F, 8, 12, nullptr, "", "DEBUG    \t(null)\t"},
        {0x08, 0x3F00000B, 4, 12, nullptr, "unheard", ""},
        {0xFF, 0x3F000000, 0x04000004, 12, nullptr, "always", "Unknown      \talways"},
        {0x08, 0x30000004, 4, 1, long_text.c_str(), long_text.c_str(), long_text + "[1]\t" + long_text + "\r\n"},
    };
    // Both ways of writing must give the same text, also for lines of more than 6000 characters.
    for (const bool asynchronous : {false, true}) {
        for (const auto& one : cases) {
            const Channel channel = open({.max_size = 0, .asynchronous = asynchronous});
            EXPECT_OK(vorn_log_enable_package(channel.get(), one.id, one.mask));
            EXPECT_OK(write(channel, one.id, one.level, one.line, one.source, "%s", one.message));
            EXPECT_OK(vorn_log_disable_package(channel.get(), one.id));
            EXPECT_EQ(lines_of(), one.text);
        }
    }
}

TEST_F(LogChannels, ErrorLinesNameTheCode) {
    const Channel channel = open({.mask = 0x20000001});
    // The code comes back unchanged, so a caller can log and return it in one statement. Its third
    // and fourth hex digits are the package: 0x908002D1 belongs to 0x80.
    EXPECT_RESULT(write_error(channel.get(), 0x908002D1, "list %d", 7), 0x908002D1);
    write_error(channel.get(), 0x10800003, nullptr);
    // An empty message leaves out the colon, and a code without a description shows (null).
    write_error(channel.get(), 0x90800410, "%s", "");
    // Package 0xFF passes without being enabled. The mask does not apply to it, so its line has no
    // line end.
    write_error(channel.get(), 0x90FF0002, nullptr);
    // Package 0x14 is not enabled. Code 0 and a null channel write nothing either, but each call
    // still returns its code.
    EXPECT_RESULT(write_error(channel.get(), 0x90140001, "unheard"), 0x90140001);
    EXPECT_RESULT(write_error(channel.get(), 0, "unheard"), 0);
    EXPECT_RESULT(write_error(nullptr, 0x90800001, "unheard"), 0x90800001);
    EXPECT_EQ(lines_of(),
              "Error 0x908002d1 (List unavailable): list 7\r\nError 0x10800003 (Item not found)\r\n"
              "Error 0x90800410 ((null))\r\nError 0x90ff0002 (Out of memory)");
}

TEST_F(LogChannels, TheDispatcherServesEveryChannelThatTakesTheLine) {
    const Channel plain = open({.name = "plain"}), with_level = open({.name = "level", .mask = 0x02000006}),
                  errors = open({.name = "errors", .mask = 0x1});
    say("%s %d %.1f;", "all", 3, 0.5);
    // On the level channel this leaves a blank level column, seven spaces and a tab, with no text.
    // The other two show nothing of it.
    vorn_log_callback_slot(1, "a.cpp", 6, 0x90800001, nullptr);
    EXPECT_EQ(lines_of("plain"), "all 3 0.5;");
    EXPECT_EQ(lines_of("level"), "INFO     \tall 3 0.5;       \t");
    EXPECT_EQ(lines_of("errors"), "");
}

// Both ends of a range belong to it.
std::set<int> ids(std::initializer_list<std::pair<int, int>> ranges) {
    std::set<int> all;
    for (const auto& [first, last] : ranges) {
        for (int id = first; id <= last; ++id) all.insert(id);
    }
    return all;
}

TEST_F(LogChannels, GroupsStandForTheirRanges) {
    const std::pair<uint16_t, std::set<int>> cases[] = {
        {0x7E, ids({{0, 47}})},
        {0xFE, ids({{128, 190}, {223, 252}})},
        {0xFF, ids({{0, 47}, {128, 190}, {223, 252}})},
        {0x35, {0x35}},
        {0x100, {}},
    };
    uint32_t bit = 1;
    for (const auto& [selector, expected] : cases) {
        // Each selector gets a bit of its own, 2, 4, 8 and so on, because masks add up in the
        // table and earlier ones stay.
        EXPECT_OK(vorn_log_set_callback(nullptr, selector, bit *= 2));
        std::set<int> enabled;
        for (int id = 0; id < 256; ++id) {
            if (vorn_log_enable_table[id] & bit) enabled.insert(id);
        }
        EXPECT_EQ(enabled, expected) << selector;
    }
    // Id 1 is in the first group, with bit 2, and in the third, with bit 8.
    EXPECT_EQ(vorn_log_enable_table[1], 2U | 8U);
    EXPECT_EQ(vorn_log_callback_slot, nullptr);

    stop_packages();
    // Started by hand to see the table after a restart, so it must be shut down by hand too.
    ASSERT_OK(vorn_log_initialize());
    EXPECT_THAT(vorn_log_enable_table, testing::Each(0U));
    EXPECT_OK(vorn_log_shutdown());
}

TEST_F(LogChannels, DisablingAGroupLeavesTheApplicationsIdsOn) {
    const Channel channel = open({});
    EXPECT_OK(vorn_log_enable_package(channel.get(), 0xFF, 0x4));
    // The group enables 0 to 47, 128 to 190 and 223 to 252, but disabling it skips the last range.
    EXPECT_OK(vorn_log_disable_package(channel.get(), 0xFF));
    for (const uint16_t id : {0, 47, 128, 190, 223, 252}) EXPECT_OK(write(channel, id, 4, 0, nullptr, "%d;", id));
    EXPECT_EQ(lines_of(), "223;252;");

    bool enabled = false;
    for (uint16_t id = 223; id <= 252; ++id) {
        // Asked before each disable, so at least one id is still on; only after 252 is the channel
        // off.
        EXPECT_OK(vorn_log_channel_is_enabled(channel.get(), &enabled));
        EXPECT_TRUE(enabled);
        EXPECT_OK(vorn_log_disable_package(channel.get(), id));
    }
    EXPECT_OK(vorn_log_channel_is_enabled(channel.get(), &enabled));
    EXPECT_FALSE(enabled);
    // Disabling on a channel does not clear the shared table, so a set bit there does not prove
    // that a channel still takes the id.
    EXPECT_EQ(vorn_log_enable_table[47], 0x4U);
}

TEST_F(LogChannels, BadCallsGetTheirCodes) {
    Channel channel;
    EXPECT_RESULT(try_open(channel, {.name = "absent/log"}), 0x90030041);
    EXPECT_RESULT(vorn_log_open(channel.out(), "", 0, false, false, false, nullptr), 0x90080001);
    // The channel is still null here. While logging runs that is an error; after the stop, the
    // same write succeeds and does nothing.
    EXPECT_RESULT(write(channel, package, 1, 0, nullptr, "x"), 0x90080001);
    uint64_t foreign[8] = {};
    EXPECT_RESULT(vorn_log_close(reinterpret_cast<vorn_log_channel*>(foreign)), 0x90080321);

    channel = open({});
    // Level 3 is two bits at once, 1 and 2, and is refused.
    EXPECT_RESULT(write(channel, package, 3, 0, nullptr, "x"), 0x90080001);
    // The id must not be cut to its low byte, 0x80.
    EXPECT_RESULT(write(channel, 0x180, 1, 0, nullptr, "x"), 0x90080001);
    {
        const Refusal refusal;
        EXPECT_RESULT(write(channel, package, 1, 0, nullptr, "%999s", "x"), 0x90080002);
    }
    channel.reset();
    EXPECT_EQ(lines_of(), "");

    stop_packages();
    EXPECT_EQ(vorn_log_callback_slot, nullptr);
    EXPECT_OK(write(channel, package, 1, 0, nullptr, "x"));
    EXPECT_RESULT(try_open(channel, {}), 0x90080007);
    EXPECT_RESULT(vorn_log_set_callback(nullptr, 1, 1), 0x90080007);
}

TEST_F(LogChannels, RefusedAllocationsLeakNothingAndLoseNoOlderLines) {
    // Logging is started inside the rounds below, so that its own allocations are refused in turn
    // as well.
    stop_packages();
    support::refuse_each_allocation([&](const Refusal& refusal) {
        const support::TemporaryFolder fresh;
        fresh.write("log", "older");
        if (const vorn_result started_result = vorn_log_initialize()) {
            EXPECT_RESULT(started_result, 10);
            return;
        }
        Channel channel;
        // Opening may move the old file to a name with the date. If it fails, the round goes on to
        // check that the older lines survive.
        if (vorn_log_open(channel.out(), fresh.path("log").c_str(), 0, false, true, true, nullptr) == 0) {
            write(channel, 0xFF, 4, 0, nullptr, "newer");
        }
        // Closing writes the last banner, which the comparison below expects.
        channel.reset();
        EXPECT_OK(vorn_log_shutdown());

        // The older text may be in the dated file or still in the log itself; joined in this order
        // it comes first either way.
        EXPECT_THAT(fresh.read("log.20150116") + fresh.read("log"), testing::StartsWith("older"));
        // The exact contents are required only of a round in which no allocation was refused.
        EXPECT_TRUE(refusal.happened() || fresh.read("log") == started + "newer" + stopped);
    });
}

}  // namespace
