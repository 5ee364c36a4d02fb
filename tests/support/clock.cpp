// The linker sends the runtime's calls of the three clock functions here (see ../CMakeLists.txt).
#include "support/clock.h"

#include <atomic>

#include "runtime/os.h"

namespace {

std::atomic<bool> held{false};
std::atomic<uint64_t> wall_us{0};
std::atomic<int32_t> offset_seconds{0};
std::atomic<uint64_t> skipped_ticks{0};

}  // namespace

extern "C" {
uint64_t __real__ZN4vorn2os13wall_clock_usEv();
int32_t __real__ZN4vorn2os18utc_offset_secondsEv();
uint64_t __real__ZN4vorn2os7counterEv();

uint64_t __wrap__ZN4vorn2os13wall_clock_usEv() { return held ? wall_us.load() : __real__ZN4vorn2os13wall_clock_usEv(); }

int32_t __wrap__ZN4vorn2os18utc_offset_secondsEv() {
    return held ? offset_seconds.load() : __real__ZN4vorn2os18utc_offset_secondsEv();
}

uint64_t __wrap__ZN4vorn2os7counterEv() { return __real__ZN4vorn2os7counterEv() + skipped_ticks; }
}

namespace support {

Clock::Clock(std::chrono::sys_time<std::chrono::microseconds> now, std::chrono::seconds utc_offset) {
    wall_us = now.time_since_epoch().count();
    offset_seconds = static_cast<int32_t>(utc_offset.count());
    held = true;
}

// The skipped ticks stay: the counter never goes back.
Clock::~Clock() { held = false; }

void Clock::advance(std::chrono::microseconds time) {
    wall_us += time.count();
    skipped_ticks += time.count() * (vorn::os::counter_frequency() / 1'000'000);
}

}  // namespace support
