/*
 * Pins down the runtime's text functions: UTF-8 and UTF-16 conversion, counting, comparing,
 * copying, searching and editing, and numbers to and from text. The macros below stand for
 * characters of two, three and four bytes. The four-byte one matters most: the decoder refuses it,
 * so functions that decode stop there, while the encoder and the plain duplicate take it.
 */
#include "runtime/text/string.h"

#include <string>
#include <vector>

#include "runtime/text/numbers.h"
#include "support/fixture.h"

namespace {

using support::take_text;
using testing::ElementsAre;

struct Strings : support::Fixture {};

#define E_ACUTE "\xC3\xA9"
#define EURO "\xE2\x82\xAC"
#define EMOJI "\xF0\x9F\x98\x80"

TEST_F(Strings, OneCharacterIsDecodedOrRefused) {
    // Overlong forms and surrogates are accepted: \xC1\x81 gives 0x41 and \xED\xA0\x80 gives
    // 0xD800. The terminator is a valid character of length 1. On invalid input code and length
    // are both 0 and the cursor stays put, so such a text also counts as empty.
    const struct {
        const char* text;
        uint32_t code;
        uint64_t length;  // 0 when invalid
    } cases[] = {
        {"A", 0x41, 1},        {E_ACUTE, 0xE9, 2},          {EURO, 0x20AC, 3}, {"", 0, 1},     {"\xC0\x80", 0, 2},
        {"\xC1\x81", 0x41, 2}, {"\xED\xA0\x80", 0xD800, 3}, {EMOJI, 0, 0},     {"\x80", 0, 0}, {"\xE2\x82", 0, 0},
        {"\xC3(", 0, 0},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.text);
        const char* cursor = one.text;
        uint64_t length = 0;
        EXPECT_EQ(vorn_utf_next_char(&cursor, &length), one.code);
        EXPECT_EQ(length, one.length);
        EXPECT_EQ(cursor, one.text + one.length);
        EXPECT_EQ(vorn_string_is_empty(one.text), one.code == 0);
        EXPECT_RESULT(vorn_utf_validate(one.text), one.length != 0 ? 0 : 0x900503A0);
    }
}

TEST_F(Strings, ACharacterIsEncodedOnlyWithAByteToSpare) {
    const std::pair<uint32_t, std::string> cases[] = {
        {0x7F, "\x7F"},
        {0xE9, E_ACUTE},
        {0x20AC, EURO},
        {0x1F600, EMOJI},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    };
    // A size equal to the encoded length is refused and one byte more is enough. The longest row
    // takes 6 bytes, so it needs 7 of the 8 in the buffer.
    for (const auto& [code, bytes] : cases) {
        char buffer[8] = {};
        uint64_t length = 0;
        EXPECT_RESULT(vorn_utf_encode_char(buffer, bytes.size(), code, &length), 0x90050008);
        EXPECT_OK(vorn_utf_encode_char(buffer, bytes.size() + 1, code, &length));
        EXPECT_EQ(std::string(buffer, length), bytes);
    }
}

TEST_F(Strings, CountsStopAtAnInvalidCharacter) {
    EXPECT_EQ(vorn_string_size(nullptr), 0U);
    EXPECT_EQ(vorn_string_size(""), 1U);
    EXPECT_EQ(vorn_utf_char_count("a" E_ACUTE), 2U);
    // The invalid byte adds one to the count and ends it, whereas the byte length below stops
    // before the invalid sequence.
    EXPECT_EQ(vorn_utf_char_count("ab\xFFzz"), 3U);
    EXPECT_EQ(vorn_utf_char_count(EMOJI), 1U);
    EXPECT_EQ(vorn_utf_bytes_for_chars(EURO E_ACUTE "x", 2), 5U);
    EXPECT_EQ(vorn_utf_bytes_for_chars("a" EMOJI "x", 9), 1U);
}

TEST_F(Strings, CharacterClassesAreThoseOfTheCLocale) {
    for (int c = -1; c < 256; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(vorn_string_is_digit(c), std::isdigit(c) != 0);
        EXPECT_EQ(vorn_string_is_alnum(c), std::isalnum(c) != 0);
        EXPECT_EQ(vorn_string_is_xdigit(c), std::isxdigit(c) != 0);
        EXPECT_EQ(vorn_string_is_space(c), std::isspace(c) != 0);
        EXPECT_EQ(vorn_string_is_print(c), c >= 0x20 && c <= 0x7E);
    }
}

