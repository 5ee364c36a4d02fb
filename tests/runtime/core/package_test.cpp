/*
 * Runs counted starts on a package of three made-up steps that write their calls into one string.
 * Each Packages test begins with an empty string, no failing step and a new count, so an expected
 * string is the whole history of its test. The last two tests start and stop the runtime's real
 * steps to see what they bring up and what they leave running.
 */
#include "runtime/core/package.h"

#include <atomic>
#include <string>

#include "runtime/core/process.h"
#include "runtime/core/random.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/io/file.h"
#include "runtime/io/stream.h"
#include "runtime/text/string.h"
#include "support/fixture.h"
#include "support/reports.h"

namespace {

std::string calls;
char failing_step = 0;

// Notes its start as the letter and its stop as "~" and the letter.
template <char letter>
constexpr vorn::Step noted{
    []() -> vorn_result {
        // The letter is noted before the result is chosen, so a start that fails appears in the
        // string too.
        calls += letter;
        return letter == failing_step ? 0x90040002 : 0;
    },
    []() -> vorn_result {
        calls += {'~', letter};
        return 0;
    },
};

constexpr vorn::Step three_steps[] = {noted<'a'>, noted<'b'>, noted<'c'>};

struct Packages : support::Fixture {
    Packages() : Fixture({}) {
        calls.clear();
        failing_step = 0;
    }

    vorn::CountedStart package{three_steps, "three.cpp"};
};

TEST_F(Packages, FirstStartAndLastStopRunTheSteps) {
    EXPECT_OK(package.initialize());
    EXPECT_OK(package.initialize());
    EXPECT_OK(package.shutdown());
    EXPECT_TRUE(package.running());
    EXPECT_EQ(calls, "abc");

    EXPECT_OK(package.shutdown());
    EXPECT_FALSE(package.running());
    EXPECT_RESULT(package.shutdown(), 7);
    EXPECT_EQ(calls, "abc~c~b~a");
}

TEST_F(Packages, FailedStartIsUndoneAndReportedAndCanBeRepeated) {
    support::Reports reports;
    failing_step = 'c';
    EXPECT_RESULT(package.initialize(), 10);
    EXPECT_FALSE(package.running());
    // The failed step itself is not stopped, and the others are undone from first to last, unlike
    // the c, b, a of a normal stop.
    EXPECT_EQ(calls, "abc~a~b");
    EXPECT_THAT(reports.take(), testing::ElementsAre("three.cpp: 0x90040002"));

    failing_step = 0;
    EXPECT_OK(package.initialize());
    EXPECT_OK(package.shutdown());
}

TEST_F(Packages, ThreadsThatStartAtOnceShareOneStart) {
    support::run_on_threads(8, [&](int) {
        EXPECT_OK(package.initialize());
        // The string has no lock. This read works because the steps are done before any initialize
        // returns and the stops wait for a second round.
        EXPECT_EQ(calls, "abc");
    });
    support::run_on_threads(8, [&](int) { EXPECT_OK(package.shutdown()); });
    EXPECT_EQ(calls, "abc~c~b~a");
}

TEST_F(Packages, EachStandsAloneAndLeavesNothingRunning) {
    using namespace vorn::steps;
    // time and random are written in full because global C functions of the same names would make
    // the short ones ambiguous.
    for (const vorn::Step& step : {memory, threads, string, stream, vorn::steps::time, file_system, process,
                                   vorn::steps::random, paths, utils, datatypes}) {
        EXPECT_RESULT(step.stop(), 7);
        ASSERT_OK(step.start());
        // The refusal shows that the step has brought memory up on its own; the 7 after the stop
        // shows that memory went down with it.
        EXPECT_RESULT(vorn_memory_set_provider(&support::allocator::provider()), 0x9001000D);
        EXPECT_OK(step.stop());
        EXPECT_RESULT(vorn_memory_shutdown(), 7);
    }
}

TEST_F(Packages, RandomStartsWithoutTheFileSystemAndDoesNotStopIt) {
    {
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(vorn_fs_initialize(), 10);
        EXPECT_OK(vorn_random_initialize());
    }
    ASSERT_OK(vorn_fs_initialize());
    EXPECT_OK(vorn_random_shutdown());
    // This would give 7 if the stop of random had also stopped the file system.
    EXPECT_OK(vorn_fs_shutdown());
}

}  // namespace
