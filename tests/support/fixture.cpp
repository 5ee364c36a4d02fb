#include "support/fixture.h"

#include <cstdio>
#include <latch>
#include <thread>
#include <utility>

namespace support {
namespace {

std::string in_hex(vorn_result result) {
    char text[sizeof "0x12345678"];
    std::snprintf(text, sizeof text, "0x%08X", result);
    return text;
}

}  // namespace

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

void run_on_threads(int count, const std::function<void(int)>& work) {
    std::latch all_started(count);
    std::vector<std::thread> threads;
    for (int index = 0; index < count; ++index) {
        threads.emplace_back([&, index] {
            all_started.arrive_and_wait();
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
