// Diffie-Hellman keys in the groups of dh_groups.h, their packets, and the wrap of a short key for a peer's public key:
// the sender makes a key of its own in the peer's group and sends its public half with the key XOR a hash of the
// shared secret.
//
// Packets begin with a header of 4 bytes: the version 148 as 16 bits little-endian, the section 1 and a subsection (0 a
// key, 3 a wrapped key). A key packet holds the type (1 public, 0 private), the group size / 8, then y and, in a
// private packet, x, each as a 32-bit little-endian length and the unsigned big-endian number. A wrapped key holds the
// hash's identifier, the length and bytes of the sender's public packet, and the length and bytes of the masked key.
//
// The functions answer the crypto library's statuses: CRYPT_OK, CRYPT_INVALID_KEYSIZE, CRYPT_BUFFER_OVERFLOW,
// CRYPT_INVALID_PACKET, CRYPT_ERROR_READPRNG, CRYPT_INVALID_HASH, CRYPT_PK_TYPE_MISMATCH, CRYPT_PK_NOT_PRIVATE, and
// CRYPT_MEM or CRYPT_ERROR for a failure of the arithmetic.
#pragma once

#include <tomcrypt.h>
#include <tommath.h>

#include <cstdint>

#include "service/crypt/dh_groups.h"

inline constexpr int32_t vorn_dh_private = 0;
inline constexpr int32_t vorn_dh_public = 1;

// A zeroed record is empty. What make and import fill is cleared with vorn_dh_free.
struct vorn_dh_key {
    int32_t group;
    int32_t type;
    mp_int x;  // empty in a public key
    mp_int y;
};

// The numbers of the groups, read once while the cipher package starts.
int vorn_dh_groups_load();
void vorn_dh_groups_unload();

// The size of the key's group; 0x7FFFFFFF for a key outside the table.
int32_t vorn_dh_group_size(const vorn_dh_key* key);

// A private key in the first group of at least `size` bytes (of at most 96), with a random exponent of the group's
// size.
int vorn_dh_make_key(prng_state* prng, int prng_index, uint32_t size, vorn_dh_key* key);

// `*length` is the room on entry and the bytes written on return. A private packet needs a private key.
int vorn_dh_export(uint8_t* output, uint32_t* length, int32_t type, const vorn_dh_key* key);

// Bytes behind the packet, such as the padding of a key text, are not read.
int vorn_dh_import(const uint8_t* packet, uint32_t length, vorn_dh_key* key);

// y_public ^ x_private mod p, unsigned big-endian.
int vorn_dh_shared_secret(const vorn_dh_key* private_key, const vorn_dh_key* public_key, uint8_t* output,
                          uint32_t* length);

// The key may be as long as the hash's digest.
int vorn_dh_wrap_key(const uint8_t* key, uint32_t key_length, uint8_t* output, uint32_t* length, prng_state* prng,
                     int prng_index, int hash_index, const vorn_dh_key* peer);
int vorn_dh_unwrap_key(const uint8_t* packet, uint32_t length, uint8_t* output, uint32_t* output_length,
                       const vorn_dh_key* own);

// Wipes and empties the record. Accepts an empty one.
void vorn_dh_free(vorn_dh_key* key);

namespace vorn::crypt {

// A key record that is freed at the end of the scope.
struct DhKey {
    vorn_dh_key key{};

    DhKey() = default;
    DhKey(const DhKey&) = delete;
    DhKey& operator=(const DhKey&) = delete;
    ~DhKey() { vorn_dh_free(&key); }
};

}  // namespace vorn::crypt
