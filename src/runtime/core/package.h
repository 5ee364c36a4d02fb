// The counted start that every package has: a table of steps, run by the first start and undone by the last stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "runtime/core/result.h"

namespace vorn {

// Starts and stops answer these bare numbers, without a package and without the failure bit: test them against 0.
inline constexpr vorn_result start_failed = static_cast<vorn_result>(Message::initialization_failed);
inline constexpr vorn_result not_running = static_cast<vorn_result>(Message::not_initialized);

// A package to stand on (each header names its own in vorn::steps) or, last in a table, a package's own set-up. A
// start that fails has left nothing behind.
struct Step {
    vorn_result (*start)();
    vorn_result (*stop)();
};

// Starts the steps in order. When one fails, stops those before it, in the same order, and answers its result.
vorn_result start_steps(std::span<const Step> steps);

// Stops the steps, the last one first.
void stop_steps(std::span<const Step> steps);

class CountedStart {
public:
    // A package that reports its failures gives the name to report a failing step under.
    constexpr explicit CountedStart(std::span<const Step> steps, const char* source_name = nullptr)
        : steps_(steps), source_{.name = source_name} {}

    // Answers 0 or start_failed. A thread that comes during the first start waits for it.
    vorn_result initialize();

    // Answers 0 or not_running.
    vorn_result shutdown();

    bool running() const { return count_.load(std::memory_order_acquire) != 0; }

private:
    std::span<const Step> steps_;
    Source source_;
    uint32_t lock_ = 0;
    std::atomic<uint32_t> count_{0};
};

}  // namespace vorn
