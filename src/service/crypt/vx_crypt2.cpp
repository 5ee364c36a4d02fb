// vx-crypt-2: a symmetric cipher whose key text checks itself. Each blob has a fresh session key, wrapped with TEA-OFB
// under the table row of its key version, a random IV, the data under TEA-OFB and the MD5 value of the cipher text,
// behind the XVXC header. The MD5 value detects damage; it is not keyed.
#include <algorithm>

#include "runtime/codec/md5.h"
#include "runtime/codec/tea.h"
#include "service/crypt/key_text.h"
#include "service/crypt/random_generator.h"
#include "service/crypt/xvxc_header.h"
#include "settings.h"

VORN_SOURCE(encryption, "vx_crypt2");

namespace {

using vorn::Bytes;
using vorn::crypt::Status;

constexpr uint32_t crypt2_number = 2;
constexpr uint32_t key_size = 16;
constexpr uint32_t opaque_size = 4;
constexpr uint32_t check_size = 4;
constexpr uint32_t text_version = 1;
constexpr uint64_t text_length = uint64_t{2} * (1 + key_size + opaque_size + check_size);
constexpr uint64_t raw_text_length = uint64_t{2} * key_size;  // of key version 0
constexpr uint32_t largest_key_version = 2;
constexpr uint64_t overhead = vorn::crypt::xvxc_size + 3 * uint64_t{key_size};
constexpr uint64_t wrapped_at = vorn::crypt::xvxc_size;
constexpr uint64_t iv_at = wrapped_at + key_size;
constexpr uint64_t data_at = iv_at + key_size;

using Key = std::array<uint8_t, key_size>;

std::array<uint8_t, check_size> check_of(uint32_t key_version, Bytes key, Bytes opaque) {
    const auto& row = vorn::settings::vxcrypt2_rows[key_version];
    const auto digest = vorn::md5_of({row, key, opaque, row}).digest;
    std::array<uint8_t, check_size> check;
    std::copy_n(digest.begin(), check_size, check.begin());
    return check;
}

void tea(Bytes key, Bytes start, const uint8_t* input, uint64_t n, uint8_t* output) {
    vorn_tea_ofb(std::endian::big, key.first<vorn::tea_key_size>(), start.first<vorn::tea_block_size>(), input, n,
                 output);
}

// The text's 16 key bytes. Version 0 takes 32 hexadecimal digits as they are.
Status crypt2_import(uint32_t, const char* text, uint64_t length, vorn::crypt::KeyBytes* key, uint32_t key_version) {
    if (key_version > largest_key_version) return VX_REFUSE(invalid, "vx_crypt2: bad key version %u", key_version);
    if (key_version == 0) {
        if (length != raw_text_length || !text || !vorn::crypt::read_hex_bytes(text, key_size, key->bytes.data())) {
            return VX_REFUSE(invalid, "key size is %llu not %llu", static_cast<unsigned long long>(length),
                             static_cast<unsigned long long>(raw_text_length));
        }
        key->length = key_size;
        return Status::ok;
    }
    if (length != text_length || !text) {
        return VX_REFUSE(invalid, "key size is %llu not %llu", static_cast<unsigned long long>(length),
                         static_cast<unsigned long long>(text_length));
    }
    uint8_t version = 0;
    if (!vorn::crypt::read_hex_bytes(text, 1, &version)) {
        return VX_REFUSE(invalid, "bad hex digits for version \"%*s\"", 2, text);
    }
    if (version != text_version) return VX_REFUSE(invalid, "bad version - %u not %u", version, text_version);

    std::array<uint8_t, key_size + opaque_size + check_size> fields;
    const vorn::Finally wipe_fields([&] { vorn::wipe(fields); });
    if (!vorn::crypt::read_hex_bytes(text + 2, fields.size(), fields.data())) {
        return VX_REFUSE(invalid, "bad hex digits in key text");
    }
    const Bytes opaque = Bytes(fields).subspan(key_size, opaque_size);
    const Bytes stored = Bytes(fields).subspan(key_size + opaque_size);
    const auto computed = check_of(key_version, Bytes(fields).first(key_size), opaque);
    if (!vorn::crypt::same_bytes(computed, stored)) {
        return VX_REFUSE(invalid, "hash mismatch key:\n\t0x%2x%2x%2x%2x\n\t0x%2x%2x%2x%2x\n\t0x%2x%2x%2x%2x", opaque[0],
                         opaque[1], opaque[2], opaque[3], computed[0], computed[1], computed[2], computed[3], stored[0],
                         stored[1], stored[2], stored[3]);
    }
    std::copy_n(fields.begin(), key_size, key->bytes.begin());
    key->length = key_size;
    return Status::ok;
}

Status crypt2_encrypt(const char* text, uint64_t length, Bytes plain, uint8_t** output, uint64_t* output_length,
                      uint32_t key_version, vorn_crypt_context* context) {
    vorn::crypt::note_call(context, vx_crypt2.name, key_version);
    vorn::crypt::KeyBytes key;
    if (const Status status = crypt2_import(0, text, length, &key, key_version); status != Status::ok) return status;
    vorn::Block<uint8_t> blob;
    if (const Status status = vorn::crypt::allocate_blob(plain, overhead, &blob); status != Status::ok) return status;

    uint8_t* out = blob.get();
    const auto n = static_cast<uint32_t>(plain.size());
    vorn::crypt::write_xvxc(reinterpret_cast<char*>(out), vorn::crypt::xvxc_version_word(crypt2_number, key_version),
                            key_size, n);
    const Bytes given = Bytes(key.bytes).first(key_size);
    Key session_key;
    const vorn::Finally wipe_key([&] { vorn::wipe(session_key); });
    if (key_version == 0) {
        // The given key is the session key; the field holds random bytes.
        std::ranges::copy(given, session_key.begin());
        if (!vorn::crypt::random_fill(out + wrapped_at, key_size))
            return VX_REFUSE(invalid, "bad random number generation");
    } else {
        if (!vorn::crypt::random_fill(session_key.data(), key_size)) {
            return VX_REFUSE(invalid, "bad random number generation");
        }
        tea(vorn::settings::vxcrypt2_rows[key_version], given, session_key.data(), key_size, out + wrapped_at);
    }
    if (!vorn::crypt::random_fill(out + iv_at, key_size)) return VX_REFUSE(invalid, "bad VX_CRYPT2_IVSZ");
    tea(session_key, {out + iv_at, key_size}, plain.data(), n, out + data_at);
    const auto mac = vorn::md5_of({{out + data_at, n}}).digest;
    std::ranges::copy(mac, out + data_at + n);

    return vorn::crypt::hand_out(blob, n + overhead, output, output_length);
}

Status crypt2_decrypt(const char* text, uint64_t length, Bytes blob, uint8_t** output, uint64_t* output_length,
                      uint32_t key_version, vorn_crypt_context* context) {
    vorn::crypt::note_call(context, vx_crypt2.name, key_version);
    vorn::crypt::KeyBytes key;
    if (const Status status = crypt2_import(0, text, length, &key, key_version); status != Status::ok) return status;

    vorn::crypt::XvxcFields header;
    if (const Status status = vorn::crypt::read_xvxc("vx_crypt2_decrypt", blob, &header); status != Status::ok) {
        return status;
    }
    if (header.header_version() != vorn::crypt::xvxc_header_version) {
        return VX_REFUSE(invalid, "%u != VX_ASYMHDR_HDRVER", header.header_version());
    }
    if (header.wrapped_length != key_size) return VX_REFUSE(invalid, "%u != VX_CRYPT2_SESKEYSZ", header.wrapped_length);
    if (header.iv_size != key_size) return VX_REFUSE(invalid, "%u != VX_CRYPT2_IVSZ", header.iv_size);
    if (header.mac_size != key_size) return VX_REFUSE(invalid, "%u != VX_CRYPT2_HASHSZ", header.mac_size);
    const uint64_t n = header.plain_length;
    if (blob.size() < n + overhead) {
        return VX_REFUSE(invalid, "blob of %llu bytes < size %llu", static_cast<unsigned long long>(blob.size()),
                         static_cast<unsigned long long>(n + overhead));
    }
    const uint32_t header_version = header.key_version();
    if (header_version > largest_key_version) return VX_REFUSE(invalid, "bad header key version %u", header_version);

    const uint8_t* in = blob.data();
    if (!vorn::crypt::same_bytes(vorn::md5_of({{in + data_at, n}}).digest, {in + data_at + n, key_size})) {
        return VX_REFUSE(integrity, "bad VX_CRYPT2_HASHSZ");
    }
    vorn::Block<uint8_t> plain;
    if (const Status status = vorn::crypt::allocate_output(n, &plain); status != Status::ok) return status;

    const Bytes given = Bytes(key.bytes).first(key_size);
    Key session_key;
    const vorn::Finally wipe_key([&] { vorn::wipe(session_key); });
    if (header_version == 0) {
        std::ranges::copy(given, session_key.begin());
    } else {
        tea(vorn::settings::vxcrypt2_rows[header_version], given, in + wrapped_at, key_size, session_key.data());
    }
    tea(session_key, {in + iv_at, key_size}, in + data_at, n, plain.get());
    plain.get()[n] = 0;
    return vorn::crypt::hand_out(plain, n, output, output_length);
}

}  // namespace

