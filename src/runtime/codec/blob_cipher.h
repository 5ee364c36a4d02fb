// The cipher of encoded blobs: a random nonce of 4 bytes, then the data under TEA-OFB with the start value
// MD5(salt, nonce, salt). The salt is a build setting. The key is cut, or filled with zeros, to 16 bytes.
//
// Nothing here detects a wrong key or changed bytes. Despite its name this is not the service's vx-crypt-4.
#pragma once

#include <bit>
#include <cstdint>

#include "runtime/core/result.h"

namespace vorn {

// The construction for either order of TEA's words. `*out_size` is the room on entry and the size on return. The whole
// room is zeroed first, so it must not overlap the data. Encrypting needs the Random package.
vorn_result salted_tea_encrypt(std::endian order, const void* key, uint64_t key_length, const void* data, uint64_t n,
                               void* out, uint64_t* out_size);
vorn_result salted_tea_decrypt(std::endian order, const void* key, uint64_t key_length, const void* data, uint64_t n,
                               void* out, uint64_t* out_size);

}  // namespace vorn

// Stored blobs have little-endian words.
inline vorn_result vorn_crypt4_encrypt(const void* key, uint64_t key_length, const void* data, uint64_t n, void* out,
                                       uint64_t* out_size) {
    return vorn::salted_tea_encrypt(std::endian::little, key, key_length, data, n, out, out_size);
}

inline vorn_result vorn_crypt4_decrypt(const void* key, uint64_t key_length, const void* data, uint64_t n, void* out,
                                       uint64_t* out_size) {
    return vorn::salted_tea_decrypt(std::endian::little, key, key_length, data, n, out, out_size);
}

// The sizes with and without the nonce. Fewer bytes than a nonce has are an invalid argument.
vorn_result vorn_crypt4_encrypted_size(uint64_t n, uint64_t* size);
vorn_result vorn_crypt4_decrypted_size(uint64_t n, uint64_t* size);
