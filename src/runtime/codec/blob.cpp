#include "runtime/codec/blob.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "runtime/codec/blob_cipher.h"
#include "runtime/codec/blob_seal.h"
#include "runtime/codec/compression.h"
#include "runtime/codec/md5.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/core/random.h"
#include "runtime/core/time.h"
#include "settings.h"

VORN_SOURCE(data_encode, "vorn_dataencode");

namespace {

namespace flag = vorn::blob_flag;
using vorn::settings::blob_integrity_key;

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::md5, vorn::steps::random, vorn::steps::compression,
                                vorn::steps::time};
constinit vorn::CountedStart package{steps, vorn_source.name};

using Magic = std::array<uint8_t, 3>;
using Check = std::array<uint8_t, 4>;

constexpr Magic blob_magic = {'X', 'V', '1'};

struct Header {
    Magic magic;
    uint8_t flags;
    Check payload_check;
    Check plain_check;
};
static_assert(sizeof(Header) == 12);

// What one stage of encoding or decoding has made.
struct Buffer {
    vorn::Block<void> block;
    uint64_t size = 0;

    vorn::Bytes bytes() const { return vorn::bytes_of(block.get(), size); }
};

vorn_md5_context open_digest_of(vorn::Bytes bytes) {
    vorn_md5_context context;
    vorn_md5_init(&context);
    vorn_md5_update(&context, bytes.data(), bytes.size());
    return context;
}

Check complete_check(vorn_md5_context context) {
    vorn_md5_update(&context, blob_integrity_key.data(), blob_integrity_key.size());
    vorn_md5_final(&context);
    Check check;
    std::copy_n(context.digest.begin(), check.size(), check.begin());
    return check;
}

Check check_of(vorn::Bytes bytes) { return complete_check(open_digest_of(bytes)); }

// Room for `size` bytes and, behind them, a NUL: readers take decoded data for a text, whatever flags its sender chose.
vorn_result allocate_terminated(Buffer& buffer, uint64_t size) {
    auto block = vorn::allocate<char>(size + 1);
    if (!block) return VORN_FAIL(out_of_memory);
    block.get()[size] = '\0';
    buffer = {vorn::Block<void>(block.take()), size};
    return vorn::ok;
}

// Undoes what the flags say was done to the payload.
vorn_result unwrap(vorn::Bytes payload, uint8_t flags, const void* key, uint64_t key_length, Buffer& plain) {
    Buffer deciphered;
    if (flags & flag::enciphered) {
        uint64_t size = 0;
        VORN_TRY(vorn_crypt4_decrypted_size(payload.size(), &size));
        VORN_TRY(allocate_terminated(deciphered, size));
        VORN_TRY(vorn_crypt4_decrypt(key, key_length, payload.data(), payload.size(), deciphered.block.get(), &size));
        payload = deciphered.bytes();
    }

    if (flags & flag::compressed) {
        VORN_TRY(vorn_compression_decompress(vorn::vx_zip_method, payload.data(), payload.size(), plain.block.out(),
                                             &plain.size));
    } else if (flags & flag::enciphered) {
        plain = std::move(deciphered);
    } else {
        VORN_TRY(allocate_terminated(plain, payload.size()));
        std::memcpy(plain.block.get(), payload.data(), payload.size());
    }
    return vorn::ok;
}

}  // namespace

vorn_result vorn_dataencode_initialize() { return package.initialize(); }
vorn_result vorn_dataencode_shutdown() { return package.shutdown(); }

vorn_result vorn::seal_blob(Bytes content, vorn_md5_context plain_digest, void** blob, uint64_t* blob_size,
                            uint8_t flags, const void* key, uint64_t key_length) {
    uint64_t payload_size = content.size();
    if (flags & flag::enciphered) VORN_TRY(vorn_crypt4_encrypted_size(content.size(), &payload_size));
    auto header = create_with_tail<Header>(payload_size, blob_magic, flags, Check{}, complete_check(plain_digest));
    if (!header) return VORN_FAIL(out_of_memory);

    char* payload = tail(header.get());
    if (flags & flag::enciphered) {
        VORN_TRY(vorn_crypt4_encrypt(key, key_length, content.data(), content.size(), payload, &payload_size));
    } else {
        std::memcpy(payload, content.data(), content.size());
    }
    header->payload_check = check_of(bytes_of(payload, payload_size));

    *blob = header.take();
    *blob_size = sizeof(Header) + payload_size;
    return ok;
}

vorn_result vorn_dataencode_encode(const void* data, uint64_t size, void** blob, uint64_t* blob_size, uint8_t flags,
                                   const void* key, uint64_t key_length) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!data || size == 0 || !blob || !blob_size) return VORN_FAIL(invalid_argument);

    const vorn::Bytes plain = vorn::bytes_of(data, size);
    Buffer compressed;
    if (flags & flag::compressed) {
        VORN_TRY(vorn_compression_compress(vorn::vx_zip_method, data, size, compressed.block.out(), &compressed.size));
    }
    const vorn::Bytes content = compressed.block ? compressed.bytes() : plain;
    return vorn::seal_blob(content, open_digest_of(plain), blob, blob_size, flags, key, key_length);
}

vorn_result vorn_dataencode_decode(const void* blob, uint64_t size, void** data, uint64_t* data_size, const void* key,
                                   uint64_t key_length) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!blob || !data || !data_size) return VORN_FAIL(invalid_argument);
    if (size <= sizeof(Header)) return VORN_FAIL(invalid_format);

    Header header;
    std::memcpy(&header, blob, sizeof header);
    if (header.magic != blob_magic) return VORN_FAIL(invalid_format);
    if (vorn::blob_lacks_key(header.flags, key, key_length)) return VORN_FAIL(invalid_argument);

    const vorn::Bytes payload = vorn::bytes_of(blob, size).subspan(sizeof header);
    if (check_of(payload) != header.payload_check) return VORN_FAIL(invalid_format);

    Buffer plain;
    VORN_TRY(unwrap(payload, header.flags, key, key_length, plain));
    if (check_of(plain.bytes()) != header.plain_check) return VORN_FAIL(invalid_format);

    *data = plain.block.take();
    *data_size = plain.size;
    return vorn::ok;
}

vorn_result vorn_dataencode_is_encoded(const void* buffer, uint64_t size, bool* is_encoded) {
    if (!buffer || !is_encoded) return VORN_FAIL(invalid_argument);
    *is_encoded = size > blob_magic.size() && std::memcmp(buffer, blob_magic.data(), blob_magic.size()) == 0;
    return vorn::ok;
}

vorn_result vorn_dataencode_free(void* block) { return vorn_memory_free(block); }
