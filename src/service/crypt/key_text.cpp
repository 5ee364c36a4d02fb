#include "service/crypt/key_text.h"

#include "runtime/text/ascii.h"
#include "service/crypt/random_generator.h"

VORN_SOURCE(encryption, "vx_crypt_keys");

namespace {

constexpr char digits[] = "0123456789abcdef";

using vorn::crypt::Status;

// The packet of the kind as text: its bytes, zeros up to `exact`, random bytes up to `padded`, and a NUL.
Status write_packet(const vorn_dh_key& key, int32_t type, uint32_t exact, uint32_t padded, char* text) {
    std::array<uint8_t, 216> packet{};
    const vorn::Finally wipe_packet([&] { vorn::wipe(packet); });
    uint32_t length = exact;
    if (exact > padded || padded > packet.size() || vorn_dh_export(packet.data(), &length, type, &key) != CRYPT_OK) {
        return Status::invalid;
    }
    if (!vorn::crypt::random_fill(packet.data() + exact, padded - exact)) return Status::invalid;
    vorn::crypt::write_hex_bytes({packet.data(), padded}, text);
    text[size_t{2} * padded] = '\0';
    return Status::ok;
}

}  // namespace

void vorn::crypt::write_hex_bytes(Bytes bytes, char* text) {
    for (const uint8_t byte : bytes) {
        *text++ = digits[byte >> 4];
        *text++ = digits[byte & 0xF];
    }
}

bool vorn::crypt::read_hex_bytes(const char* text, uint64_t count, uint8_t* bytes) {
    for (uint64_t index = 0; index < count; ++index, text += 2) {
        if (!vorn_string_is_xdigit(text[0]) || !vorn_string_is_xdigit(text[1])) return false;
        bytes[index] = static_cast<uint8_t>(digit_value(text[0]) << 4 | digit_value(text[1]));
    }
    return true;
}

vorn::crypt::Status vorn::crypt::make_key_texts(const KeyTextSizes& sizes, char* public_text, char* private_text) {
    DhKey key;
    if (vorn_dh_make_key(vx_prng_state(), vx_prng_index(), sizes.group_size, &key.key) != CRYPT_OK) {
        return VX_REFUSE(invalid, "make key of size %u failed", sizes.group_size);
    }
    if (write_packet(key.key, vorn_dh_public, sizes.public_exact, sizes.public_padded, public_text) != Status::ok ||
        write_packet(key.key, vorn_dh_private, sizes.private_exact, sizes.private_padded, private_text) != Status::ok) {
        return VX_REFUSE(invalid, "export key of size %u failed", sizes.group_size);
    }
    return Status::ok;
}

vorn::crypt::Status vorn::crypt::read_key_text(const char* who, const KeyTextSizes& sizes, uint32_t kind,
                                               const char* text, uint64_t length, KeyBytes* key) {
    if (kind != private_key && kind != public_key) return VX_REFUSE(invalid, "%s: bad keytype", who);
    const uint32_t exact_size = kind == private_key ? sizes.private_exact : sizes.public_exact;
    const uint32_t padded = kind == private_key ? sizes.private_padded : sizes.public_padded;
    if (!text || (length != 2 * uint64_t{exact_size} && length != 2 * uint64_t{padded})) {
        return VX_REFUSE(invalid, "%s: wrong keysize %llu != %u", who, static_cast<unsigned long long>(length),
                         2 * padded);
    }
    for (uint64_t index = 0; index < exact_size; ++index) {
        if (!read_hex_bytes(text + 2 * index, 1, &key->bytes[index])) {
            // Not even a bad pair of a private key reaches the log.
            const char* shown = kind == public_key ? text + 2 * index : "";
            return VX_REFUSE(invalid, "%s: bad string to import '%*s'", who, kind == public_key ? 2 : 0, shown);
        }
    }
    key->length = exact_size;
    return Status::ok;
}

vorn::crypt::Status vorn::crypt::import_group_key(const char* who, const KeyTextSizes& sizes, uint32_t kind,
                                                  const char* text, uint64_t length, KeyBytes* key, DhKey* dh) {
    if (const Status status = read_key_text(who, sizes, kind, text, length, key); status != Status::ok) return status;
    const int imported = vorn_dh_import(key->bytes.data(), static_cast<uint32_t>(key->length), &dh->key);
    if (imported != CRYPT_OK) return VX_REFUSE(invalid, "%s: dh import failed - %s", who, error_to_string(imported));
    if (kind == private_key && dh->key.type != vorn_dh_private) return VX_REFUSE(invalid, "%s: not a private key", who);
    return Status::ok;
}
