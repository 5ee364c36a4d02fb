// Data for the tests of the codecs.
#pragma once

#include <random>
#include <string>

#include "support/fixture.h"
#include "support/output.h"

namespace samples {

// Blanks are skipped.
inline std::string from_hex(std::string digits) {
    std::erase(digits, ' ');
    std::string bytes;
    for (size_t at = 0; at < digits.size(); at += 2) {
        bytes += static_cast<char>(std::stoi(digits.substr(at, 2), nullptr, 16));
    }
    return bytes;
}

// The same bytes in every run, drawn from the first `variety` values: 256 cannot be compressed.
inline std::string noise(size_t size, unsigned variety = 256) {
    std::mt19937 random;
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() % variety);
    return bytes;
}

inline support::Output gives(std::string bytes) { return {.bytes = std::move(bytes)}; }
inline support::Output fails(vorn_result code) { return {.result = code}; }

// Whichever allocation is refused, the operation gives `expected`, or nothing and some package's "out of memory".
inline void expect_whole_or_out_of_memory(const std::string& expected,
                                          const std::function<support::Output()>& operation) {
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        const support::Output output = operation();
        const bool gave_up = refusal.happened() && output.result != 0;
        EXPECT_EQ(output, gave_up ? fails(0x90000002 | (output.result & 0x00FF0000)) : gives(expected));
    });
}

}  // namespace samples
