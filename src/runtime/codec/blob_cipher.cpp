#include "runtime/codec/blob_cipher.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/codec/md5.h"
#include "runtime/codec/tea.h"
#include "runtime/core/metrics.h"
#include "runtime/core/random.h"
#include "settings.h"

VORN_SOURCE(encryption, "vorn_crypt4");

namespace {

constexpr uint64_t nonce_size = 4;

// Checks what both directions need, and zeroes the room.
vorn_result prepare(const void* key, uint64_t key_length, const void* data, void* out, const uint64_t* room,
                    uint64_t needed) {
    if (!key || key_length == 0 || !data || !out || !room) return VORN_FAIL(invalid_argument);
    if (*room < needed) return VORN_FAIL(buffer_too_small);
    std::memset(out, 0, *room);
    return vorn::ok;
}

void apply_key_stream(std::endian order, vorn::Bytes key, const void* nonce, const void* input, uint64_t n,
                      void* output) {
    using vorn::settings::cipher_salt;

    std::array<uint8_t, vorn::tea_key_size> padded_key{};
    std::copy_n(key.begin(), std::min(key.size(), padded_key.size()), padded_key.begin());
    const auto start = vorn::md5_of({cipher_salt, vorn::bytes_of(nonce, nonce_size), cipher_salt}).digest;
    vorn_tea_ofb(order, padded_key, std::span(start).first<vorn::tea_block_size>(), input, n, output);
    vorn::wipe(padded_key);
}

}  // namespace

vorn_result vorn::salted_tea_encrypt(std::endian order, const void* key, uint64_t key_length, const void* data,
                                     uint64_t n, void* out, uint64_t* out_size) {
    const Stopwatch stopwatch;
    uint64_t size = 0;
    VORN_TRY(vorn_crypt4_encrypted_size(n, &size));
    VORN_TRY(prepare(key, key_length, data, out, out_size, size));

    VORN_TRY(vorn_random_bytes(out, nonce_size));
    apply_key_stream(order, bytes_of(key, key_length), out, data, n, static_cast<uint8_t*>(out) + nonce_size);
    *out_size = size;
    VORN_LOG_METRICS(stopwatch, "dataencode encrypt", n, ok, "");
    return ok;
}

vorn_result vorn::salted_tea_decrypt(std::endian order, const void* key, uint64_t key_length, const void* data,
                                     uint64_t n, void* out, uint64_t* out_size) {
    const Stopwatch stopwatch;
    uint64_t size = 0;
    VORN_TRY(vorn_crypt4_decrypted_size(n, &size));
    VORN_TRY(prepare(key, key_length, data, out, out_size, size));

    apply_key_stream(order, bytes_of(key, key_length), data, static_cast<const uint8_t*>(data) + nonce_size, size, out);
    *out_size = size;
    VORN_LOG_METRICS(stopwatch, "dataencode decrypt", n, ok, "");
    return ok;
}

vorn_result vorn_crypt4_encrypted_size(uint64_t n, uint64_t* size) {
    if (!size || n > UINT64_MAX - nonce_size) return VORN_FAIL(invalid_argument);
    *size = n + nonce_size;
    return vorn::ok;
}

vorn_result vorn_crypt4_decrypted_size(uint64_t n, uint64_t* size) {
    if (!size || n < nonce_size) return VORN_FAIL(invalid_argument);
    *size = n - nonce_size;
    return vorn::ok;
}
