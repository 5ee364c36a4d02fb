/*
 * Checks the similarity score of two texts, the share of each that the other has, and the list of
 * character pairs from which both are worked out. The shares start from a marker, so a share that
 * was left alone can be told from one that was written as 0.
 */
#include "runtime/text/similarity.h"

#include <span>
#include <string>
#include <tuple>

#include "support/fixture.h"

namespace {

using Similarity = support::Fixture;

constexpr uint32_t unset = 999;

// The score and the two shares.
std::tuple<uint32_t, uint32_t, uint32_t> scores(const char* a, const char* b, bool skip_space) {
    uint32_t share_a = unset, share_b = unset;
    const uint32_t score = vorn_string_similarity(a, b, skip_space, &share_a, &share_b);
    return {score, share_a, share_b};
}

TEST_F(Similarity, CountsSharedPairs) {
    // A word of n letters gives n + 1 entries: its pairs and its two ends. Night and nacht have 6
    // each and share n, ht and t, so the score is 2 * 3 * 100 / 12 = 50. For aaaa and aa, 3
    // entries of 5 and of 3 match: 600 / 8 = 75, with shares 60 and 100.
    const struct {
        const char *a, *b;
        bool skip_space;
        uint32_t score, share_a, share_b;
    } cases[] = {
        {"Night", "nIGHT", false, 100, 100, 100},
        {"night", "nacht", false, 50, 50, 50},
        {"ab", "ba", false, 66, 66, 66},
        {"a", "A", false, 100, 100, 100},
        {"ab", "cd", false, 0, 0, 0},
        {"aaaa", "aa", false, 75, 60, 100},
        {" ab\t", "ab", true, 100, 100, 100},
        {" ab ", "ab", false, 25, 20, 33},
        {"ab  cd", "cd ab", true, 100, 100, 100},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", false, 50, 50, 50},
        {"ab\xFFzz", "ab", false, 80, 100, 66},
        {"ab \xFF", "ab", true, 100, 100, 100},
        {"", "ab", false, 0, unset, unset},
        {"ab", nullptr, false, 0, unset, unset},
        {"  ", "ab", true, 0, unset, unset},
        {"ab", "\xFFzz", false, 0, unset, unset},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(scores(row.a, row.b, row.skip_space), std::tuple(row.score, row.share_a, row.share_b)) << row.a;
    }
}

TEST_F(Similarity, NeedsMemoryOnlyFrom200Bytes) {
    const std::string longest_on_stack(199, 'a'), longer(200, 'a'), longest(399, 'a');
    {
        const support::allocator::Refusal refusal;
        EXPECT_EQ(vorn_string_similarity(longest_on_stack.c_str(), "a", false, nullptr, nullptr), 1U);
        EXPECT_FALSE(refusal.happened());
    }
    // The lists have 201 and 400 entries with 201 shared, so 40200 / 601 is cut to 66. A refusal
    // gives 0 and leaves the shares unwritten.
    support::refuse_each_allocation([&](const auto& refusal) {
        const auto answer = scores(longer.c_str(), longest.c_str(), false);
        EXPECT_EQ(answer, refusal.happened() ? std::tuple(0U, unset, unset) : std::tuple(66U, 100U, 50U));
    });
}

TEST_F(Similarity, ListHoldsThePairsAndTheEndsOfEachWord) {
    const char* text = "Ab \xE2\x82\xAC";
    vorn::Block<vorn_similarity_pairs> pairs;
    ASSERT_OK(vorn_similarity_pairs_new(text, 0, pairs.out()));
    vorn_similarity_pairs_build(text, pairs.get(), true);
    // The second character of a pair sits in the upper 16 bits; a word of one letter gives that
    // letter twice.
    EXPECT_THAT(std::span(pairs->entries, pairs->count), testing::ElementsAre(0x61, 0x620061, 0x62, 0x20AC, 0x20AC));

    const support::allocator::Refusal refusal;
    EXPECT_RESULT(vorn_similarity_pairs_new(text, 0, pairs.out()), 0x90050002);
}

}  // namespace
