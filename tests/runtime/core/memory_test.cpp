/*
 * Checks the runtime's heap functions against a provider that the test support supplies and can
 * make refuse. Blocks live in vorn::Block handles, so leaving a scope frees them and lowers the
 * counters. Several tests expect exact totals, so one more allocation in a test body shifts the
 * numbers that follow. The warning and scope tests register callbacks, which the fixture's
 * destructor takes out again.
 */
#include "runtime/core/memory.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/fixture.h"

namespace {

namespace allocator = support::allocator;
using testing::ElementsAre;

struct Memory : support::Fixture {
    ~Memory() override {
        // The warning's context points at a local of the test body, which is gone by now, so the
        // callbacks must go before the base class is destroyed.
        vorn_memory_set_warn(nullptr, nullptr, 0);
        vorn_memory_scope_set_callback(nullptr);
    }
};

vorn::Block<char> block_of(uint64_t size) { return vorn::allocate<char>(size); }

// Allocations, bytes, peak blocks, peak bytes.
std::array<uint64_t, 4> counters() {
    // False only reads the peaks; true would also restart them and disturb a later comparison.
    return {vorn_memory_stats_total_allocs(), vorn_memory_stats_current_bytes(), vorn_memory_stats_peak_count(false),
            vorn_memory_stats_peak_bytes(false)};
}

TEST_F(Memory, BlocksKnowTheirSizeAndTheProviderSeesTheHeader) {
    const auto plain = block_of(10);
    EXPECT_EQ(vorn_memory_size(plain.get()), 10U);
    EXPECT_EQ(allocator::last_request_size(), 34U);

    // Three times 10 is 30, and calloc adds 48 bytes that count towards the block's size, hence
    // 78, all of them zeroed. A request for nothing gets a real block without that addition.
    const vorn::Block<char> zeroed(static_cast<char*>(vorn_memory_calloc(3, 10)));
    ASSERT_EQ(vorn_memory_size(zeroed.get()), 78U);
    EXPECT_EQ(std::string(zeroed.get(), 78), std::string(78, '\0'));

    const vorn::Block<void> of_nothing(vorn_memory_calloc(0, 10));
    EXPECT_TRUE(of_nothing);
    EXPECT_EQ(vorn_memory_size(of_nothing.get()), 0U);
    EXPECT_EQ(support::take_text(static_cast<char*>(vorn_memory_dup("copy", 5))), "copy");
}

TEST_F(Memory, SizesThatWouldWrapNeverReachTheProvider) {
    const auto block = block_of(8);
    const auto before = counters();
    const uint64_t requests = allocator::requests();

    // The provider is asked for 24 bytes more than the size, as the 34 for 10 shows, so UINT64_MAX
    // - 23 is the smallest size whose sum wraps, to exactly 0.
    EXPECT_EQ(vorn_memory_alloc(UINT64_MAX - 23), nullptr);
    EXPECT_EQ(vorn_memory_dup("", UINT64_MAX), nullptr);
    // Here the 48 bytes that calloc adds make the sum wrap, to 39.
    EXPECT_EQ(vorn_memory_calloc(1, UINT64_MAX - 8), nullptr);
    EXPECT_EQ(vorn_memory_calloc(1ULL << 59, 8), nullptr);
    EXPECT_EQ(vorn_memory_realloc(block.get(), UINT64_MAX - 1), nullptr);

    EXPECT_EQ(allocator::requests(), requests);
    EXPECT_EQ(counters(), before);
}

TEST_F(Memory, CountersFollowAllocationsAndResizes) {
    block_of(100).reset();
    EXPECT_THAT(counters(), ElementsAre(1, 0, 1, 100));

    vorn::Block<char> block(static_cast<char*>(vorn_memory_realloc(nullptr, 10)));
    std::strcpy(block.get(), "kept");
    // Returns the old peak of 100 and restarts it at the 10 bytes now in use.
    EXPECT_EQ(vorn_memory_stats_peak_bytes(true), 100U);
    {
        const allocator::Refusal refusal;
        EXPECT_EQ(vorn_memory_alloc(1), nullptr);
        EXPECT_FALSE(vorn::resize(block, 5000));
    }
    EXPECT_EQ(vorn_memory_size(block.get()), 10U);
    // The total was 2 before the refused calls, which add one between them; bytes and peaks stay
    // as they were.
    EXPECT_THAT(counters(), ElementsAre(3, 10, 1, 10));

    const auto address = reinterpret_cast<uintptr_t>(block.get());
    ASSERT_TRUE(vorn::resize(block, 1 << 20));
    // A resize that moves the block holds old and new at once and peaks at 1048576 + 10; one that
    // grows in place peaks at 1048576. Either is allowed.
    const uint64_t beside_the_new = reinterpret_cast<uintptr_t>(block.get()) == address ? 0 : 10;
    EXPECT_STREQ(block.get(), "kept");
    EXPECT_THAT(counters(), ElementsAre(4, 1 << 20, 1, (1 << 20) + beside_the_new));
}

TEST_F(Memory, CountersStayExactAcrossThreads) {
    support::run_on_threads(8, [](int) {
        for (int i = 0; i < 5000; ++i) block_of(16).reset();
    });
    EXPECT_EQ(vorn_memory_stats_total_allocs(), 40000U);
    EXPECT_EQ(vorn_memory_stats_current_bytes(), 0U);
    // All blocks have 16 bytes, so the two peaks must keep this ratio however the threads
    // interleave.
    EXPECT_EQ(vorn_memory_stats_peak_bytes(false), 16 * vorn_memory_stats_peak_count(false));
}

TEST_F(Memory, AForeignBlockIsLeftAlone) {
    // The tests pass the address of the fifth word, so a 24-byte header read in front of it still
    // lies inside this zeroed array.
    uint64_t foreign[8] = {};
    EXPECT_OK(vorn_memory_free(&foreign[4]));
    EXPECT_EQ(vorn_memory_realloc(&foreign[4], 8), nullptr);
    EXPECT_THAT(counters(), ElementsAre(0, 0, 0, 0));
}

TEST_F(Memory, ByteFunctionsAcceptNull) {
    char text[] = "abcdef";
    vorn_memory_move(text + 1, text, 3);
    vorn_memory_copy(text + 4, "X", 1);
    vorn_memory_set(text + 5, '!', 1);
    vorn_memory_move(text, nullptr, 3);
    vorn_memory_set(nullptr, 0, 3);
    EXPECT_STREQ(text, "aabcX!");

    // Bytes compare as unsigned: 0x61 is below 0xF0. As signed chars 0xF0 would be negative and
    // the answer 1.
    EXPECT_EQ(vorn_memory_compare("a", "\xF0", 1), -1);
    EXPECT_EQ(vorn_memory_compare(nullptr, text, 1), -1);
    EXPECT_EQ(vorn_memory_compare(text, nullptr, 1), 1);
    // The array has seven bytes, so equal pointers must be answered without reading up to the
    // length.
    EXPECT_EQ(vorn_memory_compare(text, text, UINT64_MAX), 0);
}

TEST_F(Memory, AProviderIsTakenOnlyWholeAndWhileStopped) {
    vorn_memory_provider table = allocator::provider();
    EXPECT_RESULT(vorn_memory_set_provider(&table), 0x9001000D);
    stop_packages();
    EXPECT_RESULT(vorn_memory_set_provider(nullptr), 0x90010001);

    table.init = [](void*) -> uint32_t { return 1; };
    EXPECT_OK(vorn_memory_set_provider(&table));
    table = allocator::provider();
    table.realloc = nullptr;
    EXPECT_RESULT(vorn_memory_set_provider(&table), 0x90010009);
    // The 10 comes from the failing init accepted above: the refused table has not replaced it.
    EXPECT_RESULT(vorn_memory_initialize(), 10);
}

// In a new process, where no test has registered a provider yet.
TEST(MemoryDeathTest, TheProcessHeapServesFromTheFirstStart) {
    // This style runs the test binary anew for the child, so its heap has no history from earlier
    // tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto allocate_before_and_after_the_start = [] {
        const bool none_before = vorn_memory_alloc(8) == nullptr;
        vorn_memory_initialize();
        void* block = vorn_memory_realloc(vorn_memory_calloc(1, 8), 64);
        const bool served = vorn_memory_size(block) == 64;
        vorn_memory_free(block);
        std::exit(none_before && served ? 0 : 1);
    };
    EXPECT_EXIT(allocate_before_and_after_the_start(), testing::ExitedWithCode(0), "");
}

