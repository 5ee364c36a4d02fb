/*
 * Fixes the output of a printf that departs from C in several places, and the behaviour of the
 * string buffers that use it. text_of runs a format through a growing builder and through a fixed
 * buffer and demands equal text, so many tests are just formats with their results. Others refuse
 * allocations to show which calls need the heap and what a failure leaves behind. Sizes count the
 * terminating NUL, except that an empty text has size 0.
 */
#include "runtime/text/format.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "support/fixture.h"

namespace {

using namespace std::string_literals;
using support::take_text;
using support::allocator::Refusal;

struct Format : support::Fixture {};

// What a string buffer gets, which a fixed buffer must get too.
template <class... Arguments>
std::string text_of(const char* format, Arguments... arguments) {
    vorn::TextBuilder<8> built;
    built.printf(format, arguments...);
    EXPECT_OK(built.result());

    char fixed[2048];
    // The size is that of the whole text even when the buffer cuts it, so texts tested here must
    // stay below 2048 bytes.
    const uint64_t size = vorn_string_snprintf(fixed, sizeof fixed, format, arguments...);
    EXPECT_EQ(std::string_view(fixed, size != 0 ? size - 1 : 0), built.view()) << format;
    return std::string(built.view());
}

TEST_F(Format, Integers) {
    // For integers the zero flag wins over the minus flag, as the fifth result shows.
    EXPECT_EQ(text_of("%5d|%-5d|%05d|%05d|%-05d|", 42, 42, -42, 42, 42), "   42|42   |-0042|00042|00042|");
    EXPECT_EQ(text_of("%+d|% i|%+ d|%+u|%.0d|%6.3d", 1, 1, 1, 1, 0, -7), "+1| 1|+1|1|0|  -007");
    // The prefix does not count towards the width: %#06x writes six digits after the 0x. Zero gets
    // no prefix.
    EXPECT_EQ(text_of("%x %#x %#X %#o %b %#x %#06x", 255, 255, 255, 255, 5, 0, 255),
              "ff 0xff 0XFF 0377 101 0 0x0000ff");
    EXPECT_EQ(text_of("%p %#p", 0xABCDEF0123ULL, 255ULL), "ABCDEF0123 0xFF");
    // h keeps 16 bits and hh keeps 8, so 300 becomes 300 - 256 = 44. A third h changes nothing:
    // -257 ends in the byte 0xFF and gives -1.
    EXPECT_EQ(text_of("%hhu %hd %hx %lh %hhh", 300, -1, 0x12345, -5, -257), "44 -1 2345 -5 -1");
    // l stands for 32 bits, whatever the size of long.
    EXPECT_EQ(text_of("%ld %lu %d", -1, -1, INT32_MIN), "-1 4294967295 -2147483648");
    EXPECT_EQ(text_of("%lld %llu", INT64_MIN, UINT64_MAX), "-9223372036854775808 18446744073709551615");
    // A negative width pads on the right. A negative precision just loses its sign, where C would
    // ignore it.
    EXPECT_EQ(text_of("%*d|%.*d", -3, 1, -3, 1), "1  |001");
}

TEST_F(Format, Floats) {
    // Exact halves round away from zero, 0.25 to 0.3 and 2.5 to 3, and a negative zero loses its
    // sign.
    EXPECT_EQ(text_of("%.1f %f %f %.0f %#.0f %.3f", 0.25, 0.0, -0.0, 2.5, 3.0, 0.0004),
              "0.3 0.000000 0.000000 3 3. 0.000");
    EXPECT_EQ(text_of("%f %.4f %+.2f", -1234.5678, 0.00123, 9.999), "-1234.567800 0.0012 +10.00");
    EXPECT_EQ(text_of("%e %.2E %.1e %e", 12345.678, 9.999e-100, 1e100, 0.0),
              "1.234568e+04 1.00E-99 1.0e+100 0.000000e+00");
    EXPECT_EQ(text_of("%g %g %G %g %g", 0.0001, 0.00001, 1234567.0, 123456.0, 0.0),
              "0.0001 1e-05 1.23457E+06 123456 0");
    EXPECT_EQ(text_of("%#g %!g %g %.3g %g", 1.0, 1.0, 1.0, 100.0, 100.0), "1.00000 1.0 1 100 100");
    // Unlike with integers, the minus flag turns zero padding off.
    EXPECT_EQ(text_of("%08.2f|%-08.2f|%8.2f", -1.5, 1.5, 1.5), "-0001.50|1.50    |    1.50");
    // Infinity is padded with spaces even under a zero flag and shows a plus but not the space
    // flag. NaN takes no sign.
    EXPECT_EQ(text_of("%f %+f % f %e %05f %+g", INFINITY, INFINITY, INFINITY, -INFINITY, INFINITY, NAN),
              "Inf +Inf Inf -Inf   Inf NaN");
    // Digits after the sixteenth are written as zeros instead of being taken from the binary
    // value.
    EXPECT_EQ(text_of("%.20f", 1.0 / 3), "0.33333333333333330000");
}

TEST_F(Format, TextsAndCharacters) {
    const char* none = nullptr;
    EXPECT_EQ(text_of("%s|%.2s|%4s|%-4s|%.3w", none, "abc", "ab", "ab", none), "(null)|ab|  ab|ab  |(nu");
    // A width passed as an argument also cuts: 5 makes abcde of seven letters, and 0 leaves
    // nothing.
    EXPECT_EQ(text_of("%*s|%*s|%*s|%*s|", 5, "abcdefg", 5, "ab", 0, "ab", -3, "a"), "abcde|   ab||a  |");
    // w skips leading spaces and stops at the next one, but with a width argument it takes spaces
    // along, so 4 gives a, space, b, space.
    EXPECT_EQ(text_of("%w|%.9w|%*w", "   hello world", " a b", 4, " a b c"), "hello|a|a b ");
    // Precision repeats the character. Width counts bytes, so a two-byte character gets one space
    // in a width of 3.
    EXPECT_EQ(text_of("%c%.3c%.0c%3c|%3%", 0x20AC, '-', 'x', 0xE9), "\u20AC--- \u00E9|  %");
    EXPECT_EQ(text_of("%c%s", 0, "abc"), "\0abc"s);

    // A counted text ends where its count does, even without a NUL behind it.
    const std::vector<char> unterminated(3, 'x');
    EXPECT_EQ(text_of("%*s%.3s", 3, unterminated.data(), unterminated.data()), "xxxxxx");
}

TEST_F(Format, OddFormatsAreWrittenOrEndTheText) {
    // Unknown conversions are copied and take no argument, so the 7 is left for %d.
    EXPECT_EQ(text_of("%q %zu %n %\u00E9 %d%", 7), "%q %zu %n %\u00E9 7%");
    EXPECT_EQ(text_of("abcd\xFF%d", 7), "abcd");
    for (const char* unfinished : {"a%5", "a%l", "a%-.", "a%\xFF"}) EXPECT_EQ(text_of(unfinished), "a");
    EXPECT_EQ(text_of(nullptr), "");
}

TEST_F(Format, TheLongestConversionsAreWhole) {
    // 301 digits, the point and 100 decimals.
    EXPECT_EQ(text_of("%.100f", 5e300).size(), 402U);
    EXPECT_EQ(text_of("%+.999f", DBL_MAX).size(), 1U + 309 + 1 + 165);
    // Precision stops at 310 for characters and integers, and three bytes for each character make
    // 930. The widths of numbers below stop at 340, with the 0x on top, while a text has no such
    // limit.
    EXPECT_EQ(text_of("%.999c", 0x20AC).size(), 930U);
    EXPECT_EQ(text_of("%.999d", 1).size(), 310U);
    EXPECT_EQ(text_of("%#0999x", 1).size(), 342U);
    EXPECT_EQ(text_of("%099999999999999999999f", 1.0).size(), 340U);
    EXPECT_EQ(text_of("%*d", INT32_MIN, 1), "1" + std::string(339, ' '));
    EXPECT_EQ(text_of("%1000s", "").size(), 1000U);
}

TEST_F(Format, AFixedBufferIsCutAndNeverNeedsTheHeap) {
    const Refusal refusal;
    char text[4] = "old";
    EXPECT_EQ(vorn_string_snprintf(text, 0, "new"), 0U);
    EXPECT_STREQ(text, "old");
    // The cut falls inside the last character and leaves its first byte. The size still counts all
    // five bytes and the NUL.
    EXPECT_EQ(vorn_string_snprintf(text, sizeof text, "a%sz", "b\u00E9"), 6U);
    EXPECT_STREQ(text, "ab\xC3");
    // The width stops at 2147483647, and the NUL brings the size to 0x80000000.
    EXPECT_EQ(vorn_string_snprintf(text, sizeof text, "%99999999999s", "x"), 0x80000000U);
    EXPECT_STREQ(text, "   ");
    EXPECT_EQ(vorn_string_snprintf(text, sizeof text, "%s", ""), 0U);
    EXPECT_STREQ(text, "");
}

int32_t new_text(char** text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int32_t size = vorn_string_vasprintf(text, format, arguments);
    va_end(arguments);
    return size;
}

TEST_F(Format, ANewTextIsWholeOrMissing) {
    char* text = nullptr;
    EXPECT_EQ(new_text(&text, ""), 0);
    EXPECT_EQ(take_text(text), "");
    EXPECT_EQ(vorn_string_printf_alloc(nullptr), nullptr);

    const std::string piece(400, 'x');
    support::refuse_each_allocation([&](const Refusal&) {
        text = nullptr;
        const int32_t size = new_text(&text, "%s-%s-%s", piece.c_str(), piece.c_str(), piece.c_str());
        // The full size of 1203 is three pieces of 400, two dashes and the NUL.
        EXPECT_EQ(take_text(text), size == -1 ? "<NULL>" : piece + "-" + piece + "-" + piece);
        EXPECT_THAT(size, testing::AnyOf(-1, 1203));
    });
}

struct StringBuffer : support::Fixture {
    std::string contents() const {
        const char* text = nullptr;
        uint64_t size = 0;
        EXPECT_OK(vorn_strbuf_get(buffer.get(), &text, &size));
        return size != 0 ? std::string(text, size) : "";
    }