TEST_F(Strings, ComparisonsPutNullFirstAndFoldOnlyAscii) {
    EXPECT_TRUE(vorn_string_equal("Track@", "tRACK@", true));
    EXPECT_FALSE(vorn_string_equal("Track", "track", false));
    // These two characters differ by 0x20, just as a capital and its small letter do, so folding
    // must first check for a letter.
    EXPECT_FALSE(vorn_string_equal("@", "`", true));
    EXPECT_FALSE(vorn_string_equal("ab", "abc", true));
    EXPECT_FALSE(vorn_string_equal(E_ACUTE, "\xC3\x89", true));
    EXPECT_FALSE(vorn_string_equal("", nullptr, true));
    EXPECT_TRUE(vorn_string_equal(nullptr, nullptr, true));

    const std::pair<const char*, const char*> ascending[] = {{nullptr, ""}, {"ab", "abc"}, {"B", "a"}, {"z", E_ACUTE}};
    for (const auto& [lower, higher] : ascending) {
        EXPECT_EQ(vorn_string_compare(lower, higher), -1);
        EXPECT_EQ(vorn_string_compare(higher, lower), 1);
        EXPECT_EQ(vorn_string_compare_n(lower, higher, 3), -1);
        EXPECT_EQ(vorn_string_compare_n(higher, lower, 3), 1);
    }
    EXPECT_EQ(vorn_string_compare_n(EURO "bX", EURO "bY", 2), 0);
    EXPECT_EQ(vorn_string_compare_n("a\xFF", "a" EURO, 2), 1);

    int32_t difference = 0;
    uint64_t equal = 0;
    EXPECT_OK(vorn_utf_compare_ex("ABa", "abD", 9, false, &difference, &equal, nullptr, nullptr));
    // With the flag false, case is folded: two letters match, then 0x61 - 0x64 gives -3. Unfolded,
    // the first letters would already differ.
    EXPECT_EQ(difference, -3);
    EXPECT_EQ(equal, 2U);
    EXPECT_RESULT(vorn_utf_compare_ex("ab", "a\xFF", 9, true, nullptr, nullptr, nullptr, nullptr), 0x900503A0);

    const char *a = nullptr, *b = nullptr, *same = "same";
    EXPECT_EQ(vorn_string_common_prefix(EURO "5 off", EURO "50", &a, &b), 2U);
    EXPECT_STREQ(a, " off");
    EXPECT_STREQ(b, "0");
    EXPECT_EQ(vorn_string_common_prefix(same, same, &a, nullptr), 4U);
    EXPECT_EQ(a, same + 4);
}

TEST_F(Strings, CopiesTakeWholeCharactersAndAlwaysTerminate) {
    // Sizes are in bytes and include the terminator: ab and the accented letter need 5, so size 4
    // keeps ab and still succeeds. Size 0 writes nothing. After an error the text copied so far
    // stays, terminated.
    const struct {
        const char* source;
        uint64_t size, max_chars;
        const char* copy;
        vorn_result result;
    } cases[] = {
        {"ab" E_ACUTE, 4, 9, "ab", 0},
        {"ab" E_ACUTE, 5, 9, "ab" E_ACUTE, 0},
        {EURO EURO, 9, 1, EURO, 0},
        {"abc", 1, 9, "", 0},
        {"abc", 0, 9, "old", 0},
        {"a\xC3(b", 9, 9, "a\xC3(b", 0},
        {"a" EMOJI, 9, 9, "a", 0x900503A0},
        {"a\xE2\x82", 9, 9, "a", 0x900503A0},
    };
    for (const auto& one : cases) {
        char copy[9] = "old";
        EXPECT_RESULT(vorn_utf_copy_ex(copy, one.size, one.source, one.max_chars), one.result) << one.source;
        EXPECT_STREQ(copy, one.copy);
    }

    char text[8] = "old";
    EXPECT_STREQ(vorn_string_copy(text, sizeof text, nullptr), "old");
    EXPECT_STREQ(vorn_string_concat(text, 3, "x"), "old");
    // Five letters, 3 bytes for the euro sign and the terminator make 9, one more than the buffer
    // has, so the euro sign is dropped whole.
    EXPECT_STREQ(vorn_string_concat(text, sizeof text, "er" EURO), "older");
    EXPECT_EQ(vorn_string_copy(nullptr, 1, "x"), nullptr);
}

