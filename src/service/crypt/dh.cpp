#include "service/crypt/dh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>

#include "runtime/core/bytes.h"
#include "runtime/core/guards.h"

namespace {

constexpr uint16_t packet_version = 148;
constexpr uint8_t section_dh = 1;
constexpr uint8_t subsection_key = 0;
constexpr uint8_t subsection_wrapped = 3;
constexpr uint32_t header_size = 4;
constexpr uint32_t largest_made_group = 128;  // groups from this size on are never made
constexpr uint32_t public_room = 430;
constexpr uint32_t secret_room = 130;
constexpr uint32_t digest_room = 128;

struct Numbers {
    mp_int base, prime;
};
std::array<Numbers, vorn_dh_groups.size()> numbers;
constinit std::atomic<bool> loaded{false};

int status_of(mp_err error) { return error == MP_MEM ? CRYPT_MEM : CRYPT_ERROR; }

#define MP_TRY(call)                                                                         \
    do {                                                                                     \
        if (const mp_err mp_tried = (call); mp_tried != MP_OKAY) return status_of(mp_tried); \
    } while (false)

#define CRYPT_TRY(call)                                                                  \
    do {                                                                                 \
        if (const int crypt_tried = (call); crypt_tried != CRYPT_OK) return crypt_tried; \
    } while (false)

bool in_table(int32_t group) { return group >= 0 && static_cast<size_t>(group) < vorn_dh_groups.size(); }

const mp_int& prime_of(int32_t group) { return numbers[static_cast<size_t>(group)].prime; }

// A big number that is cleared, and so wiped, at the end of the scope.
struct Number {
    mp_int value{};
    Number() = default;
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    ~Number() { mp_clear(&value); }
};

struct Writer {
    uint8_t* out;
    uint32_t room;
    uint32_t used = 0;

    bool fits(uint64_t n) const { return n <= room - used; }

    int put(vorn::Bytes bytes) {
        if (!fits(bytes.size())) return CRYPT_BUFFER_OVERFLOW;
        std::memcpy(out + used, bytes.data(), bytes.size());
        used += static_cast<uint32_t>(bytes.size());
        return CRYPT_OK;
    }

    int put_u32(uint32_t value) {
        std::array<uint8_t, 4> bytes;
        vorn::store<uint32_t>(bytes.data(), value, std::endian::little);
        return put(bytes);
    }

    int put_header(uint8_t subsection) {
        const std::array<uint8_t, header_size> header{packet_version & 0xFF, packet_version >> 8, section_dh,
                                                      subsection};
        return put(header);
    }

    int put_number(const mp_int& number) {
        const size_t size = mp_ubin_size(&number);
        if (!fits(uint64_t{4} + size)) return CRYPT_BUFFER_OVERFLOW;
        CRYPT_TRY(put_u32(static_cast<uint32_t>(size)));
        size_t written = 0;
        MP_TRY(mp_to_ubin(&number, out + used, size, &written));
        used += static_cast<uint32_t>(written);
        return CRYPT_OK;
    }
};

struct Reader {
    const uint8_t* in;
    uint32_t length;
    uint32_t used = 0;

    bool has(uint64_t n) const { return n <= length - used; }

    // A length field and the bytes that it counts. False when either passes the end.
    bool take_counted(vorn::Bytes* bytes) {
        if (!has(4)) return false;
        const uint32_t size = vorn::load<uint32_t>(in + used, std::endian::little);
        if (!has(uint64_t{4} + size)) return false;
        *bytes = {in + used + 4, size};
        used += 4 + size;
        return true;
    }
};

bool header_is(const uint8_t* packet, uint8_t subsection) {
    return vorn::load<uint16_t>(packet, std::endian::little) <= packet_version && packet[2] == section_dh &&
           packet[3] == subsection;
}

// Fills an empty record from a working one, which is left empty.
void hand_over(vorn_dh_key& from, vorn_dh_key* to) {
    vorn_dh_free(to);
    *to = from;
    from = {};
}

int read_number(vorn::Bytes bytes, mp_int* number) {
    MP_TRY(mp_init(number));
    MP_TRY(mp_from_ubin(number, bytes.data(), bytes.size()));
    return CRYPT_OK;
}

}  // namespace

int vorn_dh_groups_load() {
    for (size_t group = 0; group < vorn_dh_groups.size(); ++group) {
        Numbers& row = numbers[group];
        if (mp_init_multi(&row.base, &row.prime, nullptr) != MP_OKAY ||
            mp_read_radix(&row.base, vorn_dh_groups[group].base, 10) != MP_OKAY ||
            mp_read_radix(&row.prime, vorn_dh_groups[group].prime, 64) != MP_OKAY) {
            vorn_dh_groups_unload();
            return CRYPT_MEM;
        }
    }
    loaded = true;
    return CRYPT_OK;
}

