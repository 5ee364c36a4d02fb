// The known answers are in known_answers.h.
#include <tomcrypt.h>

#include "cipher_fixture.h"
#include "known_answers.h"
#include "service/crypt/algorithm.h"
#include "support/reports.h"

namespace {

using namespace suite;

std::string hex(std::string_view text) { return from_hex(std::string(text)); }

// The known vx-crypt-1 blob: its head, then the cipher text and tag that the crypto library's AES-EAX gives for them.
std::string crypt1_known_blob() {
    std::string blob = hex(known::crypt1_head);
    const std::string key = hex("101112131415161718191a1b1c1d1e1f");
    const std::string nonce = hex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    std::string cipher(known::plain.size(), '\0');
    unsigned char tag[16];
    unsigned long tag_length = sizeof tag;
    const unsigned char header = 0;
    EXPECT_EQ(eax_encrypt_authenticate_memory(
                  find_cipher("rijndael"), reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                  reinterpret_cast<const unsigned char*>(nonce.data()), nonce.size(), &header, 0,
                  reinterpret_cast<const unsigned char*>(known::plain.data()), known::plain.size(),
                  reinterpret_cast<unsigned char*>(cipher.data()), tag, &tag_length),
              CRYPT_OK);
    return blob + cipher + std::string(reinterpret_cast<const char*>(tag), tag_length);
}

struct Blob {
    const char* name;
    uint32_t version;
    std::string key;
    std::string blob;
};

std::vector<Blob> known_blobs() {
    return {
        {"vx-crypt-1", 0, std::string(known::crypt1_private), crypt1_known_blob()},
        {"vx-crypt-2", 1, std::string(known::crypt2_v1_key), hex(known::crypt2_v1_blob)},
        {"vx-crypt-3", 0, std::string(known::crypt3_private), hex(known::crypt3_blob)},
        {"vx-crypt-4", 2, std::string(known::crypt4_v2_private), hex(known::crypt4_v2_blob)},
        {"vx-crypt-tea", 0, "0123456789abcdef", hex(known::tea_blob)},
    };
}

using CipherSuite = Suite;

TEST_F(CipherSuite, DeciphersKnownBlobsOfEveryAlgorithm) {
    for (const auto& [name, version, key, blob] : known_blobs()) {
        EXPECT_EQ(decrypt(name, version, key, blob), gives(std::string(known::plain))) << name;
    }
}

TEST_F(CipherSuite, EnciphersInEachLayoutForTheReceiversKey) {
    const std::string plain = "ten bytes!";
    const struct {
        const char* name;
        uint32_t version;
        std::string version_word;  // of the XVXC header
    } cases[] = {
        {"vx-crypt-1", 0, ""},     {"vx-crypt-2", 1, "2101"}, {"vx-crypt-2", 2, "2201"},
        {"vx-crypt-3", 0, "0001"}, {"vx-crypt-4", 0, "4101"}, {"vx-crypt-4", 1, "4101"},
        {"vx-crypt-4", 2, "4201"}, {"vx-crypt-4", 3, "4301"}, {"vx-crypt-4", 4, "4401"},
    };
    for (const auto& [name, version, version_word] : cases) {
        SCOPED_TRACE(testing::Message() << name << " version " << version);
        const KeyPair pair = key_pair(name, version);
        ASSERT_OK(pair.result);
        const bool shared = std::string_view(name) == "vx-crypt-2";
        const std::string& own = shared ? pair.public_key : pair.private_key;
        const Output blob = encrypt(name, version, pair.public_key, plain);
        ASSERT_OK(blob.result);
        EXPECT_EQ(decrypt(name, version, own, blob.bytes), gives(plain));
        EXPECT_NE(encrypt(name, version, pair.public_key, plain).bytes, blob.bytes) << "the same blob twice";

        if (version_word.empty()) {
            EXPECT_EQ(blob.bytes.size(), 194U);
            EXPECT_EQ(blob.bytes.substr(0, 12), "XVXE0000000a");
            const size_t wrapped = std::stoul(blob.bytes.substr(150, 2), nullptr, 16);
            EXPECT_EQ(blob.bytes.substr(12 + wrapped, 138 - wrapped), std::string(138 - wrapped, '\0'));
            continue;
        }
        EXPECT_EQ(blob.bytes.substr(0, 12), "XVXC0024" + version_word);
        EXPECT_EQ(blob.bytes.substr(12, 4), "0000");
        EXPECT_EQ(blob.bytes.substr(20, 16), "00100000000a0010");
        const size_t wrapped = std::stoul(blob.bytes.substr(16, 4), nullptr, 16);
        EXPECT_EQ(blob.bytes.size(), 68 + wrapped + plain.size());
        EXPECT_TRUE(!shared || wrapped == 16U) << wrapped;
    }
}

TEST_F(CipherSuite, KeyPairsHaveTheTextsOfTheirAlgorithmAndVersion) {
    const struct {
        const char* name;
        uint32_t version;
        size_t public_length, private_length;
    } cases[] = {
        {"vx-crypt-1", 7, 216, 416}, {"vx-crypt-2", 0, 50, 0},    {"vx-crypt-2", 2, 50, 0},
        {"vx-crypt-3", 9, 216, 420}, {"vx-crypt-4", 0, 80, 164},  {"vx-crypt-4", 1, 80, 164},
        {"vx-crypt-4", 2, 100, 184}, {"vx-crypt-4", 3, 216, 304}, {"vx-crypt-4", 4, 216, 420},
    };
    for (const auto& [name, version, public_length, private_length] : cases) {
        SCOPED_TRACE(testing::Message() << name << " version " << version);
        const KeyPair pair = key_pair(name, version);
        ASSERT_OK(pair.result);
        EXPECT_EQ(pair.public_key.size(), public_length);
        EXPECT_EQ(pair.private_key.size(), private_length);
        EXPECT_EQ((pair.public_key + pair.private_key).find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_NE(key_pair(name, version).public_key, pair.public_key);
    }
    EXPECT_RESULT(key_pair("vx-crypt-4", 5).result, 0x900E0001);
    EXPECT_RESULT(key_pair("vx-crypt-2", 3).result, 0x900E0001);
    EXPECT_RESULT(key_pair("vx-crypt-tea", 0).result, 0x900E00C0);
    EXPECT_RESULT(key_pair("VX-CRYPT-4", 2).result, 0x900E00C0);
    EXPECT_RESULT(vorn_crypt_generate_keypair(nullptr, 2, nullptr, nullptr), 0x900E0001);
}

TEST_F(CipherSuite, KeyTextsArePaddedWithFillerThatIsNotRead) {
    // The known vx-crypt-4 version 2 texts end in 5a bytes of filler.
    const std::string exact_public(known::crypt4_v2_public.substr(0, 48));
    for (const std::string& key : {std::string(known::crypt4_v2_public), exact_public}) {
        const Output blob = encrypt("vx-crypt-4", 2, key, "data");
        EXPECT_EQ(decrypt("vx-crypt-4", 2, known::crypt4_v2_private, blob.bytes), gives("data"));
        EXPECT_OK(vorn_crypt_check_public_key("vx-crypt-4", 2, key.data(), key.size()));
    }
    const std::string exact_private(known::crypt4_v2_private.substr(0, 124));
    EXPECT_EQ(decrypt("vx-crypt-4", 2, exact_private, hex(known::crypt4_v2_blob)), gives(std::string(known::plain)));

    const std::string crypt1(known::crypt1_public);
    for (const std::string& key : {crypt1.substr(1), crypt1 + "0", exact_public.substr(1), exact_public + "0"}) {
        const bool crypt1_text = key.size() > 200;
        const char* name = crypt1_text ? "vx-crypt-1" : "vx-crypt-4";
        EXPECT_EQ(encrypt(name, 2, key, "data"), fails(0x900E0001)) << key.size();
        EXPECT_RESULT(vorn_crypt_check_public_key(name, 2, key.data(), key.size()), 0x900E0001);
    }
    // Another version's sizes, and a text that is no packet.
    EXPECT_RESULT(vorn_crypt_check_public_key("vx-crypt-4", 1, exact_public.data(), exact_public.size()), 0x900E0001);
    const std::string no_packet(100, 'a');
    EXPECT_RESULT(vorn_crypt_check_public_key("vx-crypt-4", 2, no_packet.data(), no_packet.size()), 0x900E0001);

    // Filler that is no hex could not go back out in a header, though enciphering never reads it.
    for (const std::string filler : {"zz", "\r\nX-Other: 1\r\n"}) {
        std::string key(known::crypt4_v2_public);
        key.replace(key.size() - filler.size(), filler.size(), filler);
        EXPECT_RESULT(vorn_crypt_check_public_key("vx-crypt-4", 2, key.data(), key.size()), 0x900E0001) << filler;
        EXPECT_OK(encrypt("vx-crypt-4", 2, key, "data").result);
    }
}

TEST_F(CipherSuite, AKeyOfAnotherVersionsGroupIsAnsweredInThatVersion) {
    const KeyPair third = key_pair("vx-crypt-4", 3);
    const Output blob = encrypt("vx-crypt-4", 4, third.public_key, "data");
    ASSERT_OK(blob.result);
    EXPECT_EQ(blob.bytes.substr(8, 4), "4301");
    EXPECT_EQ(decrypt("vx-crypt-4", 3, third.private_key, blob.bytes), gives("data"));
}

// Flips one bit at `offset`, counted from the end when negative.
std::string flipped(std::string blob, std::ptrdiff_t offset, char bit = 1) {
    auto& byte = blob[offset < 0 ? blob.size() + offset : offset];
    byte = static_cast<char>(byte ^ bit);
    return blob;
}

TEST_F(CipherSuite, DamageToCheckedBytesFailsTheIntegrityCheck) {
    const auto blobs = known_blobs();
    const struct {
        size_t blob;
        std::ptrdiff_t offset;
    } cases[] = {
        {0, 152},  // vx-crypt-1: nonce
        {0, 168},  // cipher text
        {0, -1},   // tag
        {1, 68},   // vx-crypt-2: cipher text
        {1, -16},  // MAC
        {2, -40},  // vx-crypt-3: cipher text
        {3, -1},   // vx-crypt-4: MAC
        {3, -17},  // cipher text
        {3, 90},   // IV
    };
    for (const auto& [index, offset] : cases) {
        const Blob& known_blob = blobs[index];
        EXPECT_EQ(decrypt(known_blob.name, known_blob.version, known_blob.key, flipped(known_blob.blob, offset)),
                  fails(0x900E0004))
            << known_blob.name << " at " << offset;
    }
    // vx-crypt-2 checks its cipher text alone: a changed wrapped key gives other bytes.
    const Output changed = decrypt("vx-crypt-2", 1, blobs[1].key, flipped(blobs[1].blob, 40));
    EXPECT_OK(changed.result);
    EXPECT_NE(changed.bytes, known::plain);
    EXPECT_EQ(changed.bytes.size(), known::plain.size());
}

TEST_F(CipherSuite, RefusesMalformedHeadersBeforeAllocatingForThem) {
    const std::string crypt4 = hex(known::crypt4_v2_blob);
    const std::string crypt1 = crypt1_known_blob();
    const auto with = [](std::string blob, size_t offset, std::string_view text) {
        return blob.replace(offset, text.size(), text);
    };
    const struct {
        const char* name;
        std::string blob;
    } cases[] = {
        {"vx-crypt-4", with(crypt4, 4, "0025")},
        {"vx-crypt-4", with(crypt4, 0, "XVXD")},
        {"vx-crypt-4", with(crypt4, 8, "4202")},
        {"vx-crypt-4", with(crypt4, 8, "4501")},
        {"vx-crypt-4", with(crypt4, 16, "008d")},
        {"vx-crypt-4", with(crypt4, 20, "0011")},
        {"vx-crypt-4", with(crypt4, 24, "fffffff0")},
        {"vx-crypt-4", with(crypt4, 24, "0000002g")},
        {"vx-crypt-4", with(crypt4, 32, "000f")},
        {"vx-crypt-4", crypt4.substr(0, crypt4.size() - 1)},
        {"vx-crypt-4", crypt4.substr(0, 35)},
        {"vx-crypt-1", crypt1.substr(0, 167)},
        {"vx-crypt-1", with(crypt1, 4, "ffffffff")},
        {"vx-crypt-1", with(crypt1, 150, "8b")},
        {"vx-crypt-1", crypt1.substr(0, crypt1.size() - 1)},
    };
    const std::string crypt1_key(known::crypt1_private), crypt4_key(known::crypt4_v2_private);
    for (const auto& [name, blob] : cases) {
        const uint64_t requests_before = support::allocator::requests();
        EXPECT_EQ(decrypt(name, 2, name[9] == '1' ? crypt1_key : crypt4_key, blob), fails(0x900E0001)) << blob;
        EXPECT_LT(support::allocator::last_request_size(), 1000U) << support::allocator::requests() - requests_before;
    }
    // Hexadecimal digits of either case.
    const KeyPair pair = key_pair("vx-crypt-4", 2);
    std::string ten = encrypt("vx-crypt-4", 2, pair.public_key, "ten bytes!").bytes;
    ASSERT_EQ(ten.substr(24, 8), "0000000a");
    ten[31] = 'A';
    std::string upper_key = pair.private_key;
    for (char& digit : upper_key) digit = static_cast<char>(std::toupper(digit));
    EXPECT_EQ(decrypt("vx-crypt-4", 2, upper_key, ten), gives("ten bytes!"));
}

TEST_F(CipherSuite, VxCrypt2KeyTextsCheckThemselves) {
    std::string key(known::crypt2_v1_key);
    const std::string blob = hex(known::crypt2_v1_blob);
    std::string last_changed = key;
    last_changed.back() = last_changed.back() == '0' ? '1' : '0';
    std::string upper = key;
    for (char& digit : upper) digit = static_cast<char>(std::toupper(digit));
    EXPECT_EQ(decrypt("vx-crypt-2", 1, upper, blob), gives(std::string(known::plain)));
    EXPECT_EQ(decrypt("vx-crypt-2", 1, last_changed, blob), fails(0x900E0001));
    EXPECT_EQ(decrypt("vx-crypt-2", 1, "02" + key.substr(2), blob), fails(0x900E0001));
    EXPECT_EQ(decrypt("vx-crypt-2", 2, key, blob), fails(0x900E0001)) << "checked with the row of version 2";
    EXPECT_EQ(decrypt("vx-crypt-2", 3, key, blob), fails(0x900E0001));
    EXPECT_EQ(decrypt("vx-crypt-2", 1, key.substr(1), blob), fails(0x900E0001));
    std::string later_header = blob;
    later_header[9] = '3';
    EXPECT_EQ(decrypt("vx-crypt-2", 1, key, later_header), fails(0x900E0001));
}

TEST_F(CipherSuite, VxCrypt2Version0EnciphersUnderTheGivenKey) {
    const std::string key = "000102030405060708090a0b0c0d0e0f";
    const Output blob = encrypt("vx-crypt-2", 0, key, "data");
    ASSERT_OK(blob.result);
    EXPECT_EQ(blob.bytes.substr(8, 4), "2001");
    EXPECT_EQ(decrypt("vx-crypt-2", 0, key, blob.bytes), gives("data"));
    const Output other = decrypt("vx-crypt-2", 0, "ff0102030405060708090a0b0c0d0e0f", blob.bytes);
    EXPECT_NE(other, gives("data"));
    EXPECT_EQ(encrypt("vx-crypt-2", 0, key.substr(2), "data"), fails(0x900E0001));
}

TEST_F(CipherSuite, TheFrameRefusesWhatNoAlgorithmCanUse) {
    const std::string key = "any key";
    EXPECT_EQ(encrypt(nullptr, 0, key, "copied"), gives("copied"));
    EXPECT_EQ(decrypt(nullptr, 0, key, "copied"), gives("copied"));
    EXPECT_EQ(encrypt(nullptr, 0, key, ""), fails(0x900E0001));
    EXPECT_RESULT(vorn_crypt_encrypt(nullptr, 0, nullptr, 0, "data", 4, nullptr, nullptr), 0x900E0001);
    void* out = nullptr;
    uint64_t size = 0;
    EXPECT_RESULT(vorn_crypt_encrypt(nullptr, 0, nullptr, 0, "data", 4, &out, &size), 0x900E0001);
    EXPECT_EQ(encrypt("VX-CRYPT-4", 1, key, "data"), fails(0x900E00C0));
    EXPECT_EQ(encrypt("vx-crypt-5", 1, key, "data"), fails(0x900E00C0));
    EXPECT_EQ(decrypt("vx-crypt-tea", 0, key, "123"), fails(0x900E003D));
    EXPECT_EQ(decrypt("vx-crypt-tea", 0, key, "1234"), gives(""));

    // One byte more than the cipher takes.
    const std::string large(size_t{25} * 1024 * 1024 + 1, 'x');
    const KeyPair pair = key_pair("vx-crypt-4", 2);
    EXPECT_EQ(encrypt("vx-crypt-4", 2, pair.public_key, large), fails(0x900E0001));
    EXPECT_EQ(encrypt("vx-crypt-4", 5, pair.public_key, "data"), fails(0x900E0001));

    stop_packages();
    EXPECT_EQ(encrypt(nullptr, 0, key, "data"), fails(0x900E0007));
    EXPECT_EQ(decrypt("vx-crypt-4", 2, key, "data"), fails(0x900E0007));
    EXPECT_RESULT(key_pair("vx-crypt-4", 2).result, 0x900E0007);
}

TEST_F(CipherSuite, TeaIsTheBlobCipherWithBigEndianWords) {
    const Output blob = encrypt("vx-crypt-tea", 0, "0123456789abcdef and more", known::plain);
    ASSERT_EQ(blob.bytes.size(), known::plain.size() + 4);
    EXPECT_EQ(decrypt("vx-crypt-tea", 0, "0123456789abcdef", blob.bytes), gives(std::string(known::plain)));
    EXPECT_NE(decrypt("vx-crypt-tea", 0, "0123456789abcdeF", blob.bytes), gives(std::string(known::plain)));
}

TEST_F(CipherSuite, NoPrivateOrSharedKeyReachesTheLog) {
    const KeyPair pair = key_pair("vx-crypt-4", 2);
    const std::string shared(known::crypt2_v1_key);
    std::string bad_pair = pair.private_key;
    bad_pair.replace(100, 2, "zz");
    std::string bad_check = shared;
    bad_check[45] = bad_check[45] == '0' ? '1' : '0';
    const std::string other_group = key_pair("vx-crypt-4", 1).private_key;
    const std::string blob = encrypt("vx-crypt-4", 2, pair.public_key, "data").bytes;
    const std::string crypt2_blob = hex(known::crypt2_v1_blob);

    support::Reports reports;
    EXPECT_EQ(decrypt("vx-crypt-4", 2, bad_pair, blob), fails(0x900E0001));
    EXPECT_EQ(decrypt("vx-crypt-4", 1, other_group, blob), fails(0x900E0001));
    EXPECT_EQ(decrypt("vx-crypt-4", 2, pair.private_key.substr(2), blob), fails(0x900E0001));
    EXPECT_EQ(decrypt("vx-crypt-2", 1, bad_check, crypt2_blob), fails(0x900E0001));
    EXPECT_EQ(encrypt("vx-crypt-2", 1, bad_check.substr(1), "data"), fails(0x900E0001));
    const std::vector<std::string> lines = reports.take();
    EXPECT_GE(lines.size(), 10U) << "every refusal explains itself";
    // The digits of the private exponents, behind y and its length, and of the shared key.
    const auto exponent_of = [](const std::string& text) {
        const size_t y_length = std::stoul(text.substr(12, 2), nullptr, 16);
        return text.substr(2 * (14 + y_length), 32);
    };
    for (const std::string& secret : {exponent_of(pair.private_key), exponent_of(other_group), shared.substr(2, 32)}) {
        for (size_t at = 0; at + 8 <= secret.size(); ++at) {
            for (const std::string& line : lines) EXPECT_EQ(line.find(secret.substr(at, 8)), std::string::npos) << line;
        }
    }
}

TEST_F(CipherSuite, AChainGoesOnUnderTheSessionKeyOfItsFirstBlob) {
    using vorn::crypt::Status;
    const auto run = [](vorn::crypt::Chained* operation, const std::string& input, vorn_crypt_context* context) {
        return support::output_of([&](void** out, uint64_t* size) {
            auto** bytes = reinterpret_cast<uint8_t**>(out);
            return static_cast<vorn_result>(
                operation(vorn::bytes_of(input.data(), input.size()), bytes, size, context));
        });
    };
    vorn_crypt_context context{};
    EXPECT_EQ(run(vx_crypt4.decrypt_by_header, hex(known::crypt2_v1_blob), &context), fails(22));

    const KeyPair pair = key_pair("vx-crypt-4", 2);
    const Output first = support::output_of([&](void** out, uint64_t* size) {
        return static_cast<vorn_result>(vx_crypt4.encrypt(pair.public_key.data(), pair.public_key.size(),
                                                          vorn::bytes_of("first", 5), reinterpret_cast<uint8_t**>(out),
                                                          size, 2, &context));
    });
    ASSERT_OK(first.result);
    const Output further = run(vx_crypt4.chained_encrypt, "further", &context);
    ASSERT_OK(further.result);
    EXPECT_EQ(further.bytes.substr(0, 12), "XVXC00242001");
    EXPECT_EQ(run(vx_crypt4.decrypt_by_header, further.bytes, &context), gives("further"));
    EXPECT_EQ(run(vx_crypt4.decrypt_by_header, first.bytes, &context), fails(22)) << "no vx-crypt-4 key";
    EXPECT_EQ(run(vx_crypt4.decrypt_by_header, "XVXC", &context), fails(22));
    EXPECT_EQ(vx_crypt1.chained_encrypt, nullptr);
}

TEST_F(CipherSuite, RefusedMemoryLeavesNothingBehind) {
    const KeyPair pair = key_pair("vx-crypt-4", 2);
    const Output blob = encrypt("vx-crypt-4", 2, pair.public_key, "data");
    for (const char* name : {"vx-crypt-1", "vx-crypt-2", "vx-crypt-4"}) {
        samples::expect_whole_or_out_of_memory("", [&] {
            const KeyPair made = key_pair(name, 2);
            return Output{made.result};
        });
    }
    samples::expect_whole_or_out_of_memory("data", [&] {
        const Output sealed = encrypt("vx-crypt-4", 2, pair.public_key, "data");
        return sealed.result ? sealed : decrypt("vx-crypt-4", 2, pair.private_key, sealed.bytes);
    });
    samples::expect_whole_or_out_of_memory("data",
                                           [&] { return decrypt("vx-crypt-4", 2, pair.private_key, blob.bytes); });
}

}  // namespace
