// vx-crypt-3 and vx-crypt-4: the data under TEA-OFB with a fresh session key, which travels wrapped for the receiver's
// Diffie-Hellman key, and an MD5 value over key, plain text and cipher text. The blob is the XVXC header, the wrapped
// key, the IV, the cipher text and the MAC. vx-crypt-4 has four key versions, each with a group and key texts of its
// own; vx-crypt-3 has one group and no versions.
#include <algorithm>
#include <cstring>

#include "runtime/codec/md5.h"
#include "runtime/codec/tea.h"
#include "service/crypt/key_text.h"
#include "service/crypt/random_generator.h"
#include "service/crypt/xvxc_header.h"

VORN_SOURCE(encryption, "vx_crypt4");

namespace {

using vorn::Bytes;
using vorn::crypt::Status;

constexpr uint32_t session_key_size = 16;
constexpr uint32_t largest_wrapped = 140;
constexpr uint64_t overhead = 208;  // the most that the header, key, IV and MAC take
constexpr uint32_t crypt4_number = 4;

struct Version {
    uint32_t key_version;
    vorn::crypt::KeyTextSizes sizes;
    int32_t group;
};

constexpr Version version_row(uint32_t key_version, vorn::crypt::KeyTextSizes sizes) {
    return {key_version, sizes, vorn_dh_group_find(sizes.group_size)};
}

// Key texts in characters are twice these. Stored keys and the service's depend on them.
constexpr Version versions[] = {
    version_row(1,
                {.group_size = 1, .public_exact = 18, .public_padded = 40, .private_exact = 40, .private_padded = 82}),
    version_row(2,
                {.group_size = 16, .public_exact = 24, .public_padded = 50, .private_exact = 62, .private_padded = 92}),
    version_row(
        3, {.group_size = 48, .public_exact = 74, .public_padded = 108, .private_exact = 142, .private_padded = 152}),
    version_row(
        4, {.group_size = 96, .public_exact = 108, .public_padded = 108, .private_exact = 210, .private_padded = 210}),
};
constexpr uint32_t default_key_version = 1;
constexpr Version crypt3 = version_row(0, versions[3].sizes);

static_assert(std::ranges::all_of(versions, [](const Version& row) { return row.group >= 0; }));

// The row of a key version, 0 taking the default; NULL above 4.
const Version* find_version(uint32_t key_version) {
    if (key_version == 0) key_version = default_key_version;
    return key_version <= std::size(versions) ? &versions[key_version - 1] : nullptr;
}

std::array<uint8_t, 16> mac_of(Bytes session_key, Bytes plain, Bytes cipher) {
    return vorn::md5_of({session_key, plain, cipher, session_key}).digest;
}

// Enciphers for an imported peer key under the given version word.
Status seal(const char* who, const vorn_dh_key& peer, uint32_t version_word, Bytes plain, uint8_t** output,
            uint64_t* output_length, vorn_crypt_context* context) {
    vorn::Block<uint8_t> blob;
    if (const Status status = vorn::crypt::allocate_blob(plain, overhead, &blob); status != Status::ok) return status;
    std::array<uint8_t, session_key_size> session_key;
    const vorn::Finally wipe_key([&] { vorn::wipe(session_key); });
    if (!vorn::crypt::random_fill(session_key.data(), session_key.size())) {
        return VX_REFUSE(invalid, "%s: bad random number generation", who);
    }

    uint8_t* out = blob.get();
    const auto n = static_cast<uint32_t>(plain.size());
    vorn::crypt::write_xvxc(reinterpret_cast<char*>(out), version_word, 0, n);
    uint32_t wrapped = largest_wrapped;
    const int result = vorn_dh_wrap_key(session_key.data(), session_key_size, out + vorn::crypt::xvxc_size, &wrapped,
                                        vx_prng_state(), vx_prng_index(), vorn::crypt::md5_index(), &peer);
    if (result != CRYPT_OK) return VX_REFUSE(invalid, "encrypt key failed - %s", error_to_string(result));
    if (wrapped > largest_wrapped) return VX_REFUSE(invalid, "encrypt key failed - too big");
    vorn::crypt::write_xvxc_wrapped_length(reinterpret_cast<char*>(out), wrapped);

    uint8_t* iv = out + vorn::crypt::xvxc_size + wrapped;
    if (!vorn::crypt::random_fill(iv, vorn::crypt::xvxc_field_size)) {
        return VX_REFUSE(invalid, "%s: bad random number generation", who);
    }
    uint8_t* cipher = iv + vorn::crypt::xvxc_field_size;
    vorn_tea_ofb(std::endian::big, session_key, std::span<const uint8_t>(iv, vorn::tea_block_size).first<8>(),
                 plain.data(), n, cipher);
    const auto mac = mac_of(session_key, plain, {cipher, n});
    std::ranges::copy(mac, cipher + n);

    std::ranges::copy(session_key, context->session_key.begin());
    context->session_key_length = session_key_size;
    return vorn::crypt::hand_out(
        blob, vorn::crypt::xvxc_size + wrapped + uint64_t{2} * vorn::crypt::xvxc_field_size + n, output, output_length);
}

// Deciphers a blob whose header has been read and whose version word the caller has judged.
Status open(const char* who, const vorn::crypt::KeyBytes& own, const vorn::crypt::XvxcFields& header, Bytes blob,
            uint8_t** output, uint64_t* output_length) {
    if (header.wrapped_length > largest_wrapped) {
        return VX_REFUSE(invalid, "%s: %u > ENCSESKEYSZ-%u", who, header.wrapped_length, largest_wrapped);
    }
    if (header.iv_size != vorn::crypt::xvxc_field_size)
        return VX_REFUSE(invalid, "%s: %u != IVSZ", who, header.iv_size);
    if (header.mac_size != vorn::crypt::xvxc_field_size) {
        return VX_REFUSE(invalid, "%s: %u != HASHSZ", who, header.mac_size);
    }
    const uint64_t n = header.plain_length;
    if (blob.size() < vorn::crypt::xvxc_size + header.wrapped_length + uint64_t{2} * vorn::crypt::xvxc_field_size + n) {
        return VX_REFUSE(invalid, "%s: blob of %llu bytes is too short", who,
                         static_cast<unsigned long long>(blob.size()));
    }

    vorn::crypt::DhKey key;
    if (const int result = vorn_dh_import(own.bytes.data(), static_cast<uint32_t>(own.length), &key.key);
        result != CRYPT_OK) {
        return VX_REFUSE(invalid, "%s: dh import of '%s' failed - %d", who, "", result);
    }
    std::array<uint8_t, session_key_size> session_key;
    const vorn::Finally wipe_key([&] { vorn::wipe(session_key); });
    uint32_t key_length = session_key_size;
    const int result = vorn_dh_unwrap_key(blob.data() + vorn::crypt::xvxc_size, header.wrapped_length,
                                          session_key.data(), &key_length, &key.key);
    if (result != CRYPT_OK || key_length != session_key_size) {
        return VX_REFUSE(invalid, "%s: dh decrypt key -%s failed skey = %u", who, error_to_string(result), key_length);
    }

    vorn::Block<uint8_t> plain;
    if (const Status status = vorn::crypt::allocate_output(n, &plain); status != Status::ok) return status;
    const uint8_t* iv = blob.data() + vorn::crypt::xvxc_size + header.wrapped_length;
    const uint8_t* cipher = iv + vorn::crypt::xvxc_field_size;
    vorn_tea_ofb(std::endian::big, session_key, std::span<const uint8_t>(iv, vorn::tea_block_size).first<8>(), cipher,
                 n, plain.get());
    const auto mac = mac_of(session_key, {plain.get(), n}, {cipher, n});
    if (!vorn::crypt::same_bytes(mac, {cipher + n, vorn::crypt::xvxc_field_size})) {
        return VX_REFUSE(integrity, "%s: md5 hash check failed", who);
    }
    plain.get()[n] = 0;
    return vorn::crypt::hand_out(plain, n, output, output_length);
}

// ---- vx-crypt-4 ----

constexpr char crypt4_name[] = "vx-crypt-4";
constexpr char crypt4_who[] = "vx_crypt4";

uint32_t crypt4_version_word(uint32_t key_version) {
    return vorn::crypt::xvxc_version_word(crypt4_number, key_version);
}

Status crypt4_import(uint32_t kind, const char* text, uint64_t length, vorn::crypt::KeyBytes* key,
                     uint32_t key_version) {
    const Version* row = find_version(key_version);
    if (!row) return VX_REFUSE(invalid, "vx_crypt4_check_key: bad version %u", key_version);
    vorn::crypt::DhKey dh;
    return vorn::crypt::import_group_key(crypt4_who, row->sizes, kind, text, length, key, &dh);
}

Status crypt4_encrypt(const char* key, uint64_t key_length, Bytes plain, uint8_t** output, uint64_t* output_length,
                      uint32_t key_version, vorn_crypt_context* context) {
    const Version* row = find_version(key_version);
    if (!row) return VX_REFUSE(invalid, "vx_crypt4_encrypt: bad version %u", key_version);
    vorn::crypt::note_call(context, crypt4_name, row->key_version);
    vorn::crypt::KeyBytes bytes;
    vorn::crypt::DhKey peer;
    if (vorn::crypt::import_group_key(crypt4_who, row->sizes, vorn::crypt::public_key, key, key_length, &bytes,
                                      &peer) != Status::ok) {
        return VX_REFUSE(invalid, "vx_crypt4_encrypt: dh import of [%llu]'%*s' failed",
                         static_cast<unsigned long long>(key_length),
                         static_cast<int>(std::min<uint64_t>(key_length, 1023)), key ? key : "");
    }
    // A key of another version's group is answered in that version.
    const auto same_group = std::ranges::find(versions, peer.key.group, &Version::group);
    if (same_group != std::end(versions)) row = same_group;
    return seal(crypt4_who, peer.key, crypt4_version_word(row->key_version), plain, output, output_length, context);
}

Status crypt4_decrypt(const char* key, uint64_t key_length, Bytes blob, uint8_t** output, uint64_t* output_length,
                      uint32_t key_version, vorn_crypt_context* context) {
    const Version* row = find_version(key_version);
    if (!row) return VX_REFUSE(invalid, "vx_crypt4_decrypt: bad version %u", key_version);
    vorn::crypt::note_call(context, crypt4_name, row->key_version);
    vorn::crypt::KeyBytes own;
    if (vorn::crypt::read_key_text(crypt4_who, row->sizes, vorn::crypt::private_key, key, key_length, &own) !=
        Status::ok) {
        return VX_REFUSE(invalid, "vx_crypt4_decrypt: %*s wrong key size", 0, "");
    }

    vorn::crypt::XvxcFields header;
    if (const Status status = vorn::crypt::read_xvxc("vx_crypt4_decrypt", blob, &header); status != Status::ok) {
        return status;
    }
    if (header.header_version() != vorn::crypt::xvxc_header_version) {
        return VX_REFUSE(invalid, "vx_crypt4_decrypt:  bad header version 0x%x", header.version_word);
    }
    if (header.algorithm() != crypt4_number) {
        VORN_LOG(debug, "vx_crypt4_decrypt: header of algorithm %u", header.algorithm());
    }
    if (const uint32_t header_version = header.key_version(); header_version > std::size(versions)) {
        return VX_REFUSE(invalid, "vx_crypt4_decrypt: bad header key version %u", header_version);
    }
    if (header.plain_length > vorn::crypt::largest_plain) {
        return VX_REFUSE(invalid, "bad isize %u", header.plain_length);
    }
    return open("vx_crypt4_decrypt", own, header, blob, output, output_length);
}

// The context's session key as vx-crypt-2 takes a raw key: 32 hexadecimal digits.
struct SessionKeyText {
    std::array<char, 32> digits;