// Clearing a number that was never set up, or is cleared already, does nothing.
void vorn_dh_groups_unload() {
    loaded = false;
    for (Numbers& row : numbers) mp_clear_multi(&row.base, &row.prime, nullptr);
}

int32_t vorn_dh_group_size(const vorn_dh_key* key) {
    return in_table(key->group) ? static_cast<int32_t>(vorn_dh_groups[static_cast<size_t>(key->group)].size)
                                : 0x7FFFFFFF;
}

int vorn_dh_make_key(prng_state* prng, int prng_index, uint32_t size, vorn_dh_key* key) {
    if (prng_is_valid(prng_index) != CRYPT_OK) return CRYPT_INVALID_PRNG;
    if (!loaded.load(std::memory_order_acquire)) return CRYPT_ERROR;
    const int32_t group = vorn_dh_group_find(size);
    if (group < 0 || vorn_dh_groups[static_cast<size_t>(group)].size >= largest_made_group) {
        return CRYPT_INVALID_KEYSIZE;
    }
    const uint32_t exponent_size = vorn_dh_groups[static_cast<size_t>(group)].size;

    std::array<uint8_t, largest_made_group> exponent;
    const unsigned long got = prng_descriptor[prng_index].read(exponent.data(), exponent_size, prng);
    const vorn::Finally wipe_exponent([&] { vorn::wipe(exponent); });
    if (got != exponent_size) return CRYPT_ERROR_READPRNG;

    vorn::crypt::DhKey made;
    made.key = {.group = group, .type = vorn_dh_private};
    MP_TRY(mp_init_multi(&made.key.x, &made.key.y, nullptr));
    MP_TRY(mp_from_ubin(&made.key.x, exponent.data(), exponent_size));
    MP_TRY(mp_exptmod(&numbers[static_cast<size_t>(group)].base, &made.key.x, &prime_of(group), &made.key.y));
    hand_over(made.key, key);
    return CRYPT_OK;
}

int vorn_dh_export(uint8_t* output, uint32_t* length, int32_t type, const vorn_dh_key* key) {
    if (type == vorn_dh_private && key->type != vorn_dh_private) return CRYPT_PK_NOT_PRIVATE;
    if (!in_table(key->group)) return CRYPT_PK_TYPE_MISMATCH;

    Writer writer{output, *length};
    CRYPT_TRY(writer.put_header(subsection_key));
    const std::array<uint8_t, 2> kind{type == vorn_dh_private ? uint8_t{0} : uint8_t{1},
                                      static_cast<uint8_t>(vorn_dh_group_size(key) / 8)};
    CRYPT_TRY(writer.put(kind));
    CRYPT_TRY(writer.put_number(key->y));
    if (type == vorn_dh_private) CRYPT_TRY(writer.put_number(key->x));
    *length = writer.used;
    return CRYPT_OK;
}

int vorn_dh_import(const uint8_t* packet, uint32_t length, vorn_dh_key* key) {
    if (length < header_size + 2 || !header_is(packet, subsection_key)) return CRYPT_INVALID_PACKET;

    vorn::crypt::DhKey read;
    read.key.type = packet[4] != 0 ? vorn_dh_public : vorn_dh_private;
    read.key.group = vorn_dh_group_find(8 * uint32_t{packet[5]});
    if (read.key.group < 0) return CRYPT_INVALID_KEYSIZE;

    Reader reader{packet, length, header_size + 2};
    vorn::Bytes y, x;
    if (!reader.take_counted(&y)) return CRYPT_INVALID_PACKET;
    if (read.key.type == vorn_dh_private && !reader.take_counted(&x)) return CRYPT_INVALID_PACKET;
    CRYPT_TRY(read_number(y, &read.key.y));
    CRYPT_TRY(read_number(x, &read.key.x));
    hand_over(read.key, key);
    return CRYPT_OK;
}

int vorn_dh_shared_secret(const vorn_dh_key* private_key, const vorn_dh_key* public_key, uint8_t* output,
                          uint32_t* length) {
    if (private_key->type != vorn_dh_private) return CRYPT_PK_NOT_PRIVATE;
    if (private_key->group != public_key->group || !in_table(private_key->group)) return CRYPT_PK_TYPE_MISMATCH;
    if (!loaded.load(std::memory_order_acquire)) return CRYPT_ERROR;

    Number secret;
    MP_TRY(mp_init(&secret.value));
    MP_TRY(mp_exptmod(&public_key->y, &private_key->x, &prime_of(private_key->group), &secret.value));
    const size_t size = mp_ubin_size(&secret.value);
    if (size > *length) return CRYPT_BUFFER_OVERFLOW;
    size_t written = 0;
    MP_TRY(mp_to_ubin(&secret.value, output, size, &written));
    *length = static_cast<uint32_t>(written);
    return CRYPT_OK;
}

