#include "service/crypt/dh.h"

#include "cipher_fixture.h"
#include "known_answers.h"
#include "runtime/core/bytes.h"
#include "service/crypt/random_generator.h"

namespace {

using namespace suite;
using vorn::crypt::DhKey;

struct DiffieHellman : Suite {
    static int make(uint32_t size, DhKey& key) {
        return vorn_dh_make_key(vx_prng_state(), vx_prng_index(), size, &key.key);
    }

    static std::string exported(const DhKey& key, int32_t type) {
        std::string packet(430, '\0');
        uint32_t length = static_cast<uint32_t>(packet.size());
        EXPECT_EQ(vorn_dh_export(bytes(packet), &length, type, &key.key), CRYPT_OK);
        return packet.substr(0, length);
    }

    static int import(const std::string& packet, DhKey& key) {
        return vorn_dh_import(reinterpret_cast<const uint8_t*>(packet.data()), static_cast<uint32_t>(packet.size()),
                              &key.key);
    }

    static uint8_t* bytes(std::string& text) { return reinterpret_cast<uint8_t*>(text.data()); }
};

TEST_F(DiffieHellman, KeysAreMadeInTheFirstGroupLargeEnough) {
    const struct {
        uint32_t size;
        int status;
        int32_t group;
    } cases[] = {
        {0, CRYPT_OK, 0},
        {1, CRYPT_OK, 0},
        {8, CRYPT_OK, 0},
        {9, CRYPT_OK, 1},
        {16, CRYPT_OK, 1},
        {48, CRYPT_OK, 2},
        {96, CRYPT_OK, 3},
        {100, CRYPT_INVALID_KEYSIZE, 0},
        {128, CRYPT_INVALID_KEYSIZE, 0},
        {129, CRYPT_INVALID_KEYSIZE, 0},
    };
    for (const auto& [size, status, group] : cases) {
        DhKey key;
        ASSERT_EQ(make(size, key), status) << size;
        if (status != CRYPT_OK) continue;
        EXPECT_EQ(key.key.group, group) << size;
        EXPECT_EQ(key.key.type, vorn_dh_private);
        EXPECT_EQ(vorn_dh_group_size(&key.key), static_cast<int32_t>(vorn_dh_groups[group].size));
    }
    EXPECT_EQ(vorn_dh_make_key(vx_prng_state(), 77, 8, nullptr), CRYPT_INVALID_PRNG);
}

TEST_F(DiffieHellman, PacketsHaveTheKnownLayout) {
    // The known texts of vx-crypt-4 version 2 are packets and filler.
    const std::string private_packet = from_hex(std::string(known::crypt4_v2_private.substr(0, size_t{2} * 41)));
    const std::string public_packet = from_hex(std::string(known::crypt4_v2_public.substr(0, size_t{2} * 21)));
    DhKey key;
    ASSERT_EQ(import(private_packet + std::string(21, '\0'), key), CRYPT_OK);
    EXPECT_EQ(exported(key, vorn_dh_private), private_packet);
    EXPECT_EQ(exported(key, vorn_dh_public), public_packet);

    DhKey peer;
    ASSERT_EQ(import(public_packet, peer), CRYPT_OK);
    EXPECT_EQ(peer.key.type, vorn_dh_public);
    std::string room(100, '\0');
    uint32_t length = 100;
    EXPECT_EQ(vorn_dh_export(bytes(room), &length, vorn_dh_private, &peer.key), CRYPT_PK_NOT_PRIVATE);
    length = static_cast<uint32_t>(public_packet.size());
    EXPECT_EQ(vorn_dh_export(bytes(room), &length, vorn_dh_public, &key.key), CRYPT_OK) << "an exact fit";
    length = static_cast<uint32_t>(public_packet.size() - 1);
    EXPECT_EQ(vorn_dh_export(bytes(room), &length, vorn_dh_public, &key.key), CRYPT_BUFFER_OVERFLOW);
}

TEST_F(DiffieHellman, ImportRefusesForeignAndCutPackets) {
    const std::string packet = from_hex(std::string(known::crypt4_v2_private.substr(0, size_t{2} * 41)));
    const auto with = [&](size_t offset, char byte) {
        std::string changed = packet;
        changed[offset] = byte;
        return changed;
    };
    const struct {
        std::string packet;
        int status;
    } cases[] = {
        {with(0, static_cast<char>(149)), CRYPT_INVALID_PACKET},
        {with(0, 0), CRYPT_OK},
        {with(2, 2), CRYPT_INVALID_PACKET},
        {with(3, 3), CRYPT_INVALID_PACKET},
        {with(5, 17), CRYPT_INVALID_KEYSIZE},
        {with(6, 12), CRYPT_INVALID_PACKET},
        {packet.substr(0, 5), CRYPT_INVALID_PACKET},
        {packet.substr(0, 9), CRYPT_INVALID_PACKET},
        {packet.substr(0, packet.size() - 1), CRYPT_INVALID_PACKET},
        {with(4, 1).substr(0, 21), CRYPT_OK},
    };
    for (const auto& [bytes, status] : cases) {
        DhKey key;
        EXPECT_EQ(import(bytes, key), status) << testing::PrintToString(bytes);
    }
}

TEST_F(DiffieHellman, AWrappedKeyOpensOnlyWithThePeersPrivateKey) {
    DhKey own, other_group;
    ASSERT_EQ(make(16, own), CRYPT_OK);
    ASSERT_EQ(make(8, other_group), CRYPT_OK);
    DhKey peer;
    ASSERT_EQ(import(exported(own, vorn_dh_public), peer), CRYPT_OK);

    const int md5 = find_hash("md5");
    const std::string session = "sixteen byte key";
    const auto wrap = [&](const std::string& key, uint32_t room, std::string* packet) {
        packet->assign(room, '\0');
        uint32_t length = room;
        const int status =
            vorn_dh_wrap_key(reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()),
                             bytes(*packet), &length, vx_prng_state(), vx_prng_index(), md5, &peer.key);
        packet->resize(length);
        return status;
    };
    std::string packet;
    ASSERT_EQ(wrap(session, 140, &packet), CRYPT_OK);
    const uint32_t ephemeral_length = vorn::load<uint32_t>(&packet[5], std::endian::little);
    EXPECT_EQ(packet.size(), 13 + ephemeral_length + session.size());
    EXPECT_EQ(packet.substr(0, 5), from_hex("9400010303"));