TEST_F(Strings, DuplicatesAreWholeCutOrPadded) {
    EXPECT_EQ(take_text(vorn_string_dup(EMOJI "!")), EMOJI "!");
    EXPECT_EQ(take_text(vorn_string_dup_n(EURO EURO "x", 2)), EURO EURO);
    // UINT64_MAX / 4 + 1 is 2^62; at 4 bytes a character the product would wrap to 0 in 64 bits.
    EXPECT_EQ(take_text(vorn_string_dup_n("all", UINT64_MAX / 4 + 1)), "all");
    EXPECT_EQ(take_text(vorn_string_dup_padded("abc", 6, '.')), "abc..");
    EXPECT_EQ(take_text(vorn_string_dup_padded("abcdefgh", 6, '.')), "abcde");
    EXPECT_EQ(vorn_string_dup(nullptr), nullptr);

    const support::allocator::Refusal refusal;
    EXPECT_EQ(vorn_string_dup("a"), nullptr);
    EXPECT_EQ(vorn_string_dup_n("a", 1), nullptr);
    EXPECT_EQ(vorn_string_dup_padded("a", 2, ' '), nullptr);
}

TEST_F(Strings, SearchesEndAtAnInvalidCharacter) {
    // In aaab the match of aab fails at the first a and must start afresh at the second. An empty
    // pattern is found at the start, yet has no text after it. The \xFF literal is split because
    // the letters a and b would extend the hex escape.
    const struct {
        const char *text, *pattern, *found, *after;
    } cases[] = {
        {"abcabc", "ca", "cabc", "bc"},
        {"aaab", "aab", "aab", ""},
        {"5" EURO "!", EURO, EURO "!", "!"},
        {"abc", "", "abc", nullptr},
        {"abc", "bcd", nullptr, nullptr},
        {"abc", "B", nullptr, nullptr},
        {EMOJI "x", "x", nullptr, nullptr},
        {"a\xFF"
         "ab",
         "ab", nullptr, nullptr},
        {nullptr, "a", nullptr, nullptr},
    };
    for (const auto& one : cases) {
        EXPECT_STREQ(vorn_string_find(one.text, one.pattern), one.found) << one.pattern;
        EXPECT_STREQ(vorn_string_find_after(one.text, one.pattern), one.after) << one.pattern;
    }

    EXPECT_STREQ(vorn_string_find_char("a" EURO "b" EURO, 0x20AC), EURO "b" EURO);
    EXPECT_STREQ(vorn_string_find_last_char("/a/b\xFF/c", '/'), "/b\xFF/c");
    EXPECT_EQ(vorn_string_find_char("abc", 0), nullptr);
}

TEST_F(Strings, EditsWorkInPlace) {
    char text[] = "  a,b;;c ";
    char* cursor = nullptr;
    char separator = 0;
    std::vector<std::string> tokens;
    // The first call passes the text and later ones null, so the position lives in cursor. A run
    // of separators gives no empty token: the first semicolon after b is reported and the second
    // skipped.
    for (char* from = text; const char* token = vorn_string_tokenize(from, ",; ", &cursor, &separator);
         from = nullptr) {
        tokens.push_back(token + std::string(1, separator));
    }
    EXPECT_THAT(tokens, ElementsAre("a,", "b;", "c "));
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(separator, 0);

    char padded[] = " \tx " E_ACUTE " \r\n", blank[] = "   ", mixed[] = "AZ@[\xC3\x89";
    EXPECT_STREQ(vorn_string_trim(padded), "x " E_ACUTE);
    EXPECT_STREQ(vorn_string_trim(blank), "");
    EXPECT_STREQ(vorn_string_to_lower_ascii(mixed), "az@[\xC3\x89");
}

TEST_F(Strings, WideTextsConvertBothWays) {
    vorn::Block<char16_t> wide;
    char* text = nullptr;
    ASSERT_OK(vorn_utf_to_wide_alloc("A" E_ACUTE EURO, wide.out(), true));
    // The flag true swaps the bytes of each unit, so 0x20AC becomes 0xAC20. The way back needs the
    // same flag.
    EXPECT_EQ(std::u16string(wide.get()), u"\u4100\uE900\uAC20");
    ASSERT_OK(vorn_utf_from_wide_alloc(wide.get(), &text, true));
    EXPECT_EQ(take_text(text), "A" E_ACUTE EURO);
    ASSERT_OK(vorn_utf_from_wide_alloc(u"\U0001F600", &text, false));
    // The surrogates 0xD83D and 0xDE00 are encoded one by one, 3 bytes each, so the result differs
    // from EMOJI.
    EXPECT_EQ(take_text(text), "\xED\xA0\xBD\xED\xB8\x80");

    char buffer[3];
    uint64_t size = 2;
    // The source size is in bytes, so 4 covers A and its terminator. On entry size is the room, on
    // return the bytes written. The encoder wants a byte to spare, so room 2 stops after A and
    // room 3 takes both.
    EXPECT_RESULT(vorn_utf_from_wide(u"A", 4, buffer, &size, false), 0x90050008);
    EXPECT_EQ(size, 1U);
    size = 3;
    EXPECT_OK(vorn_utf_from_wide(u"A", 4, buffer, &size, false));
    EXPECT_EQ(size, 2U);
    EXPECT_RESULT(vorn_utf_from_wide(u"A", 3, buffer, &size, false), 0x900503A1);
    EXPECT_RESULT(vorn_utf_to_wide(EURO, 2, wide.get(), &size, false), 0x900503A0);
    EXPECT_RESULT(vorn_utf_to_wide_alloc("A\xE9"
                                         "A",
                                         wide.out(), false),
                  0x900503A0);

    const support::allocator::Refusal refusal;
    EXPECT_RESULT(vorn_utf_to_wide_alloc("A", wide.out(), false), 0x90030002);
    EXPECT_RESULT(vorn_utf_from_wide_alloc(u"A", &text, false), 0x90030002);
}

