// The allocator under every test: it counts live blocks, and can refuse.
#pragma once

#include <cstdint>

#include "mervo/runtime.h"

namespace support::allocator {

const vorn_memory_provider& provider();

int64_t live_blocks();

// Allocations and resizes that were asked for, and the size of the latest.
uint64_t requests();
uint64_t last_request_size();

// For its lifetime, refuses the n-th request from now (1 is the next), and with `from_then_on` every later one too.
class Refusal {
public:
    enum Extent { once, from_then_on };

    explicit Refusal(uint64_t nth = 1, Extent extent = from_then_on);
    ~Refusal();

    Refusal(const Refusal&) = delete;
    Refusal& operator=(const Refusal&) = delete;

    bool happened() const;

private:
    uint64_t first_;
};

}  // namespace support::allocator
