/*
 * Checks when a log file rolls and what the old and new files hold afterwards. Tests open a
 * channel in the fixture's folder, write with say and compare whole files with the expected
 * banners. The limit is tested before a line is written, so the line after the one that fills the
 * file sets off the roll. Dates come from a clock that the tests move by hand.
 */
#include <filesystem>

#include "support/logs.h"

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::EndsWith;

struct LogRolling : support::Logs {
    // Brings a new file of 400 bytes to its limit.
    const std::string filler = std::string(400 - started.size(), 'x');
    const std::string rolling = "\r\n* Log rolling (max size=400):\t" + now + rule;

    std::string previous(const std::string& name) const {
        return "*      Previous log:\t" + folder.path(name) + "\r\n";
    }
};

TEST_F(LogRolling, AFullFileMovesToTheFirstFreeDatedName) {
    const Channel channel = open({.max_size = 400, .archive = true});
    // One x short, so the file stands at 399 bytes and the next line fills it to exactly 400,
    // which alone moves nothing.
    say("%s", filler.c_str() + 1);
    say("x");
    EXPECT_THAT(folder.names(), ElementsAre("log"));

    // Rolls the full file. The new one holds two banners and the filler, so it is past 400 at once
    // and the line after this rolls again, to the -01 name.
    say("%s", filler.c_str());
    say("third");
    EXPECT_EQ(folder.read("log.20150116"), started + filler + rolling);
    EXPECT_EQ(folder.read("log.20150116-01"), continued + previous("log.20150116") + filler + rolling);
    EXPECT_EQ(folder.read("log"), continued + previous("log.20150116-01") + "third");
}

TEST_F(LogRolling, WithoutArchivingAFullFileIsEmptied) {
    const Channel channel = open({.max_size = 400});
    say("%s", filler.c_str());
    say("second");
    EXPECT_THAT(folder.names(), ElementsAre("log"));
    EXPECT_EQ(folder.read("log"), continued + "second");
}

TEST_F(LogRolling, TheRollAtOpeningWritesNoBanners) {
    folder.write("log", "dropped");
    open({.max_size = 0}).reset();
    EXPECT_EQ(folder.read("log"), started + stopped);

    folder.write("log", "archived");
    const Channel channel = open({.max_size = 0, .archive = true});
    say("%9999s", "");
    say("a size of 0 never rolls again");
    EXPECT_THAT(folder.names(), ElementsAre("log", "log.20150116"));
    EXPECT_EQ(folder.read("log.20150116"), "archived");
}

TEST_F(LogRolling, AFileThatCannotBeArchivedKeepsItsLines) {
    // Together with the loop this takes 101 names: the plain date, then -01 to -100.
    folder.write("log.20150116", "");
    for (int number = 1; number <= 100; ++number) {
        folder.write("log.20150116-" + std::string(number < 10 ? "0" : "") + std::to_string(number), "");
    }
    // A dot and eight digits would make 259 characters, and common file systems take 255.
    const std::string too_long_to_be_dated(250, 'n');

    for (const std::string& name : {std::string("log"), too_long_to_be_dated}) {
        const Channel channel = open({.name = name, .max_size = 400, .archive = true});
        say("%s", filler.c_str());
        say("second");
        // The file is still over its limit, but no second roll is tried, which would put more
        // banners before this text.
        say(", third");
        EXPECT_EQ(folder.read(name),
                  std::string(started).append(filler).append(rolling).append(continued).append("second, third"));
    }
    EXPECT_EQ(folder.names().size(), 103U);
}

TEST_F(LogRolling, ADailyFileRollsWheneverTheDateDiffers) {
    const Channel channel = open({.daily = true, .archive = true});
    clock.advance(19h);
    say("same day");
    clock.advance(1h);
    say("next day");
    say(", again");
    // 17 January becomes 17 February, so comparing the day of the month alone would miss this
    // roll.
    clock.advance(31 * 24h);
    say("a month later");

    // An archive bears the date of the roll, not of its lines: log.20150117 holds what was said on
    // the 16th.
    EXPECT_THAT(folder.names(), ElementsAre("log", "log.20150117", "log.20150217"));
    EXPECT_THAT(folder.read("log.20150117"),
                testing::HasSubstr("same day\r\n* Log rolling (max size=1073741824):\t2015-01-17"));
    EXPECT_THAT(folder.read("log.20150217"), testing::HasSubstr("next day, again"));
    EXPECT_THAT(folder.read("log"), EndsWith("a month later"));
}

TEST_F(LogRolling, ARollThatCannotReopenLeavesAChannelWithoutAFile) {
    const Channel channel = open({.max_size = 400});
    say("%s", filler.c_str());
    {
        // The roll ends the old file with its banner, then fails to open the next for want of
        // memory. The channel stays without a file even when memory is back.
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(write(channel, package, 4, 0, nullptr, "lost"), 0x90030002);
    }
    EXPECT_RESULT(write(channel, package, 4, 0, nullptr, "lost"), 0x90080001);
    EXPECT_EQ(folder.read("log"), started + filler + rolling);
}

TEST_F(LogRolling, ARollBySizeOnANewDayIsThatDaysRollToo) {
    const Channel channel = open({.max_size = 400, .daily = true});
    say("%s", filler.c_str());
    clock.advance(24h);
    // Size and date both call for a roll here. It has to note the new date too, or the next line
    // would roll again and drop this one.
    say("first");
    say(", second");
    EXPECT_THAT(folder.read("log"), EndsWith("first, second"));
}

// A standard stream, like a pipe, keeps its one stream: neither its size nor a new day rolls it.
TEST_F(LogRolling, AStandardStreamNeverRolls) {
    testing::internal::CaptureStdout();
    Channel channel;
    EXPECT_OK(vorn_log_open(channel.out(), "vorn_fsname_stdout", 400, true, true, false, nullptr));
    EXPECT_OK(vorn_log_enable_package(channel.get(), package, 0xF));
    say("%s", filler.c_str());
    say("first");
    clock.advance(24h);
    say(", second");
    channel.reset();
    const std::string written = testing::internal::GetCapturedStdout();
    EXPECT_THAT(written, testing::StartsWith(started + filler + "first, second"));
    EXPECT_THAT(written, testing::Not(testing::HasSubstr("Log rolling")));
}

}  // namespace
