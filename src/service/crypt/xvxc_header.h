// The "XVXC" header of vx-crypt-2, vx-crypt-3 and vx-crypt-4: 36 ASCII bytes, numbers in hexadecimal.
//
//   0 "XVXC"   4 header size "0024"   8 version word   12 "0000"   16 wrapped key length   20 IV size "0010"
//   24 plain length (8 digits)   32 MAC size "0010"
//
// The version word holds the header version 01 in bits 0-7, the key version in bits 8-11 and the algorithm number in
// bits 12-15.
#pragma once

#include <cstdint>

#include "runtime/core/bytes.h"
#include "service/crypt/suite.h"

namespace vorn::crypt {

inline constexpr uint64_t xvxc_size = 36;
inline constexpr uint32_t xvxc_header_version = 1;
inline constexpr uint32_t xvxc_field_size = 16;  // of the IV and of the MAC

struct XvxcFields {
    uint32_t version_word;
    uint32_t wrapped_length;
    uint32_t iv_size;
    uint32_t plain_length;
    uint32_t mac_size;

    uint32_t header_version() const { return version_word & 0xFF; }
    uint32_t key_version() const { return version_word >> 8 & 0xF; }
    uint32_t algorithm() const { return version_word >> 12 & 0xF; }
};

constexpr uint32_t xvxc_version_word(uint32_t algorithm, uint32_t key_version) {
    return algorithm << 12 | key_version << 8 | xvxc_header_version;
}

void write_xvxc(char* header, uint32_t version_word, uint32_t wrapped_length, uint32_t plain_length);

// Puts the wrapped key length into a header that has been written.
void write_xvxc_wrapped_length(char* header, uint32_t wrapped_length);

// Reads the fields after checking the magic, the header size and that every field is hexadecimal. Their values are
// the caller's to judge. `who` begins the debug texts.
Status read_xvxc(const char* who, Bytes blob, XvxcFields* fields);

}  // namespace vorn::crypt
