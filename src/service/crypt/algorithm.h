// The table of the numbered algorithms, and what their operations share.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/core/bytes.h"
#include "runtime/core/guards.h"
#include "service/crypt/suite.h"

// The working record of one call of the dispatcher.
struct vorn_crypt_context {
    const char* algorithm;
    uint32_t key_version;
    std::array<uint8_t, 216> session_key;
    uint64_t session_key_length;
};

namespace vorn::crypt {

inline constexpr uint32_t private_key = 0;
inline constexpr uint32_t public_key = 1;

// The bytes of an imported key text. Wiped at the end of the scope.
struct KeyBytes {
    std::array<uint8_t, 216> bytes{};
    uint64_t length = 0;

    KeyBytes() = default;
    KeyBytes(const KeyBytes&) = delete;
    KeyBytes& operator=(const KeyBytes&) = delete;
    ~KeyBytes() { wipe(bytes); }
};

// An encrypt or a decrypt. The output, allocated here with one byte more than its length, becomes the caller's.
using Cipher = Status(const char* key, uint64_t key_length, Bytes input, uint8_t** output, uint64_t* output_length,
                      uint32_t version, vorn_crypt_context* context);
// Works with the session key that an earlier call left in the context.
using Chained = Status(Bytes input, uint8_t** output, uint64_t* output_length, vorn_crypt_context* context);
// Writes the texts into buffers of the dispatcher's sizes, which are zeroed.
using KeyPair = Status(char* public_text, char* private_text, uint32_t version);
// Reads a key text of the kind and, for a key of a group, checks that its packet imports.
using ImportKey = Status(uint32_t kind, const char* text, uint64_t length, KeyBytes* key, uint32_t version);

}  // namespace vorn::crypt

struct vx_crypt_descriptor {
    const char* name;
    uint32_t kind;    // always 1
    uint32_t number;  // as a blob header names it
    vorn::crypt::Cipher* encrypt;
    vorn::crypt::Cipher* decrypt;
    // Only vx-crypt-4 has these two, and the dispatcher calls neither: further data under vx-crypt-2 with key version
    // 0 and the session key of the context's last vx-crypt-4 blob, and a blob of any algorithm under that key.
    vorn::crypt::Chained* chained_encrypt;
    vorn::crypt::Chained* decrypt_by_header;
    vorn::crypt::KeyPair* generate_key_pair;
    vorn::crypt::ImportKey* import_key;
};
static_assert(sizeof(vx_crypt_descriptor) == 64);

extern const vx_crypt_descriptor vx_crypt1;
extern const vx_crypt_descriptor vx_crypt2;
extern const vx_crypt_descriptor vx_crypt3;
extern const vx_crypt_descriptor vx_crypt4;

// A new vx-crypt-2 key text of the key version, of 50 characters and a NUL, with these 4 opaque bytes.
vorn::crypt::Status vx_crypt2_genkey(char* text, const char* opaque, uint32_t key_version);

// The row of an algorithm number; NULL for another number.
const vx_crypt_descriptor* vx_crypt_find(uint32_t number);

// The algorithm number and key version of a blob's XVXC header: 22 unless it has the magic, the header size 36 and the
// header version 1.
vorn::crypt::Status vx_crypt_header_parse(vorn::Bytes blob, uint32_t* number, uint32_t* key_version);

namespace vorn::crypt {

// A block of `size` + 1 bytes for an algorithm's output: 22 for a size of 0, 12 when memory runs out.
Status allocate_output(uint64_t size, Block<uint8_t>* output);

// The output for a blob of `plain` and `overhead` bytes: 22 for plain data over the largest.
Status allocate_blob(Bytes plain, uint64_t overhead, Block<uint8_t>* output);

// Gives the caller an algorithm's output.
inline Status hand_out(Block<uint8_t>& block, uint64_t length, uint8_t** output, uint64_t* output_length) {
    *output_length = length;
    *output = block.take();
    return Status::ok;
}

inline void note_call(vorn_crypt_context* context, const char* algorithm, uint32_t key_version) {
    context->algorithm = algorithm;
    context->key_version = key_version;
}

// Compares without stopping at the first difference.
bool same_bytes(Bytes one, Bytes other);

}  // namespace vorn::crypt
