// The DLL entry frees what a thread leaves when the thread ends.
#include <gtest/gtest.h>

#include <thread>

#include "dll/probe.h"

namespace {

struct ThreadDetach : testing::Test {
    ThreadDetach() { EXPECT_EQ(probe_start(), 0U); }
    ~ThreadDetach() override { EXPECT_EQ(probe_stop(), 0U); }

    int freed_before = probe_values_freed();
};

TEST_F(ThreadDetach, AThreadThatTheRuntimeDidNotStartLeavesItsRecordToTheEntry) {
    std::thread([] { EXPECT_EQ(probe_leave_value(), 0U); }).join();
    EXPECT_EQ(probe_values_freed(), freed_before + 1);

    // A thread without a record passes without harm.
    std::thread([] {}).join();
    EXPECT_EQ(probe_values_freed(), freed_before + 1);
}

TEST_F(ThreadDetach, AThreadOfTheRuntimeIsFreedOnceByItsJoin) {
    EXPECT_EQ(probe_leave_value_on_own_thread(), 0U);
    EXPECT_EQ(probe_values_freed(), freed_before + 1);
}

}  // namespace