namespace {

// The digest of the secret between the two keys, into `digest`.
int hashed_secret(int hash_index, const vorn_dh_key* private_key, const vorn_dh_key* public_key,
                  std::array<uint8_t, digest_room>& digest) {
    std::array<uint8_t, secret_room> secret;
    const vorn::Finally wipe_secret([&] { vorn::wipe(secret); });
    uint32_t secret_length = secret.size();
    CRYPT_TRY(vorn_dh_shared_secret(private_key, public_key, secret.data(), &secret_length));
    unsigned long digest_length = static_cast<unsigned long>(digest.size());
    return hash_memory(hash_index, secret.data(), secret_length, digest.data(), &digest_length);
}

}  // namespace

int vorn_dh_wrap_key(const uint8_t* key, uint32_t key_length, uint8_t* output, uint32_t* length, prng_state* prng,
                     int prng_index, int hash_index, const vorn_dh_key* peer) {
    if (prng_is_valid(prng_index) != CRYPT_OK) return CRYPT_INVALID_PRNG;
    if (hash_is_valid(hash_index) != CRYPT_OK) return CRYPT_INVALID_HASH;
    if (key_length > hash_descriptor[hash_index].hashsize) return CRYPT_INVALID_HASH;

    vorn::crypt::DhKey ephemeral;
    CRYPT_TRY(vorn_dh_make_key(prng, prng_index, static_cast<uint32_t>(vorn_dh_group_size(peer)), &ephemeral.key));
    std::array<uint8_t, public_room> ephemeral_public;
    uint32_t public_length = ephemeral_public.size();
    CRYPT_TRY(vorn_dh_export(ephemeral_public.data(), &public_length, vorn_dh_public, &ephemeral.key));

    const uint64_t total = uint64_t{13} + public_length + key_length;
    if (total > *length) return CRYPT_BUFFER_OVERFLOW;

    std::array<uint8_t, digest_room> digest;
    const vorn::Finally wipe_digest([&] { vorn::wipe(digest); });
    CRYPT_TRY(hashed_secret(hash_index, &ephemeral.key, peer, digest));

    Writer writer{output, *length};
    CRYPT_TRY(writer.put_header(subsection_wrapped));
    const uint8_t hash_id = hash_descriptor[hash_index].ID;
    CRYPT_TRY(writer.put({&hash_id, 1}));
    CRYPT_TRY(writer.put_u32(public_length));
    CRYPT_TRY(writer.put({ephemeral_public.data(), public_length}));
    CRYPT_TRY(writer.put_u32(key_length));
    for (uint32_t index = 0; index < key_length; ++index) output[writer.used++] = key[index] ^ digest[index];
    *length = writer.used;
    return CRYPT_OK;
}

int vorn_dh_unwrap_key(const uint8_t* packet, uint32_t length, uint8_t* output, uint32_t* output_length,
                       const vorn_dh_key* own) {
    if (own->type != vorn_dh_private) return CRYPT_PK_NOT_PRIVATE;
    if (length < 13 || !header_is(packet, subsection_wrapped)) return CRYPT_INVALID_PACKET;
    const int hash_index = find_hash_id(packet[4]);
    if (hash_index < 0) return CRYPT_INVALID_HASH;

    Reader reader{packet, length, header_size + 1};
    vorn::Bytes ephemeral_packet, masked;
    if (!reader.take_counted(&ephemeral_packet) || !reader.take_counted(&masked)) return CRYPT_INVALID_PACKET;
    if (masked.size() > hash_descriptor[hash_index].hashsize) return CRYPT_INVALID_HASH;
    if (masked.size() > *output_length) return CRYPT_BUFFER_OVERFLOW;

    vorn::crypt::DhKey ephemeral;
    CRYPT_TRY(vorn_dh_import(ephemeral_packet.data(), static_cast<uint32_t>(ephemeral_packet.size()), &ephemeral.key));
    std::array<uint8_t, digest_room> digest;
    const vorn::Finally wipe_digest([&] { vorn::wipe(digest); });
    CRYPT_TRY(hashed_secret(hash_index, own, &ephemeral.key, digest));

    for (size_t index = 0; index < masked.size(); ++index) output[index] = masked[index] ^ digest[index];
    *output_length = static_cast<uint32_t>(masked.size());
    return CRYPT_OK;
}

void vorn_dh_free(vorn_dh_key* key) {
    mp_clear_multi(&key->x, &key->y, nullptr);
    *key = {};
}