// A new key text of the key version, ended by a NUL.
vorn::crypt::Status vx_crypt2_genkey(char* text, const char* opaque, uint32_t key_version) {
    if (key_version > largest_key_version)
        return VX_REFUSE(invalid, "vx_crypt2_genkey: bad key version %u", key_version);
    Key key;
    const vorn::Finally wipe_key([&] { vorn::wipe(key); });
    if (!vorn::crypt::random_fill(key.data(), key.size())) return VX_REFUSE(invalid, "bad random number generation");
    const Bytes opaque_bytes = vorn::bytes_of(opaque, opaque_size);
    const auto check = check_of(key_version, key, opaque_bytes);
    const uint8_t version = text_version;
    vorn::crypt::write_hex_bytes({&version, 1}, text);
    vorn::crypt::write_hex_bytes(key, text + 2);
    vorn::crypt::write_hex_bytes(opaque_bytes, text + 2 + size_t{2} * key_size);
    vorn::crypt::write_hex_bytes(check, text + 2 + size_t{2} * (key_size + opaque_size));
    text[text_length] = '\0';
    return vorn::crypt::Status::ok;
}

namespace {

// The new text goes to the public buffer; the private one stays empty.
Status crypt2_key_pair(char* public_text, char*, uint32_t key_version) {
    return vx_crypt2_genkey(public_text, vorn::settings::vxcrypt2_opaque, key_version);
}

}  // namespace

constinit const vx_crypt_descriptor vx_crypt2{
    .name = "vx-crypt-2",
    .kind = 1,
    .number = crypt2_number,
    .encrypt = crypt2_encrypt,
    .decrypt = crypt2_decrypt,
    .generate_key_pair = crypt2_key_pair,
    .import_key = crypt2_import,
};