    explicit SessionKeyText(const vorn_crypt_context& context) {
        vorn::crypt::write_hex_bytes(Bytes(context.session_key).first(session_key_size), digits.data());
    }
    ~SessionKeyText() { vorn::wipe(digits); }
};

Status crypt4_chained_encrypt(Bytes plain, uint8_t** output, uint64_t* output_length, vorn_crypt_context* context) {
    if (context->session_key_length != session_key_size) return VX_REFUSE(invalid, "vx_crypt4_chain: no session key");
    const SessionKeyText key(*context);
    return vx_crypt2.encrypt(key.digits.data(), key.digits.size(), plain, output, output_length, 0, context);
}

Status crypt4_decrypt_by_header(Bytes blob, uint8_t** output, uint64_t* output_length, vorn_crypt_context* context) {
    if (context->session_key_length != session_key_size) return VX_REFUSE(invalid, "vx_crypt4_chain: no session key");
    uint32_t number = 0, key_version = 0;
    if (const Status status = vx_crypt_header_parse(blob, &number, &key_version); status != Status::ok) return status;
    const vx_crypt_descriptor* row = vx_crypt_find(number);
    if (!row) return VX_REFUSE(invalid, "vx_crypt4_chain: no algorithm %u", number);
    const SessionKeyText key(*context);
    return row->decrypt(key.digits.data(), key.digits.size(), blob, output, output_length, key_version, context);
}

Status crypt4_key_pair(char* public_text, char* private_text, uint32_t key_version) {
    const Version* row = find_version(key_version);
    if (!row) return VX_REFUSE(invalid, "vx_crypt4_genkey: bad version %u", key_version);
    return vorn::crypt::make_key_texts(row->sizes, public_text, private_text);
}

// ---- vx-crypt-3 ----

constexpr char crypt3_who[] = "vx_crypt3";
constexpr uint32_t crypt3_version_word = 1;

Status crypt3_import(uint32_t kind, const char* text, uint64_t length, vorn::crypt::KeyBytes* key, uint32_t) {
    vorn::crypt::DhKey dh;
    return vorn::crypt::import_group_key(crypt3_who, crypt3.sizes, kind, text, length, key, &dh);
}

Status crypt3_encrypt(const char* key, uint64_t key_length, Bytes plain, uint8_t** output, uint64_t* output_length,
                      uint32_t, vorn_crypt_context* context) {
    vorn::crypt::note_call(context, "vx-crypt-3", 0);
    vorn::crypt::KeyBytes bytes;
    vorn::crypt::DhKey peer;
    if (const Status status = vorn::crypt::import_group_key(crypt3_who, crypt3.sizes, vorn::crypt::public_key, key,
                                                            key_length, &bytes, &peer);
        status != Status::ok) {
        return status;
    }
    return seal(crypt3_who, peer.key, crypt3_version_word, plain, output, output_length, context);
}

Status crypt3_decrypt(const char* key, uint64_t key_length, Bytes blob, uint8_t** output, uint64_t* output_length,
                      uint32_t, vorn_crypt_context* context) {
    vorn::crypt::note_call(context, "vx-crypt-3", 0);
    vorn::crypt::KeyBytes own;
    if (const Status status =
            vorn::crypt::read_key_text(crypt3_who, crypt3.sizes, vorn::crypt::private_key, key, key_length, &own);
        status != Status::ok) {
        return status;
    }
    vorn::crypt::XvxcFields header;
    if (const Status status = vorn::crypt::read_xvxc("vx_crypt3_decrypt", blob, &header); status != Status::ok) {
        return status;
    }
    if (header.version_word != crypt3_version_word) {
        return VX_REFUSE(invalid, "vx_crypt3_decrypt:  bad header version 0x%x", header.version_word);
    }
    return open("vx_crypt3_decrypt", own, header, blob, output, output_length);
}

Status crypt3_key_pair(char* public_text, char* private_text, uint32_t) {
    return vorn::crypt::make_key_texts(crypt3.sizes, public_text, private_text);
}

}  // namespace

constinit const vx_crypt_descriptor vx_crypt3{
    .name = "vx-crypt-3",
    .kind = 1,
    .number = 3,
    .encrypt = crypt3_encrypt,
    .decrypt = crypt3_decrypt,
    .generate_key_pair = crypt3_key_pair,
    .import_key = crypt3_import,
};

constinit const vx_crypt_descriptor vx_crypt4{
    .name = crypt4_name,
    .kind = 1,
    .number = crypt4_number,
    .encrypt = crypt4_encrypt,
    .decrypt = crypt4_decrypt,
    .chained_encrypt = crypt4_chained_encrypt,
    .decrypt_by_header = crypt4_decrypt_by_header,
    .generate_key_pair = crypt4_key_pair,
    .import_key = crypt4_import,
};
