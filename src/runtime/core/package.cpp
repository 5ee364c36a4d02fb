/*
 * Runs a table of steps to start a package and undoes it to stop, with a count under a spin lock
 * so that only the first start and the last stop touch the steps.
 */
#include "runtime/core/package.h"

#include "runtime/core/atomic.h"

namespace vorn {

vorn_result start_steps(std::span<const Step> steps) {
    for (size_t started = 0; started < steps.size(); ++started) {
        if (const vorn_result result = steps[started].start()) {
            for (const Step& step : steps.first(started)) step.stop();
            return result;
        }
    }
    return ok;
}

void stop_steps(std::span<const Step> steps) {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) step->stop();
}

vorn_result CountedStart::initialize() {
    const SpinLock lock(lock_);
    if (count_ == 0 && source_.report(__LINE__, start_steps(steps_)) != ok) return start_failed;
    ++count_;
    return ok;
}

vorn_result CountedStart::shutdown() {
    const SpinLock lock(lock_);
    if (count_ == 0) return not_running;
    // The count drops after the steps have stopped, so running() still answers true inside them.
    if (count_ == 1) stop_steps(steps_);
    --count_;
    return ok;
}

}  // namespace vorn
