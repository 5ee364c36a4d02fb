// The clocks as the runtime sees them, for tests that would otherwise have to wait.
#pragma once

#include <chrono>
#include <cstdint>

namespace support {

// For its lifetime the wall clock stands still, and both clocks move when told to.
class Clock {
public:
    explicit Clock(std::chrono::sys_time<std::chrono::microseconds> now, std::chrono::seconds utc_offset = {});
    ~Clock();

    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    void advance(std::chrono::microseconds time);
};

}  // namespace support