    const auto unwrap = [&](const std::string& wrapped, const DhKey& with, std::string* key) {
        key->assign(32, '\0');
        uint32_t length = 32;
        const int status = vorn_dh_unwrap_key(reinterpret_cast<const uint8_t*>(wrapped.data()),
                                              static_cast<uint32_t>(wrapped.size()), bytes(*key), &length, &with.key);
        key->resize(length);
        return status;
    };
    std::string key;
    EXPECT_EQ(unwrap(packet, own, &key), CRYPT_OK);
    EXPECT_EQ(key, session);
    EXPECT_EQ(unwrap(packet, peer, &key), CRYPT_PK_NOT_PRIVATE);
    EXPECT_EQ(unwrap(packet, other_group, &key), CRYPT_PK_TYPE_MISMATCH);
    EXPECT_EQ(unwrap(packet.substr(0, packet.size() - 1), own, &key), CRYPT_INVALID_PACKET);
    EXPECT_EQ(unwrap(packet.substr(0, 12), own, &key), CRYPT_INVALID_PACKET);

    // A key longer than the digest: refused either way.
    std::string long_key = packet.substr(0, 9 + ephemeral_length) + std::string("\x11\0\0\0", 4) + std::string(17, 'k');
    EXPECT_EQ(unwrap(long_key, own, &key), CRYPT_INVALID_HASH);
    EXPECT_EQ(wrap(std::string(17, 'k'), 140, &packet), CRYPT_INVALID_HASH);

    // Each wrap has an ephemeral key of its own, whose length varies: leave room for none.
    EXPECT_EQ(wrap(session, static_cast<uint32_t>(13 + session.size()), &packet), CRYPT_BUFFER_OVERFLOW);
}

}  // namespace
