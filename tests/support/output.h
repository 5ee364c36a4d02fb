// What an operation answers that hands out a block and its size.
#pragma once

#include <ostream>
#include <string>

#include "runtime/core/guards.h"

namespace support {

struct Output {
    vorn_result result = 0;
    std::string bytes;

    bool operator==(const Output&) const = default;

    friend std::ostream& operator<<(std::ostream& stream, const Output& output) {
        return stream << "0x" << std::hex << output.result << std::dec << " and " << output.bytes.size() << " bytes \""
                      << output.bytes.substr(0, 100) << '"';
    }
};

// Calls `operation(&block, &size)` and frees the block. Bytes that come with a failure are kept, so that they show.
template <class Operation>
Output output_of(Operation operation) {
    vorn::Block<void> block;
    uint64_t size = 0;
    const vorn_result result = operation(block.out(), &size);
    return {result, block ? std::string(static_cast<const char*>(block.get()), size) : ""};
}

}  // namespace support
