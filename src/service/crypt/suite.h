// What the algorithms of the cipher suite share: their statuses, the crypto library's registrations and random bytes.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

namespace vorn::crypt {

// What an algorithm answers. The dispatcher turns it into a result code.
enum class Status : uint32_t {
    ok = 0,
    integrity = 5,  // a check value did not match, or a registration failed
    no_memory = 12,
    invalid = 22,  // a refused argument, key, header or size
    out_of_range = 34,
};

// Plain data longer than this is not enciphered.
inline constexpr uint64_t largest_plain = 26214400;

// The indexes in the crypto library's registries, valid while the package runs.
int md5_index();
int aes_index();

// The registrations and the groups: the package's own step. The start answers 0 or start_failed.
vorn_result start_suite();
vorn_result stop_suite();

}  // namespace vorn::crypt

// An algorithm's refusal: its text goes to the debug log of the package, and the status is answered.
#define VX_REFUSE(status, ...) (VORN_LOG(debug, __VA_ARGS__), vorn::crypt::Status::status)
