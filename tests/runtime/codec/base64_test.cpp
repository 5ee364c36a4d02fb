/*
 * Checks Base64 encoding, decoding and the size calculation against fixed texts. Two helpers turn
 * each call into an Output, so that a case compares result and bytes in one step.
 */
#include "runtime/codec/base64.h"

#include "samples.h"

namespace {

using namespace std::string_literals;
using samples::fails;
using samples::gives;
using support::Output;

struct Base64 : support::Fixture {};

// The encoder writes a char pointer while output_of expects a void pointer, hence the detour
// through text.
Output encode(std::string_view data, bool terminate = false) {
    return support::output_of([&](void** block, uint64_t* size) {
        char* text = nullptr;
        const vorn_result result = vorn_base64_encode(data.data(), data.size(), &text, size, terminate);
        *block = text;
        return result;
    });
}

Output decode(std::string_view text, bool terminate = false) {
    return support::output_of([&](void** data, uint64_t* size) {
        return vorn_base64_decode(text.data(), text.size(), data, size, terminate);
    });
}

TEST_F(Base64, ConvertsTheKnownTextsBothWays) {
    // The long case is 48 bytes whose six-bit groups count upwards: 00 10 83 splits into 0, 1, 2,
    // 3 and gives "ABCD".
    const std::pair<std::string, std::string> cases[] = {
        // RFC 4648.
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // The symbols 0 to 63.
        {samples::from_hex("00108310518720928b30d38f41149351559761969b71d79f"
                           "8218a39259a7a29aabb2dbafc31cb3d35db7e39ebbf3dfbf"),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    };
    for (const auto& [data, text] : cases) {
        EXPECT_EQ(encode(data), gives(text));
        EXPECT_EQ(decode(text), gives(data));
        // The terminating NUL is included in the reported size, in both directions.
        EXPECT_EQ(encode(data, true), gives(text + '\0'));
        EXPECT_EQ(decode(text, true), gives(data + '\0'));
    }
}

TEST_F(Base64, DecodingForgivesLayoutButNotForeignCharacters) {
    // In "-_8" the symbols stand for 62, 63 and 60, which join to FB FF. The lone Y after "YWJj"
    // holds six bits, too few for a byte, and is dropped.
    const std::pair<std::string, Output> cases[] = {
        {" YW\0J\tj\r\n"s, gives("abc")},
        {"-_8", gives("\xFB\xFF")},
        {"YQ==garbage*", gives("a")},
        {"YWJjY", gives("abc")},
        {"  ", gives("")},
        // An unpadded last group counts, whatever length the blanks give the text.
        {"YQ", gives("a")},
        {"YQ\r\n", gives("a")},
        {"YWJjYWI\n", gives("abcab")},

        {"YWJ*", fails(0x900F0009)},
        {"YWJ\xC3", fails(0x900F0009)},
        {"Y===", fails(0x900F0009)},
        {"YWJj=", fails(0x900F0009)},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(decode(text), expected) << text;
}

TEST_F(Base64, SizeIsTheRoomThatEncodingTakes) {
    uint64_t size = 0;
    // The room may exceed the text: three bytes encode to four characters, yet six are asked for.
    // Four bytes need eight and the NUL, so nine.
    EXPECT_OK(vorn_base64_encoded_size(3, &size, false));
    EXPECT_EQ(size, 6U);
    EXPECT_OK(vorn_base64_encoded_size(4, &size, true));
    EXPECT_EQ(size, 9U);
    EXPECT_RESULT(vorn_base64_encoded_size(UINT64_MAX / 4, &size, false), 0x900F0001);
    EXPECT_RESULT(vorn_base64_encoded_size(3, nullptr, false), 0x900F0001);
}

TEST_F(Base64, NeedsInputAndMemory) {
    // Empty input is refused, whereas blanks alone decode to nothing.
    EXPECT_EQ(encode(""), fails(0x900F0001));
    EXPECT_EQ(decode(""), fails(0x900F0001));

    const support::allocator::Refusal refusal;
    EXPECT_EQ(encode("a"), fails(0x900F0002));
    EXPECT_EQ(decode("YQ"), fails(0x900F0002));
}

}  // namespace
