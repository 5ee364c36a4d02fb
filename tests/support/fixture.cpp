#include "support/fixture.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <utility>

#include "runtime/os.h"

namespace support {

std::string in_hex(vorn_result result) {
    char text[sizeof "0x12345678"];
    std::snprintf(text, sizeof text, "0x%08X", result);
    return text;
}

testing::AssertionResult answers(const char* call, const char*, vorn_result actual, vorn_result expected) {
    if (actual == expected) return testing::AssertionSuccess();
    return testing::AssertionFailure() << call << " answers " << in_hex(actual) << ", not " << in_hex(expected);
}

Fixture::Fixture(std::initializer_list<vorn::Step> packages) : running_(packages) {
    EXPECT_OK(vorn_memory_set_provider(&allocator::provider()));
    EXPECT_OK(vorn::start_steps(running_));
}

Fixture::~Fixture() {
    stop_packages();
    EXPECT_EQ(allocator::live_blocks(), blocks_before_) << "blocks were left allocated";
    EXPECT_RESULT(vorn_memory_shutdown(), vorn::not_running) << "a package was left running";
}

void Fixture::stop_packages() { vorn::stop_steps(std::exchange(running_, {})); }

void refuse_each_allocation(const std::function<void(const allocator::Refusal&)>& attempt) {
    for (const auto extent : {allocator::Refusal::once, allocator::Refusal::from_then_on}) {
        for (uint64_t nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "refusing allocation " << nth << (extent ? " and all after it" : ""));
            const int64_t blocks_before = allocator::live_blocks();
            const allocator::Refusal refusal(nth, extent);
            attempt(refusal);
            ASSERT_EQ(allocator::live_blocks(), blocks_before) << "blocks were left allocated";
            if (refusal.happened()) continue;
            ASSERT_GT(nth, 1U) << "the attempt allocates nothing";
            break;
        }
    }
}

// The threads start together, behind an event of the runtime. Not behind std::latch: where the system has no futex, as
// on Windows, the atomic waits of libstdc++ 12 test the value before they take their lock, and the last thread's
// wake-up can come in between and be lost.
void run_on_threads(int count, const std::function<void(int)>& work) {
    vorn::os::Event all_started;
    EXPECT_EQ(all_started.open(false, true), 0U);
    std::atomic<int> to_arrive{count};
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (int index = 0; index < count; ++index) {
        threads.emplace_back([&, index] {
            if (to_arrive.fetch_sub(1) == 1) {
                EXPECT_EQ(all_started.signal(), 0U);
            }
            EXPECT_EQ(all_started.wait(vorn::os::forever), vorn::os::Wait::done);
            work(index);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

std::string take_text(char* block) {
    const vorn::Block<char> owned(block);
    return block ? block : "<NULL>";
}

}  // namespace support
