// The known bytes are those of the default settings, worked out apart from the library.
#include "runtime/codec/blob.h"

#include "runtime/codec/blob_cipher.h"
#include "runtime/codec/tea.h"
#include "runtime/core/bytes.h"
#include "runtime/core/random.h"
#include "samples.h"
#include "support/reports.h"
#include "support/source.h"

namespace {

using samples::fails;
using samples::from_hex;
using samples::gives;
using support::Output;
using support::output_of;
using support::source_of;

// 21 bytes are two TEA blocks of eight and five bytes more, so the partial last block is covered
// too.
const std::string text = "Twenty-one characters";
constexpr std::string_view the_key = "0123456789abcdef";
// Every combination of the two low bits. Odd values encipher the payload and need a key.
constexpr uint8_t all_flags[] = {0, 1, 2, 3};

// ---- The cipher ----

struct BlobCipher : support::Fixture {
    // Encryption draws its nonce from the random package, which therefore has to be running.
    BlobCipher() : Fixture({vorn::steps::random}) {}
};

// Both directions share one signature, so one helper serves them. The room goes in as the capacity
// and comes back as the number of bytes written; the question marks make it visible whether the
// unused part was zeroed.
Output run(decltype(vorn_crypt4_encrypt)* direction, std::string_view key, std::string_view data, uint64_t room = 64) {
    std::string out(room, '?');
    const vorn_result result = direction(key.data(), key.size(), data.data(), data.size(), out.data(), &room);
    if (result != 0) return fails(result);
    EXPECT_EQ(out.find_first_not_of('\0', room), out.npos) << "the rest of the room is zeroed";
    return gives(out.substr(0, room));
}

TEST_F(BlobCipher, TeaGivesTheKnownKeyStreamsInPlaceAndAtEveryLength) {
    // Where the plain bytes are zero, the output is the key stream itself, because the cipher only
    // combines the two by exclusive or.
    const struct {
        std::endian order;
        std::string key, start, plain, enciphered;
    } cases[] = {
        // The published vector of TEA.
        {std::endian::big, std::string(16, 0), std::string(8, 0), std::string(8, 0), "41ea3a0a94baa940"},
        {std::endian::big, std::string(the_key), "start-up", text, "3bd427101270239d2d6d04cebde6288ef8b94fcf62"},
        {std::endian::little, std::string(the_key), "start-up", text, "0acc463cb49569217f2a0284d5e249ea8b95cf343c"},
    };
    for (const auto& [order, key, start, plain, enciphered] : cases) {
        // Input and output are the same buffer. Each shorter length must give the start of the
        // full result and leave the bytes after it untouched, also at the block edges 8 and 16.
        for (size_t n = 0; n <= plain.size(); ++n) {
            std::string data = plain;
            vorn_tea_ofb(order, vorn::bytes_of(key.data(), 16).first<16>(), vorn::bytes_of(start.data(), 8).first<8>(),
                         data.data(), n, data.data());
            EXPECT_EQ(data, from_hex(enciphered).substr(0, n) + plain.substr(n)) << n;
        }
    }
}

TEST_F(BlobCipher, KeysAreCutOrFilledToSixteenBytes) {
    // Four bytes of nonce come first, here 01020304, then 21 enciphered bytes, 25 in all. The
    // second key below agrees with the first in its leading sixteen bytes, so the same data opens
    // with it.
    const std::string under_the_key = from_hex("01020304d2cd5e8b7d38847706bd33edaf482e5556434d604a");
    const std::string under_short = from_hex("010203046c5016e6082a9dc480cb9ef79a66b2b3b0ed832221");
    EXPECT_EQ(run(vorn_crypt4_decrypt, the_key, under_the_key), gives(text));
    EXPECT_EQ(run(vorn_crypt4_decrypt, "0123456789abcdef and more", under_the_key), gives(text));
    EXPECT_EQ(run(vorn_crypt4_decrypt, "short", under_short), gives(text));
}

TEST_F(BlobCipher, EveryEncryptionHasItsOwnNonce) {
    // Exactly enough room: 4 bytes of nonce and 21 of text. Decrypting needs only the 21.
    const std::string one = run(vorn_crypt4_encrypt, the_key, text, 25).bytes;
    const std::string other = run(vorn_crypt4_encrypt, the_key, text).bytes;
    // Compares what follows the nonce, so that the enciphered text itself has to differ.
    EXPECT_NE(one.substr(4), other.substr(4));
    EXPECT_EQ(run(vorn_crypt4_decrypt, the_key, one, 21), gives(text));
    EXPECT_EQ(run(vorn_crypt4_decrypt, the_key, other), gives(text));
}

TEST_F(BlobCipher, NeedsAKeyANonceAndRoom) {
    EXPECT_EQ(run(vorn_crypt4_encrypt, "", text), fails(0x900E0001));
    EXPECT_EQ(run(vorn_crypt4_decrypt, {}, text), fails(0x900E0001));
    // One byte less than the 25 needed. For decrypting, the 21 bytes count as 4 of nonce and 17 of
    // data, so a room of 16 is also one short.
    EXPECT_EQ(run(vorn_crypt4_encrypt, the_key, text, 24), fails(0x900E0008));
    EXPECT_EQ(run(vorn_crypt4_decrypt, the_key, text, 16), fails(0x900E0008));
    // Three bytes cannot hold a nonce; four hold a nonce and no data, which is valid and gives an
    // empty result.
    EXPECT_EQ(run(vorn_crypt4_decrypt, the_key, "123"), fails(0x900E0001));
    EXPECT_EQ(run(vorn_crypt4_decrypt, the_key, "1234"), gives(""));

    stop_packages();
    EXPECT_EQ(run(vorn_crypt4_encrypt, the_key, text), fails(0x900A0007));
}

TEST_F(BlobCipher, WritesMetrics) {
    support::Reports reports;
    run(vorn_crypt4_decrypt, the_key, run(vorn_crypt4_encrypt, the_key, text).bytes);
    // Each metric carries the size of the input: 21 plain bytes going in, then 25 with the nonce.
    EXPECT_THAT(reports.take(), testing::ElementsAre(testing::EndsWith("|dataencode encrypt|21|0x00000000|"),
                                                     testing::EndsWith("|dataencode decrypt|25|0x00000000|")));
}

// ---- Blobs ----

struct Blobs : support::Fixture {
    Blobs() : Fixture({vorn::steps::data_encode, vorn::steps::stream}) {}
};

Output encode(std::string_view data, uint8_t flags, std::string_view key = the_key) {
    return output_of([&](void** blob, uint64_t* size) {
        return vorn_dataencode_encode(data.data(), data.size(), blob, size, flags, key.data(), key.size());
    });
}

Output encode_stream(const vorn::Ref<vorn_stream_record>& source, uint8_t flags, std::string_view key = the_key) {
    return output_of([&](void** blob, uint64_t* size) {
        return vorn_dataencode_encode_stream(source.get(), blob, size, flags, key.data(), key.size());
    });
}

Output decode(std::string_view blob, std::string_view key = the_key) {
    return output_of([&](void** data, uint64_t* size) {
        const vorn_result result = vorn_dataencode_decode(blob.data(), blob.size(), data, size, key.data(), key.size());
        // The size is compared first, so the byte after the data is read only if the block really
        // has one. The NUL is not part of the reported size.
        EXPECT_TRUE(result != 0 || (vorn_memory_size(*data) > *size && static_cast<char*>(*data)[*size] == '\0'))
            << "a NUL follows the data";
        return result;
    });
}

TEST_F(Blobs, KnownBlobsAreReadAndThoseWithoutANonceWritten) {
    // The two low bits of the flags decide how the payload is stored; 0xFC sets only the others,
    // which are kept in the blob but leave the payload as it is.
    const std::pair<uint8_t, std::string> cases[] = {
        {0, from_hex("585631004552ec6c4552ec6c") + text},
        {0xFC, from_hex("585631fc4552ec6c4552ec6c") + text},
        {1, from_hex("585631019cd85dfe4552ec6c01020304d2cd5e8b7d38847706bd33edaf482e5556434d604a")},
        {2, from_hex("585631025978f48d4552ec6c3030303030303135"
                     "78010b294fcd2ba9d4cdcf4b5548ce482c4a4c2e492d2a06005962083b")},
        {3, from_hex("58563103e636e4754552ec6c01020304b68a0bd53971982d"
                     "10d918a788e4779de1fae7596cefe515d19e84f54ce37b3c7490e0f57b")},
    };
    for (const auto& [flags, blob] : cases) {
        SCOPED_TRACE(int{flags});
        EXPECT_EQ(decode(blob), gives(text));
        // Odd flags put a fresh nonce in the blob, so its bytes cannot be foretold and only
        // reading is compared. The even ones need no key either way.
        if (flags & 1) continue;
        EXPECT_EQ(decode(blob, {}), gives(text));
        EXPECT_EQ(encode(text, flags, {}), gives(blob));
        EXPECT_EQ(encode_stream(source_of(text), flags, {}), gives(blob));
    }
}

TEST_F(Blobs, WhatEitherEncoderWritesComesBack) {
    // A single byte, bytes without a pattern and a long run of one character, each through both
    // encoders with all flags.
    for (const std::string& data : {std::string("a"), samples::noise(5000), std::string(100'000, 'x')}) {
        for (const uint8_t flags : all_flags) {
            SCOPED_TRACE(testing::Message() << data.size() << " bytes, flags " << int{flags});
            EXPECT_EQ(decode(encode(data, flags).bytes), gives(data));
            EXPECT_EQ(decode(encode_stream(source_of(data, 333), flags).bytes), gives(data));
        }
    }
}

TEST_F(Blobs, EveryChangedOrMissingByteIsNoticed) {
    constexpr size_t flags_offset = 3;
    for (const uint8_t flags : all_flags) {
        const std::string blob = encode(text, flags).bytes;
        for (size_t at = 0; at < blob.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "byte " << at << ", flags " << int{flags});
            std::string changed = blob;
            // Flips one bit at a time. In the flags byte 0x10 lies outside the two bits that
            // matter and no check covers it, so the text still reads; anywhere else the change is
            // noticed.
            changed[at] ^= 0x10;
            EXPECT_EQ(decode(changed), at == flags_offset ? gives(text) : fails(0x90100009));
            // Every shorter start of the blob is refused as well, down to the empty one.
            EXPECT_EQ(decode(blob.substr(0, at)), fails(0x90100009));
        }
    }
}

TEST_F(Blobs, EncipheredBlobsNeedTheirKey) {
    // The two encoders report a missing key differently: the buffer one gives the cipher's own
    // result, the stream one 0x90100001.
    EXPECT_EQ(encode(text, 1, {}), fails(0x900E0001));
    EXPECT_EQ(encode_stream(source_of(text), 1, ""), fails(0x90100001));

    const std::string blob = encode(text, 1).bytes;
    EXPECT_EQ(decode(blob, {}), fails(0x90100001));
    // A wrong key cannot be told from damaged data. With flag 2 set as well, the failure shows up
    // under another result.
    EXPECT_EQ(decode(blob, "another key"), fails(0x90100009));
    EXPECT_EQ(decode(encode(text, 3).bytes, "another key"), fails(0x900700C3));
}

TEST_F(Blobs, PayloadShorterThanANonceIsRefusedBeforeAllocating) {
    // No check covers the flags.
    std::string blob = encode("abc", 0).bytes;
    // Makes the plain three-byte payload pass for an enciphered one, which would need at least the
    // four bytes of a nonce.
    blob[3] = 1;
    // Created only now, since building the blob above had to allocate. It also records whether
    // decoding tried to.
    const support::allocator::Refusal refusal;
    EXPECT_EQ(decode(blob), fails(0x900E0001));
    EXPECT_FALSE(refusal.happened());
}

TEST_F(Blobs, NoDataAndCutDataAreNotSealed) {
    for (const uint8_t flags : all_flags) {
        SCOPED_TRACE(int{flags});
        EXPECT_EQ(encode("", flags), fails(0x90100001));
        EXPECT_EQ(encode_stream(source_of(""), flags), fails(0x90100001));
        // An empty reference passes a null stream, which is refused like a stream without data.
        EXPECT_EQ(encode_stream({}, flags), fails(0x90100001));
        // The stream's own failure is passed on unchanged, and no blob is made from the part
        // already read.
        EXPECT_EQ(encode_stream(source_of(samples::noise(5000), 333, 0x9004008D), flags), fails(0x9004008D));
    }
}

TEST_F(Blobs, AreRecognisedByTheMagicAndOneMoreByte) {
    const std::pair<std::string_view, bool> cases[] = {{"XV1?", true}, {"XV1", false}, {"XV2?", false}, {"", false}};
    for (const auto& [buffer, expected] : cases) {
        // Starts as the opposite of the expected answer, so a call that writes nothing fails the
        // test.
        bool is_encoded = !expected;
        EXPECT_OK(vorn_dataencode_is_encoded(buffer.data(), buffer.size(), &is_encoded));
        EXPECT_EQ(is_encoded, expected) << buffer;
    }
    EXPECT_RESULT(vorn_dataencode_is_encoded("XV1?", 4, nullptr), 0x90100001);
}

TEST_F(Blobs, OnlyBuffersNeedThePackage) {
    // Made while the package still runs, so that decoding afterwards can fail only for want of it.
    const std::string blob = encode(text, 2).bytes;
    ASSERT_OK(vorn_dataencode_shutdown());
    EXPECT_EQ(encode(text, 2), fails(0x90100007));
    EXPECT_EQ(decode(blob), fails(0x90100007));
    // The stream encoder works without the package and, as flag 2 brings no nonce, gives the same
    // bytes as the buffer encoder did.
    EXPECT_EQ(encode_stream(source_of(text), 2), gives(blob));
}

TEST_F(Blobs, SurviveEveryRefusedAllocation) {
    // A failed encoding is passed through as it is, so an attempt ends either with the decoded
    // text or with the error of whichever step failed.
    const auto read_back = [](const Output& blob) { return blob.result == 0 ? decode(blob.bytes) : blob; };
    const auto source = source_of(text);
    for (const uint8_t flags : all_flags) {
        SCOPED_TRACE(int{flags});
        samples::expect_whole_or_out_of_memory(text, [&] { return read_back(encode(text, flags)); });
        samples::expect_whole_or_out_of_memory(text, [&] {
            // One source serves all attempts, and an earlier one may have read part or all of it,
            // so each has to start again from the beginning.
            EXPECT_OK(vorn_stream_rewind(source.get()));
            return read_back(encode_stream(source, flags));
        });
    }
}

}  // namespace
