// The cipher suite: one entry for the algorithms "vx-crypt-1" to "vx-crypt-4" and "vx-crypt-tea", named by text (case
// matters), and their key pairs.
//
// Keys are texts of hexadecimal digits, except vx-crypt-tea's raw bytes (of which the first 16 count) and a key of
// vx-crypt-2 version 0 (32 digits for 16 raw bytes). vx-crypt-1 and vx-crypt-3 take the peer's public key to encrypt
// and their own private key to decrypt, vx-crypt-4 the same in one of its key versions 1 to 4 (0 is 1), vx-crypt-2 one
// shared key text in its key version 0 to 2.
//
// Results: 0x900E0007 while the package is not running; 0x900E0001 for a missing argument, an empty input, a refused
// key, header or size; 0x900E0004 when a blob's check value does not match; 0x900E0002 when memory runs out; 0x900E00C0
// for another name; 0x900E0361 and 0x900E003D for the rest. On failure the out-parameters are left as they were.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

vorn_result vorn_crypt_initialize();
vorn_result vorn_crypt_shutdown();

namespace vorn::steps {
inline constexpr Step crypt{vorn_crypt_initialize, vorn_crypt_shutdown};
}

// The output is a new block that the caller frees with vorn_memory_free; one NUL byte follows it. A NULL name gives a
// copy of the input.
vorn_result vorn_crypt_encrypt(const char* name, uint32_t version, const void* key, uint64_t key_length,
                               const void* input, uint64_t input_length, void** output, uint64_t* output_length);
vorn_result vorn_crypt_decrypt(const char* name, uint32_t version, const void* key, uint64_t key_length,
                               const void* input, uint64_t input_length, void** output, uint64_t* output_length);

// A new pair of key texts ended by a NUL, which the caller frees with vorn_memory_free. vx-crypt-2 makes one shared
// key text, which it hands out as the public one; its private text is empty. vx-crypt-tea has no key pairs.
vorn_result vorn_crypt_generate_keypair(const char* name, uint32_t version, char** public_key, char** private_key);

// 0 when the text is a public key of the algorithm and key version, such as a peer announces, with hex digits in its
// filler too; 0x900E0001 when not.
vorn_result vorn_crypt_check_public_key(const char* name, uint32_t version, const char* key, uint64_t key_length);