using Sizes = std::vector<uint64_t>;

TEST_F(Memory, TheWarningComesAtTheThresholdEachFurtherKilobyteAndOnTheWayBack) {
    Sizes warned;
    vorn_memory_set_warn(
        [](void* context, uint64_t bytes, uint64_t threshold) {
            EXPECT_EQ(threshold, 1000U);
            static_cast<Sizes*>(context)->push_back(bytes);
        },
        &warned, 1000);

    std::vector<vorn::Block<char>> blocks;
    // The total climbs through 600, 1200, 1700 and 2300. 1200 passes the threshold, 1700 is only
    // 500 further, 2300 is 1100 further. Popping gives 1700, 1200, 600 and 0, and 600 is the first
    // below 1000.
    for (const uint64_t size : {600, 600, 500, 600}) blocks.push_back(block_of(size));
    while (!blocks.empty()) blocks.pop_back();
    EXPECT_THAT(warned, ElementsAre(1200, 2300, 600));
}

TEST_F(Memory, TheWarningMayAllocateAndAPostponedOneComesLater) {
    Sizes warned;
    vorn_memory_set_warn(
        [](void* context, uint64_t bytes, uint64_t) {
            static_cast<Sizes*>(context)->push_back(bytes);
            // This passes the next kilobyte by far, yet the test expects a single entry: the
            // warning must not be raised from within itself.
            block_of(100000).reset();
        },
        &warned, 1000);

    vorn::Block<char> large;
    {
        const vorn::PostponeMemoryWarning postponed;
        large = block_of(2000);
    }
    EXPECT_THAT(warned, ElementsAre());
    // The end of the postponement raises nothing by itself; the next allocation does, with the
    // total of 2000 + 1.
    const auto small = block_of(1);
    EXPECT_THAT(warned, ElementsAre(2001));
    vorn_memory_set_warn(nullptr, nullptr, 0);
}

