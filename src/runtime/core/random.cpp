/*
 * Fills buffers from the system's random source, which needs the package running, and steps a
 * small generator, which does not.
 */
#include "runtime/core/random.h"

#include <atomic>

#include "runtime/io/file.h"
#include "runtime/os.h"

VORN_SOURCE(random, "win/vorn_random");

namespace {

// The package works without the file system, but must not give back a start that it never got.
constinit bool file_system_started = false;

// Runs under the lock of `package`, as leave_file_system does, so the flag needs no atomic. The
// failure is swallowed here because any result but 0 would fail the whole start.
vorn_result try_file_system() {
    file_system_started = vorn_fs_initialize() == vorn::ok;
    return vorn::ok;
}

vorn_result leave_file_system() { return file_system_started ? vorn_fs_shutdown() : vorn::ok; }

constexpr vorn::Step steps[] = {{.start = try_file_system, .stop = leave_file_system}};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_random_common")};

constinit std::atomic<uint32_t> process_state = 1;

}  // namespace

vorn_result vorn_random_initialize() { return package.initialize(); }
vorn_result vorn_random_shutdown() { return package.shutdown(); }

vorn_result vorn_random_bytes(void* buffer, uint64_t n) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!buffer || n == 0) return VORN_FAIL(invalid_argument);
    return vorn::os::random_bytes({static_cast<std::byte*>(buffer), n}) ? vorn::ok : VORN_FAIL(unknown_error);
}

uint32_t vorn_random_next(uint32_t* state) {
    // Stored identifiers depend on these constants.
    const uint32_t next = (state ? *state : process_state.load(std::memory_order_relaxed)) * 214013 + 2531011;
    if (state) {
        *state = next;
    } else {
        process_state.store(next, std::memory_order_relaxed);
    }
    // The low 16 bits of the state are left out of the answer. From state 1 the next state is
    // 2745024, which gives 41.
    return (next >> 16) & 0x7FFF;
}
