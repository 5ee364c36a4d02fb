// The clocks and the timing scopes.
#include "runtime/core/time.h"

#include <atomic>

#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/os.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(time);

struct vorn_time_scope {
    void* tag = nullptr;
    uint64_t start_us = 0;
};

namespace {

using vorn::us_per_ms;
using vorn::us_per_second;

constinit std::atomic<int64_t> counter_frequency = 0;
constinit std::atomic<vorn_time_scope_callback> scope_callback = nullptr;
constinit vorn_time_scope process_scope;

void report(const vorn_time_scope& scope) {
    if (const auto callback = scope_callback.load()) callback(scope.tag, vorn_time_monotonic_us() - scope.start_us);
}

vorn_result start_clock() {
    counter_frequency = vorn::os::counter_frequency();
    process_scope.start_us = vorn_time_monotonic_us();
    return vorn::ok;
}

vorn_result stop_clock() {
    report(process_scope);
    return vorn::ok;
}

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::string, {.start = start_clock, .stop = stop_clock}};
constinit vorn::CountedStart package{steps};

}  // namespace

vorn_result vorn_time_initialize() { return package.initialize(); }
vorn_result vorn_time_shutdown() { return package.shutdown(); }

uint64_t vorn_time_now_us() { return vorn::os::wall_clock_us(); }
uint64_t vorn_time_now_ms() { return (vorn_time_now_us() + us_per_ms / 2) / us_per_ms; }
uint64_t vorn_time_now_s() { return (vorn_time_now_us() + us_per_second / 2) / us_per_second; }

uint64_t vorn_time_monotonic_us() {
    const int64_t frequency = counter_frequency.load(std::memory_order_relaxed);
    if (frequency <= 0) return vorn_time_now_us();

    // Whole seconds first: the counter times a million would overflow within hours.
    const uint64_t ticks = vorn::os::counter();
    const auto per_second = static_cast<uint64_t>(frequency);
    return ticks / per_second * us_per_second + ticks % per_second * us_per_second / per_second;
}

vorn_result vorn_time_now_text(const char* picture, char* buffer, uint64_t size) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!picture || !buffer || size == 0) return VORN_FAIL(invalid_argument);
    return vorn_time_format(vorn_time_now_us() / us_per_second * us_per_second, true, picture, buffer, size);
}

void vorn_time_scope_set_callback(vorn_time_scope_callback callback) { scope_callback = callback; }

void vorn_time_scope_begin(void* tag, vorn_time_scope** scope) {
    if (scope) *scope = scope_callback ? vorn::create<vorn_time_scope>(tag, vorn_time_monotonic_us()).take() : nullptr;
}

void vorn_time_scope_end(vorn_time_scope* scope) {
    if (scope) report(*scope);
    vorn::destroy(scope);
}
