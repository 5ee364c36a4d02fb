/*
 * Checks that random bytes fill a buffer without repeats, and that the generator gives a fixed
 * sequence from a state the caller keeps.
 */
#include "runtime/core/random.h"

#include <set>
#include <vector>

#include "support/fixture.h"
#include "support/reports.h"

namespace {

struct Random : support::Fixture {
    Random() : Fixture({vorn::steps::random}) {}
};

TEST_F(Random, BytesFillTheWholeBufferAndDiffer) {
    std::vector<uint64_t> words(10000);
    EXPECT_OK(vorn_random_bytes(words.data(), words.size() * sizeof words[0]));
    // Two or more words left at zero would show as duplicates, while 10000 random 64-bit words
    // practically never collide.
    EXPECT_EQ(std::set(words.begin(), words.end()).size(), words.size());

    support::Reports reports;
    EXPECT_RESULT(vorn_random_bytes(words.data(), 0), 0x900A0001);
    stop_packages();
    EXPECT_RESULT(vorn_random_bytes(words.data(), 1), 0x900A0007);
    EXPECT_THAT(reports.take(),
                testing::ElementsAre("win/vorn_random.cpp: 0x900A0001", "win/vorn_random.cpp: 0x900A0007"));
}

TEST_F(Random, TheGeneratorFollowsItsState) {
    uint32_t state = 0;
    for (const uint32_t expected : {38, 7719, 21238, 2437}) EXPECT_EQ(vorn_random_next(&state), expected);

    // Without a state from the caller no exact values can be expected, only that ten draws are not
    // all equal.
    std::set<uint32_t> of_the_process;
    for (int i = 0; i < 10; ++i) of_the_process.insert(vorn_random_next(nullptr));
    EXPECT_GT(of_the_process.size(), 1U);
}

}  // namespace
