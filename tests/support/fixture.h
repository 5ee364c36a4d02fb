// What every test stands on.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "support/allocator.h"

// Tests spell codes in hex, so that they check the names.
#define EXPECT_RESULT(call, code) EXPECT_PRED_FORMAT2(support::answers, call, code)
#define ASSERT_RESULT(call, code) ASSERT_PRED_FORMAT2(support::answers, call, code)
#define EXPECT_OK(call) EXPECT_RESULT(call, 0)
#define ASSERT_OK(call) ASSERT_RESULT(call, 0)

namespace support {

testing::AssertionResult answers(const char* call, const char* code, vorn_result actual, vorn_result expected);

// "0x90800001"
std::string in_hex(vorn_result result);

// The texts one after another, in one string.
template <class... Texts>
std::string joined(const Texts&... texts) {
    std::string whole;
    (whole.append(texts), ...);
    return whole;
}

// Runs the given packages on the test allocator, and fails a test that leaves a block allocated or the heap running.
//
//   struct Streams : support::Fixture {
//       Streams() : Fixture({vorn::steps::stream}) {}
//   };
class Fixture : public testing::Test {
protected:
    explicit Fixture(std::initializer_list<vorn::Step> packages = {vorn::steps::memory});
    ~Fixture() override;

    // For a test of what a stop does, or of what is answered after it.
    void stop_packages();

private:
    std::vector<vorn::Step> running_;
    int64_t blocks_before_ = allocator::live_blocks();
};

// Runs `attempt` with its first allocation refused, then its second, and so on until a run gets all it asks for: once
// refusing just that allocation, once also every later one. The attempt checks its own answer and releases what it got;
// a run that leaves a block allocated fails.
void refuse_each_allocation(const std::function<void(const allocator::Refusal&)>& attempt);

// Runs `work(index)` on so many threads, started together.
void run_on_threads(int count, const std::function<void(int index)>& work);

// The text of a block from the library's heap, which is freed. NULL gives "<NULL>".
std::string take_text(char* block);

}  // namespace support