    // Declared before the buffer, so it still exists when the buffer that lives in it is
    // destroyed.
    alignas(8) char storage[48];
    vorn::Ref<vorn_string_buffer> buffer;
};

TEST_F(StringBuffer, LivesInAnyStorageOf33BytesUntilItOutgrowsIt) {
    for (size_t offset = 0; offset < 8; ++offset) {
        {
            const Refusal refusal;
            ASSERT_OK(vorn_strbuf_create(buffer.out(), storage + offset, 33));
            EXPECT_OK(vorn_strbuf_append(buffer.get(), "a", nullptr));
        }
        const char* whole = nullptr;
        // The 3 counts characters, not bytes: nine bytes are added.
        EXPECT_OK(vorn_strbuf_append_utf8_n(buffer.get(), "\u20AC\u20AC\u20AC\u20AC", 3, &whole));
        EXPECT_STREQ(whole, "a\u20AC\u20AC\u20AC");
        buffer.reset();
    }
}

TEST_F(StringBuffer, CountsItsBytesAndCanBeEmptiedAndUsedAgain) {
    ASSERT_OK(vorn_strbuf_create(buffer.out(), nullptr, 0));
    char* text = nullptr;
    uint64_t size = 9;
    EXPECT_OK(vorn_strbuf_detach(buffer.get(), &text, &size));
    EXPECT_EQ(take_text(text), "");
    EXPECT_EQ(size, 0U);

    const char* whole = "untouched";
    EXPECT_OK(vorn_strbuf_append_n(buffer.get(), "a\0b", 3, nullptr));
    // Adding 0 bytes leaves the output pointer alone, while adding a null text below sets it and
    // adds nothing.
    EXPECT_OK(vorn_strbuf_append_n(buffer.get(), "x", 0, &whole));
    EXPECT_STREQ(whole, "untouched");
    EXPECT_OK(vorn_strbuf_append_n(buffer.get(), nullptr, 5, &whole));
    EXPECT_STREQ(whole, "a");
    EXPECT_EQ(contents(), "a\0b\0"s);

    EXPECT_OK(vorn_strbuf_reset(buffer.get()));
    EXPECT_OK(vorn_strbuf_printf(buffer.get(), "%d", 123));
    EXPECT_OK(vorn_strbuf_size(buffer.get(), &size));
    EXPECT_EQ(size, 4U);
    EXPECT_OK(vorn_strbuf_detach(buffer.get(), &text, nullptr));
    EXPECT_EQ(vorn_memory_size(text), 4U);
    EXPECT_EQ(take_text(text), "123");
    EXPECT_EQ(contents(), "");
    EXPECT_RESULT(vorn_strbuf_append(nullptr, "a", nullptr), 0x90050001);
}

TEST_F(StringBuffer, AnAppendThatFailsSaysSoAndChangesNothing) {
    ASSERT_OK(vorn_strbuf_create(buffer.out(), nullptr, 8));
    const Refusal refusal;
    EXPECT_OK(vorn_strbuf_append(buffer.get(), "kept", nullptr));
    EXPECT_RESULT(vorn_strbuf_append(buffer.get(), "too long", nullptr), 0x90050002);
    // Added to the five bytes in use, this size would wrap round to 2 and seem to fit, so the
    // overflow must be noticed before anything is copied.
    EXPECT_RESULT(vorn_strbuf_append_n(buffer.get(), "", UINT64_MAX - 2, nullptr), 0x90050002);
    // The a would still fit, but a format that fails part way must take back what it wrote.
    EXPECT_RESULT(vorn_strbuf_printf(buffer.get(), "a%20sb", ""), 0x90050002);
    EXPECT_EQ(contents(), "kept\0"s);

    vorn::TextBuilder<4> built;
    built.append("too long");
    // One character would fit, but the earlier failure sticks, so that detach can report it.
    built.append('x');
    char* text = nullptr;
    EXPECT_RESULT(built.detach(&text), 0x90050002);
    EXPECT_EQ(built.view(), "");
}

}  // namespace
