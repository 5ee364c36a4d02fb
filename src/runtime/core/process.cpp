/*
 * Reads environment variables for callers who have started the package, and counts the users of
 * stack traces, which need no such start.
 */
#include "runtime/core/process.h"

#include "runtime/core/atomic.h"
#include "runtime/core/memory.h"
#include "runtime/core/thread.h"
#include "runtime/os.h"
#include "runtime/text/string.h"

VORN_SOURCE(process, "win/vorn_process");

namespace {

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::threads, vorn::steps::string};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_process_init")};

constinit std::atomic<uint32_t> stacktrace_users = 0;

}  // namespace

vorn_result vorn_process_initialize() { return package.initialize(); }
vorn_result vorn_process_shutdown() { return package.shutdown(); }

vorn_result vorn_process_getenv(const char* name, char* buffer, uint64_t size) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (vorn_string_is_empty(name) || !buffer || size == 0) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(vorn::os::environment_get(name, {buffer, size}));
}

vorn_result vorn_stacktrace_initialize() {
    // The increment answers the old count, so symbols load only on a rise from 0.
    if (stacktrace_users++ == 0) vorn::os::load_symbols();
    return vorn::ok;
}

vorn_result vorn_stacktrace_shutdown() {
    // A failed exchange reloads `users`, so a surplus shutdown ends at 0 instead of wrapping, and
    // still answers ok.
    uint32_t users = stacktrace_users;
    while (users != 0 && !stacktrace_users.compare_exchange_weak(users, users - 1)) continue;
    return vorn::ok;
}
