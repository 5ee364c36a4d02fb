// vx-crypt-1: AES-128 in EAX mode under a fresh session key, which travels wrapped for the receiver's key in the
// group "DH-56".
//
//   0 "XVXE"   4 plain length n (8 digits)   12 wrapped key (room for 138 bytes)   150 its length (2 digits)
//   152 nonce (16)   168 cipher text (n)   168 + n tag (16)
#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/codec/hex.h"
#include "service/crypt/key_text.h"
#include "service/crypt/random_generator.h"

VORN_SOURCE(encryption, "vx_crypt1");

namespace {

using vorn::Bytes;
using vorn::crypt::Status;

constexpr char magic[] = "XVXE";
constexpr char digits[] = "0123456789abcdef";
constexpr uint32_t session_key_size = 16;
constexpr uint32_t nonce_size = 16;
constexpr uint32_t tag_size = 16;
constexpr uint64_t wrapped_at = 12;
constexpr uint32_t wrapped_room = 138;
constexpr uint64_t wrapped_length_at = wrapped_at + wrapped_room;
constexpr uint64_t nonce_at = wrapped_length_at + 2;
constexpr uint64_t data_at = nonce_at + nonce_size;
constexpr uint64_t overhead = data_at + tag_size;

constexpr vorn::crypt::KeyTextSizes sizes{
    .group_size = 1, .public_exact = 108, .public_padded = 108, .private_exact = 208, .private_padded = 208};
constexpr char who[] = "vx_crypt1";

// EAX wants a header pointer even when there is no header.
constexpr unsigned char no_header = 0;

Status crypt1_import(uint32_t kind, const char* text, uint64_t length, vorn::crypt::KeyBytes* key, uint32_t) {
    vorn::crypt::DhKey dh;
    return vorn::crypt::import_group_key(who, sizes, kind, text, length, key, &dh);
}

// The key of `kind` in a key text, imported into `dh`. The bytes of the text are not kept.
Status import_dh(uint32_t kind, const char* text, uint64_t length, vorn::crypt::DhKey* dh) {
    vorn::crypt::KeyBytes bytes;
    return vorn::crypt::import_group_key(who, sizes, kind, text, length, &bytes, dh);
}

Status crypt1_encrypt(const char* key, uint64_t key_length, Bytes plain, uint8_t** output, uint64_t* output_length,
                      uint32_t, vorn_crypt_context* context) {
    vorn::crypt::note_call(context, vx_crypt1.name, 0);
    vorn::crypt::DhKey peer;
    if (const Status status = import_dh(vorn::crypt::public_key, key, key_length, &peer); status != Status::ok)
        return status;
    vorn::Block<uint8_t> blob;
    if (const Status status = vorn::crypt::allocate_blob(plain, overhead, &blob); status != Status::ok) return status;
    uint8_t* out = blob.get();
    std::memset(out, 0, overhead);
    std::copy_n(magic, 4, out);
    vorn::write_hex(std::span(reinterpret_cast<char*>(out) + 4, 8), plain.size(), digits);

    std::array<uint8_t, session_key_size> session_key;
    const vorn::Finally wipe_key([&] { vorn::wipe(session_key); });
    if (!vorn::crypt::random_fill(session_key.data(), session_key.size())) {
        return VX_REFUSE(invalid, "bad random number generation");
    }
    uint32_t wrapped = wrapped_room;
    const int result = vorn_dh_wrap_key(session_key.data(), session_key_size, out + wrapped_at, &wrapped,
                                        vx_prng_state(), vx_prng_index(), vorn::crypt::md5_index(), &peer.key);
    if (result != CRYPT_OK) return VX_REFUSE(invalid, "encrypt key failed - %s", error_to_string(result));
    if (wrapped > wrapped_room) return VX_REFUSE(invalid, "encrypt key failed - too big");
    vorn::write_hex(std::span(reinterpret_cast<char*>(out) + wrapped_length_at, 2), wrapped, digits);
    if (!vorn::crypt::random_fill(out + nonce_at, nonce_size))
        return VX_REFUSE(invalid, "bad random number generation");

    unsigned long tag_length = tag_size;
    const int sealed = eax_encrypt_authenticate_memory(vorn::crypt::aes_index(), session_key.data(), session_key_size,
                                                       out + nonce_at, nonce_size, &no_header, 0, plain.data(),
                                                       static_cast<unsigned long>(plain.size()), out + data_at,
                                                       out + data_at + plain.size(), &tag_length);
    if (sealed != CRYPT_OK || tag_length != tag_size) {
        return VX_REFUSE(integrity, "eax encrypt failed - %s", error_to_string(sealed));
    }
    return vorn::crypt::hand_out(blob, plain.size() + overhead, output, output_length);
}

Status crypt1_decrypt(const char* key, uint64_t key_length, Bytes blob, uint8_t** output, uint64_t* output_length,
                      uint32_t, vorn_crypt_context* context) {
    vorn::crypt::note_call(context, vx_crypt1.name, 0);
    vorn::crypt::DhKey own;
    if (const Status status = import_dh(vorn::crypt::private_key, key, key_length, &own); status != Status::ok)
        return status;
    const auto* in = blob.data();
    if (blob.size() < data_at || std::memcmp(in, magic, 4) != 0) return VX_REFUSE(invalid, "bad header");
    const auto n = vorn::read_hex<8>(reinterpret_cast<const char*>(in) + 4);
    if (!n) return VX_REFUSE(invalid, "bad hex data size");
    if (blob.size() < *n + overhead) {
        return VX_REFUSE(invalid, "blob of %llu bytes < size %llu", static_cast<unsigned long long>(blob.size()),
                         static_cast<unsigned long long>(*n + overhead));
    }
    const auto wrapped = vorn::read_hex<2>(reinterpret_cast<const char*>(in) + wrapped_length_at);
    if (!wrapped || *wrapped > wrapped_room) return VX_REFUSE(invalid, "bad wrapped key size");

    std::array<uint8_t, session_key_size> session_key;
    const vorn::Finally wipe_key([&] { vorn::wipe(session_key); });
    uint32_t session_length = session_key_size;
    const int result = vorn_dh_unwrap_key(in + wrapped_at, *wrapped, session_key.data(), &session_length, &own.key);
    if (result != CRYPT_OK || session_length != session_key_size) {
        return VX_REFUSE(invalid, "dh decrypt key -%s failed", error_to_string(result));
    }

    vorn::Block<uint8_t> plain;
    if (const Status status = vorn::crypt::allocate_output(*n, &plain); status != Status::ok) return status;
    int verified = 0;
    const int opened = eax_decrypt_verify_memory(
        vorn::crypt::aes_index(), session_key.data(), session_key_size, in + nonce_at, nonce_size, &no_header, 0,
        in + data_at, *n, plain.get(), const_cast<uint8_t*>(in + data_at + *n), tag_size, &verified);
    if (opened != CRYPT_OK || verified != 1) return VX_REFUSE(integrity, "eax decrypt failed");
    plain.get()[*n] = 0;
    return vorn::crypt::hand_out(plain, *n, output, output_length);
}

Status crypt1_key_pair(char* public_text, char* private_text, uint32_t) {
    return vorn::crypt::make_key_texts(sizes, public_text, private_text);
}

}  // namespace

constinit const vx_crypt_descriptor vx_crypt1{
    .name = "vx-crypt-1",
    .kind = 1,
    .number = 1,
    .encrypt = crypt1_encrypt,
    .decrypt = crypt1_decrypt,
    .generate_key_pair = crypt1_key_pair,
    .import_key = crypt1_import,
};
