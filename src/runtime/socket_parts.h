// What the two socket layers share: addresses kept as the system's bytes, and the deadline of a wait.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "runtime/os.h"

namespace vorn::os::socket_parts {

template <class Native>
Native read_as(const Address& address) {
    Native native{};
    std::memcpy(&native, address.native, sizeof native);
    return native;
}

inline Address make_address(const void* native, size_t size) {
    Address address{.native = {}, .size = static_cast<uint32_t>(std::min(size, sizeof Address::native))};
    std::memcpy(address.native, native, address.size);
    return address;
}

class Deadline {
public:
    explicit Deadline(uint32_t timeout_ms) : end_(counter() + timeout_ms * ticks_per_ms()) {}

    // Both rounded up, so that a wait never ends early.
    uint64_t remaining_us() const { return (remaining_ticks() * 1000 + ticks_per_ms() - 1) / ticks_per_ms(); }
    int remaining_ms() const {
        return static_cast<int>(std::min<uint64_t>((remaining_ticks() + ticks_per_ms() - 1) / ticks_per_ms(), INT_MAX));
    }

private:
    static uint64_t ticks_per_ms() { return static_cast<uint64_t>(counter_frequency()) / 1000; }
    uint64_t remaining_ticks() const { return end_ - std::min(end_, counter()); }

    uint64_t end_;
};

}  // namespace vorn::os::socket_parts