// Kept outside the test because the scope callback gets a tag and numbers, but no context that
// could lead to a local.
std::vector<Sizes> scope_reports;

void note_scope(void* tag, uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t e, uint64_t f, uint64_t g,
                uint64_t h, uint64_t i, uint64_t j) {
    scope_reports.push_back({reinterpret_cast<uintptr_t>(tag), a, b, c, d, e, f, g, h, i, j});
}

TEST_F(Memory, ScopesOverlapAndSeeOnlyTheirThread) {
    scope_reports.clear();
    // Starts as non-null, so the null expected below must have been written by the begin.
    auto* first = reinterpret_cast<vorn_memory_scope*>(1);
    vorn_memory_scope* second = nullptr;
    vorn_memory_scope_begin(nullptr, &first);
    EXPECT_EQ(first, nullptr);
    vorn_memory_scope_end(first);

    vorn_memory_scope_set_callback(note_scope);
    block_of(900).reset();
    auto older = block_of(50);
    // The scope's peak starts from the 50 bytes in use, not from the 900 reached earlier.
    vorn_memory_scope_begin(reinterpret_cast<void*>(1), &first);
    auto newer = block_of(100);
    vorn_memory_scope_begin(reinterpret_cast<void*>(2), &second);
    // Both scopes leave out these 7 bytes. The report with tag 0, made at the stop, counts them: 4
    // allocations, and at most 3 blocks at once (50, 100 and 7).
    support::run_on_threads(1, [](int) { block_of(7).reset(); });
    older.reset();
    vorn_memory_scope_end(first);
    newer.reset();
    vorn_memory_scope_end(second);
    stop_packages();

    // Tag; bytes, peak bytes, allocations and frees, each at the begin and at the end; blocks at the begin and at most.
    EXPECT_THAT(scope_reports,
                ElementsAre(Sizes{1, 50, 100, 50, 150, 2, 3, 1, 2, 1, 2}, Sizes{2, 150, 0, 150, 150, 3, 3, 1, 3, 2, 2},
                            Sizes{0, 0, 0, 0, 900, 0, 4, 0, 4, 0, 3}));
}

}  // namespace
