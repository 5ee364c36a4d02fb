/*
 * Drives the macros that make, report and pass on result codes, and then the atomic functions. A
 * Reports object collects what is reported while it lives, and take() hands that over for
 * comparison. A code carries its package in the middle, as 0x14 in 0x90140087; this decides
 * whether a failure counts as foreign and which enable word applies to it.
 */
#include "runtime/core/result.h"

#include "runtime/core/atomic.h"
#include "support/fixture.h"
#include "support/reports.h"

// The macros below take their package, 0x14, and the name example.cpp in their reports from here.
VORN_SOURCE(http, "example");

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

vorn_result pass_on(vorn_result result) {
    VORN_TRY(result);
    return 0x1234;
}

TEST(Results, FailuresAreReportedAndStatusesAreNot) {
    support::Reports reports;
    EXPECT_RESULT(VORN_FAIL(invalid_url), 0x90140087);
    EXPECT_RESULT(VORN_REPORT(VORN_STATUS(not_found)), 0x10140003);
    EXPECT_RESULT(VORN_REPORT(vorn::not_running), 7);
    VORN_LOG(debug, "%s %u", "port", 80U);
    EXPECT_THAT(reports.take(), ElementsAre("example.cpp: 0x90140087", "example.cpp: port 80"));
}

TEST(Results, TryPassesOnAnyResultAndReportsWhereAForeignFailureEnters) {
    support::Reports reports;
    EXPECT_RESULT(pass_on(0), 0x1234);
    // The first is a mere status and the second a failure of this package, so neither is reported;
    // the third comes in from package 5.
    for (const vorn_result result : {0x10040084U, 0x90140001U, 0x90050002U}) EXPECT_RESULT(pass_on(result), result);
    EXPECT_THAT(reports.take(), ElementsAre("example.cpp: 0x90050002"));
}

TEST(Results, TheEnableWordOfTheCodesPackageDecides) {
    support::Reports reports;
    vorn_log_enable_table[0x14] = 0x6;
    VORN_FAIL(invalid_url);
    VORN_LOG(debug, "unheard");
    VORN_REPORT(0x90FF0001);
    EXPECT_THAT(reports.take(), IsEmpty());

    VORN_LOG(info, "heard");
    // The code belongs to package 5, so the word set above for 0x14 does not silence it.
    VORN_REPORT(0x90050002);
    EXPECT_THAT(reports.take(), ElementsAre("example.cpp: heard", "example.cpp: 0x90050002"));
}

TEST(Atomics, CountAcrossThreadsAndRefuseNull) {
    uint32_t counter = 99, lock = 0, guarded = 0, seen = 0;
    EXPECT_OK(vorn_atomic_init(&counter));
    support::run_on_threads(4, [&](int) {
        for (int i = 0; i < 10000; ++i) {
            // Each round adds 1 + 2 - 1 = 2, so 4 threads with 10000 rounds each bring the counter
            // from 0 to 80000.
            vorn_atomic_increment(&counter, nullptr);
            vorn_atomic_add(&counter, 2);
            vorn_atomic_decrement(&counter, nullptr);
            vorn_spinlock_lock(&lock);
            ++guarded;
            vorn_spinlock_unlock(&lock);
        }
    });
    EXPECT_OK(vorn_atomic_read(&counter, &seen));
    EXPECT_EQ(seen, 80000U);
    EXPECT_EQ(guarded, 40000U);

    // These values have only zeros in their low 32 bits, so an exchange of 32 bits would lose
    // them.
    uint64_t slot = 1ULL << 40, old = 0, current = 0;
    EXPECT_OK(vorn_atomic_exchange_ptr(&slot, 1ULL << 50, &old));
    EXPECT_OK(vorn_atomic_read_ptr(&slot, &current));
    EXPECT_EQ(old, 1ULL << 40);
    EXPECT_EQ(current, 1ULL << 50);

    EXPECT_RESULT(vorn_atomic_increment(nullptr, &seen), 0x901F0001);
    EXPECT_RESULT(vorn_atomic_set(nullptr, 1), 0x901F0001);
    EXPECT_RESULT(vorn_spinlock_lock(nullptr), 0x901F0001);
    // The lock is free by now, and unlocking a free lock is refused with the same code as null.
    EXPECT_RESULT(vorn_spinlock_unlock(&lock), 0x901F0001);
}

}  // namespace
