// The frame of a fuzz target:
//
//   FUZZ_TARGET(input, vorn::steps::stream) {
//       FUZZ_CHECK(read_one_way(input) == read_another_way(input));
//   }
//
// The packages run for all inputs. An input that leaves a byte allocated is a finding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "runtime/core/memory.h"

// The loop makes the check one statement, so it can stand behind an `if` without braces, and the
// `break` leaves only this loop, never one around the check. The condition is evaluated exactly
// once in every build, so it may hold the call under test.
#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (condition) break;                                                          \
        std::fprintf(stderr, "%s:%d: not true: %s\n", __FILE__, __LINE__, #condition); \
        std::abort();                                                                  \
    } while (false)

// The static result starts the packages on the first input only, and before the bytes are counted,
// so what starting them allocates is not taken for a leak. The target's body becomes a function of
// its own: a `return` in it still leads to the count behind it.
#define FUZZ_TARGET(input, ...)                                               \
    static void fuzz_one(std::string_view input);                             \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        static constexpr vorn::Step packages[] = {__VA_ARGS__};               \
        static const vorn_result started = vorn::start_steps(packages);       \
        FUZZ_CHECK(started == vorn::ok);                                      \
        const uint64_t bytes_before = vorn_memory_stats_current_bytes();      \
        fuzz_one({reinterpret_cast<const char*>(data), size});                \
        FUZZ_CHECK(vorn_memory_stats_current_bytes() == bytes_before);        \
        return 0;                                                             \
    }                                                                         \
    static void fuzz_one(std::string_view input)