TEST(Numbers, TruthIsANumberOrOneOfFourWords) {
    for (const char* text : {"TRUE", "Yes", "y", "On", "2", "007", "1abc"})
        EXPECT_TRUE(vorn_string_to_bool(text)) << text;
    // A word must match whole, so onward fails. A number may have a tail, but 0x1 reads as 0
    // because its digits stop at x. Spaces and signs are not skipped.
    for (const char* text : {"0", "0x1", "yes please", "onward", "t", "false", " 1", "-1", ""}) {
        EXPECT_FALSE(vorn_string_to_bool(text)) << text;
    }
    EXPECT_FALSE(vorn_string_to_bool(nullptr));
}

TEST(Numbers, DecimalsSaturate) {
    // Values out of range are clamped, not cut: 4294967297 would leave 1 in 32 bits, and the last
    // text, 10 * 2^64, would leave 0 in 64. The unsigned read does wrap -2 to 4294967294, yet
    // gives the maximum for INT64_MIN.
    const struct {
        const char* text;
        int32_t as_int;
        uint32_t as_uint;
        int64_t as_long;
    } cases[] = {
        {" \t+42x", 42, 42, 42},
        {"-1", -1, 4294967295, -1},
        {"-2", -2, 4294967294, -2},
        {"x1", 0, 0, 0},
        {nullptr, 0, 0, 0},
        {"4294967294", INT32_MAX, 4294967294, 4294967294},
        {"4294967297", INT32_MAX, UINT32_MAX, 4294967297},
        {"-9223372036854775808", INT32_MIN, UINT32_MAX, INT64_MIN},
        {"184467440737095516160", INT32_MAX, UINT32_MAX, INT64_MAX},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(vorn_string_to_int(one.text), one.as_int);
        EXPECT_EQ(vorn_string_to_uint(one.text), one.as_uint);
        EXPECT_EQ(vorn_string_to_long(one.text, nullptr, 10), one.as_long);
    }
}

TEST(Numbers, OtherBasesReadAsInTheCLibrary) {
    // Base 0 takes the base from the prefix: 0179 is octal and stops at the 9, giving 15. Where
    // there are no digits, the end is the very start of the text, before any space.
    for (const char* text : {"0x1Fg", "-0XfF", "0179", "zz!", " -", "102", ""}) {
        for (const int base : {0, 2, 8, 16, 36}) {
            const char* end = nullptr;
            char* expected_end = nullptr;
            EXPECT_EQ(vorn_string_to_long(text, &end, base), std::strtoll(text, &expected_end, base));
            EXPECT_EQ(end, expected_end) << text << " in base " << base;
        }
    }
}

TEST(Numbers, ASmallBufferKeepsTheLowDigits) {
    char text[vorn::number_text_size];
    EXPECT_STREQ(vorn_string_from_int64(INT64_MIN, text, sizeof text), "-9223372036854775808");
    EXPECT_STREQ(vorn_string_from_uint64(UINT64_MAX, text, sizeof text), "18446744073709551615");
    EXPECT_STREQ(vorn_string_from_int(-123, text, 5), "-123");
    // Digits are kept from the right: room 4 holds three and the terminator, so the sign is lost.
    EXPECT_STREQ(vorn_string_from_int(-123, text, 4), "123");
    EXPECT_STREQ(vorn_string_from_uint(1203, text, 3), "03");
    // Size 0 writes nothing, so this sees the text that the call before left; the order of these
    // lines matters.
    EXPECT_STREQ(vorn_string_from_uint(7, text, 0), "03");
    EXPECT_STREQ(vorn_string_from_uint(7, text, 1), "");
}

}  // namespace
