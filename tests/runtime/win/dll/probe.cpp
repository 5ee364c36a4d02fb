/*
 * Counts, inside the DLL, how often the runtime frees the keyed value that a thread left behind.
 * The key is shared by all threads, so probe_start must have made it first.
 */
#define PROBE_BUILD
#include "probe.h"

#include <atomic>

#include "runtime/core/thread.h"

namespace {

std::atomic<int> freed{0};
uint32_t key = 0;

void count_freed(void*) { ++freed; }

void leave_value(void*) { probe_leave_value(); }

}  // namespace

uint32_t probe_start() {
    const vorn_result started = vorn_thread_initialize();
    return started != 0 ? started : vorn_tls_key_create(&key);
}

uint32_t probe_stop() { return vorn_thread_shutdown(); }

// The address is merely a value that is not null, as count_freed ignores it.
uint32_t probe_leave_value() { return vorn_tls_set(nullptr, key, &freed, count_freed); }

uint32_t probe_leave_value_on_own_thread() {
    vorn_thread_record* thread = nullptr;
    const vorn_result started = vorn_thread_create(leave_value, 0, nullptr, &thread);
    return started != 0 ? started : vorn_thread_join(thread, 0xFFFFFFFF);
}

int probe_values_freed() { return freed; }
