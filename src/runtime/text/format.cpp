/*
 * Formats text in the manner of printf, onto a growing string buffer or into an array of fixed
 * size. Formatter walks the format once, alternating between literal text and directives, and
 * takes its arguments in that order. Everything it produces goes through Output, which alone knows
 * the destination and counts the length. The public functions at the end add the terminator or
 * leave it to one another, and differ in how they report failure and cut text.
 */
#include "runtime/text/format.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "runtime/core/guards.h"
#include "runtime/text/format_numbers.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(string);

namespace vorn::format {
namespace {

// Where the text goes: what fits of it into a caller's array, or all of it onto a string buffer.
class Output {
public:
    explicit Output(std::span<char> array) : array_(array) {}
    // Begins at the buffer's present length, so the new text is appended.
    explicit Output(vorn_string_buffer& buffer) : buffer_(&buffer), length_(buffer.length) {}

    void put(std::string_view bytes) {
        const auto room = claim(bytes.size());
        bytes.copy(room.data(), room.size());
    }

    void pad(uint64_t blanks) { std::ranges::fill(claim(blanks), ' '); }

    bool failed() const { return failed_; }

    // With what the string buffer held before, and with what did not fit into the array.
    uint64_t length() const { return length_; }

private:
    // Returns the room for the next n bytes but counts all of them, even those that do not fit. In
    // an array of 7 that has taken 5, a claim of 4 gets 2 bytes and the length becomes 9.
    std::span<char> claim(uint64_t n) {
        // After a failure nothing more is written, as the text would have a gap.
        if (n == 0 || failed_) return {};
        const uint64_t start = std::exchange(length_, length_ + n);
        if (!buffer_)
            return start < array_.size() ? array_.subspan(start, std::min(n, array_.size() - start))
                                         : std::span<char>();

        // Asks for one byte more than the text, for the terminator. The text pointer is read only
        // afterwards, in case growing has moved it.
        failed_ = vorn_strbuf_grow(buffer_, length_ + 1) != ok;
        if (failed_) return {};
        buffer_->length = length_;
        return {buffer_->text + start, n};
    }

    std::span<char> array_;
    vorn_string_buffer* buffer_ = nullptr;
    uint64_t length_ = 0;
    bool failed_ = false;
};

constexpr IntegerStyle signed_decimal{10, true, lower_hex_digits, ""};
constexpr IntegerStyle unsigned_decimal{10, false, lower_hex_digits, ""};
constexpr IntegerStyle octal{8, false, lower_hex_digits, "0"};
constexpr IntegerStyle lower_hex{16, false, lower_hex_digits, "0x"};
constexpr IntegerStyle upper_hex{16, false, upper_hex_digits, "0X"};
constexpr IntegerStyle binary{2, false, lower_hex_digits, ""};
constexpr IntegerStyle pointer{16, false, upper_hex_digits, "0x"};

template <class Signed>
uint64_t magnitude_of(Signed value) {
    // Negates in unsigned arithmetic, where the lowest value cannot overflow: -2,147,483,648 gives
    // 2,147,483,648.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

class Formatter {
public:
    // Works on a copy, which the destructor has to end. This is also why a Formatter cannot be
    // copied: its list would be ended twice.
    Formatter(Output& output, va_list arguments) : output_(output) { va_copy(arguments_, arguments); }
    ~Formatter() { va_end(arguments_); }

    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    void run(const char* format) {
        // A null format skips the loop and produces nothing.
        for (cursor_ = format; cursor_;) {
            copy_literal();
            // No percent sign here means the end or an invalid character. Both stop the formatting
            // and keep the text so far.
            if (!accept('%')) return;
            // A lone percent sign at the very end stands for itself.
            if (!*cursor_) return output_.put("%");
            read_directive();

            const char* start = cursor_;
            // With no character to read, as in "%5" at the end of the format, the directive is
            // dropped.
            if (vorn_utf_next_char(&cursor_, nullptr) == 0) return;
            convert({start, cursor_});
        }
    }

private:
    bool accept(char wanted) {
        if (*cursor_ != wanted) return false;
        ++cursor_;
        return true;
    }

    // Up to a percent sign, the end or an invalid character.
    void copy_literal() {
        const char* start = cursor_;
        for (uint32_t code = 0; *cursor_ && *cursor_ != '%';) {
            // A byte below 0x80 is a whole character in UTF-8; only longer ones need decoding.
            if (static_cast<uint8_t>(*cursor_) < 0x80) {
                ++cursor_;
            } else if (vorn_utf_decode_char(&cursor_, &code) != ok) {
                break;
            }
        }
        output_.put({start, cursor_});
    }

    void read_directive() {
        directive_ = {};
        // Flags may come in any order and be repeated. A leading 0 is taken here, so "%05d" has
        // the zeros flag and a width of 5.
        while (bool* flag = flag_for(*cursor_)) {
            *flag = true;
            ++cursor_;
        }

        // Has to be noted before read_count steps over the star; convert_text treats such a width
        // as a length.
        directive_.width_from_argument = *cursor_ == '*';
        const int32_t width = read_count();
        // A negative width from an argument means left alignment: -8 gives the left flag and a
        // width of 8.
        directive_.left |= width < 0;
        directive_.width = bounded(width);
        // A point without digits is a precision of 0. A negative argument counts by its magnitude,
        // so -3 becomes 3, whereas C's printf would ignore it.
        if (accept('.')) directive_.precision = bounded(read_count());

        // Only "ll" makes the argument 64 bits wide. A single l is accepted but changes nothing,
        // so "%ld" reads 32 bits even where long has 64.
        if (accept('l')) {
            directive_.wide = accept('l');
        } else if (accept('h')) {
            directive_.mask = accept('h') ? UINT8_MAX : UINT16_MAX;
        }
    }

    bool* flag_for(char letter) {
        switch (letter) {
            case '-': return &directive_.left;
            case '+': return &directive_.plus;
            case ' ': return &directive_.space;
            case '#': return &directive_.alternate;
            case '!': return &directive_.second_alternate;
            case '0': return &directive_.zeros;
            default: return nullptr;
        }
    }

    int32_t read_count() {
        // A star takes its argument from the same list, so width and precision come before the
        // value itself.
        if (accept('*')) return va_arg(arguments_, int32_t);
        // Held at INT32_MAX after each digit, so that no run of digits can overflow: 99999999999
        // becomes 2147483647.
        int64_t count = 0;
        while (vorn_string_is_digit(*cursor_)) count = std::min<int64_t>(count * 10 + (*cursor_++ - '0'), INT32_MAX);
        return static_cast<int32_t>(count);
    }

    static uint32_t bounded(int32_t count) {
        // The limit matters for INT32_MIN, whose magnitude is one more than INT32_MAX.
        return static_cast<uint32_t>(std::min<uint64_t>(magnitude_of(count), INT32_MAX));
    }

    void convert(std::string_view character) {
        // One byte is enough to choose by, as no byte of a longer UTF-8 character equals an ASCII
        // letter.
        switch (character.front()) {
            case 'd':
            case 'i':
            case 'h': return convert_integer(signed_decimal);
            case 'u': return convert_integer(unsigned_decimal);
            case 'o': return convert_integer(octal);
            case 'x': return convert_integer(lower_hex);
            case 'X': return convert_integer(upper_hex);
            case 'b': return convert_integer(binary);
            // Reads the pointer as a 64-bit argument, whatever length the format gave.
            case 'p': directive_.wide = true; return convert_integer(pointer);
            case 'f': return convert_float(FloatStyle::fixed, '\0');
            case 'e': return convert_float(FloatStyle::exponent, 'e');
            case 'E': return convert_float(FloatStyle::exponent, 'E');
            case 'g': return convert_float(FloatStyle::general, 'e');
            case 'G': return convert_float(FloatStyle::general, 'E');
            case 's': return convert_text(false);
            case 'w': return convert_text(true);
            case 'c': return convert_character();
            // Goes through the field like any text, so "%5%" gives four blanks and a percent sign.
            case '%': return put_field("%");
            default: return put_unknown(character);
        }
    }

    void convert_integer(const IntegerStyle& style) {
        uint64_t magnitude = directive_.wide ? va_arg(arguments_, uint64_t) : va_arg(arguments_, uint32_t);
        bool negative = false;
        if (style.is_signed) {
            // A narrow value passes through int32_t to regain its sign: 0xFFFFFFFF becomes -1, so
            // the magnitude is 1 and negative is true.
            const int64_t value = directive_.wide ? static_cast<int64_t>(magnitude) : static_cast<int32_t>(magnitude);
            negative = value < 0;
            magnitude = magnitude_of(value);
        }
        // The number is built in scratch_, whose size is fixed, so the width is limited before
        // write_integer sees it. A wider field comes out only widest_number wide.
        directive_.width = std::min(directive_.width, widest_number);
        put_field(write_integer(scratch_, directive_, style, magnitude, negative));
    }

    void convert_float(FloatStyle style, char exponent_letter) {
        directive_.width = std::min(directive_.width, widest_number);
        // Reading a double serves float arguments too, since a variadic call widens them.
        put_field(write_float(scratch_, directive_, style, exponent_letter, va_arg(arguments_, double)));
    }

    // Handles whole texts and, with first_word, the first word after any leading blanks and
    // control characters.
    void convert_text(bool first_word) {
        const char* text = va_arg(arguments_, const char*);
        // The replacement obeys the same limits as other text: "%.3s" prints "(nu".
        if (!text) text = "(null)";
        while (first_word && *text && is_blank_or_control(*text)) ++text;

        // A counted text need not be terminated, so nothing behind the limit is read.
        const bool counted = directive_.width_from_argument && !directive_.precision;
        // A width from an argument is a length here when no precision is given: "%*s" with 5 and
        // "abcdefgh" prints "abcde", where C's printf would print all of it. With a precision, the
        // width pads as usual and the precision limits.
        const uint64_t limit = counted ? directive_.width : directive_.precision ? *directive_.precision : UINT64_MAX;
        // A counted word runs on through blanks up to its limit.
        const bool ends_at_blank = first_word && !counted;
        if (limit == UINT64_MAX && !ends_at_blank) return put_field(text);

        // The limit is tested before the byte is read, which is what keeps the loop inside a text
        // without a terminator.
        uint64_t length = 0;
        while (length < limit && text[length] && !(ends_at_blank && is_blank_or_control(text[length]))) ++length;
        put_field({text, length});
    }

    void convert_character() {
        uint64_t length = 0;
        vorn_utf_encode_char(scratch_.bytes, sizeof scratch_.bytes, va_arg(arguments_, uint32_t), &length);
        // For a character the precision is a repeat count: "%.3c" with x prints "xxx", and 0
        // prints none. Without one it is printed once.
        put_field({scratch_.bytes, length}, std::min(directive_.precision.value_or(1), longest_precision));
    }

    // Shows an unknown directive as a percent sign and its character, without its flags and
    // digits, and takes no argument for the conversion. "%5y" gives three blanks and "%y".
    void put_unknown(std::string_view character) {
        scratch_.bytes[0] = '%';
        put_field({scratch_.bytes, 1 + character.copy(scratch_.bytes + 1, character.size())});
    }

    void put_field(std::string_view text, uint32_t times = 1) {
        // The minimum keeps the unsigned subtraction from wrapping when the text is wider than the
        // field. A width of 8 with "abc" twice leaves 2 blanks. Widths count bytes, so a two-byte
        // character fills two places.
        const uint64_t blanks = directive_.width - std::min<uint64_t>(directive_.width, text.size() * times);
        if (!directive_.left) output_.pad(blanks);
        for (; times > 0; --times) output_.put(text);
        if (directive_.left) output_.pad(blanks);
    }

    Output& output_;
    va_list arguments_;
    const char* cursor_ = nullptr;
    Directive directive_;
    // Shared by the conversions, so its content lasts only until the next one.
    NumberText scratch_;
};

}  // namespace
}  // namespace vorn::format

using vorn::format::Formatter;
using vorn::format::Output;

vorn_result vorn_string_vformat(vorn_string_buffer* buffer, const char* format, va_list arguments) {
    if (!buffer) return VORN_FAIL(invalid_argument);

    const uint64_t length_before = buffer->length;
    Output output(*buffer);
    Formatter(output, arguments).run(format);
    // Takes back what was appended before memory ran out, so the caller finds the earlier text
    // unchanged.
    if (output.failed()) buffer->length = length_before;
    // A buffer that has never held text may have no storage to terminate.
    if (buffer->text) buffer->text[buffer->length] = '\0';
    return output.failed() ? VORN_FAIL(out_of_memory) : vorn::ok;
}

vorn_result vorn_strbuf_vprintf(vorn_string_buffer* buffer, const char* format, va_list arguments) {
    return vorn_string_vformat(buffer, format, arguments);
}

vorn_result vorn_strbuf_printf(vorn_string_buffer* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const vorn_result result = vorn_string_vformat(buffer, format, arguments);
    va_end(arguments);
    return result;
}

int32_t vorn_string_vasprintf(char** text, const char* format, va_list arguments) {
    vorn::TextBuilder<> built;
    built.vprintf(format, arguments);
    uint64_t size = 0;
    // The length is returned as int32_t with -1 for failure, so a text of INT32_MAX bytes or more
    // is refused before it is detached.
    if (built.view().size() >= INT32_MAX || built.detach(text, &size) != vorn::ok) return -1;
    return static_cast<int32_t>(size);
}

char* vorn_string_vprintf_dup(const char* format, va_list arguments) {
    char* text = nullptr;
    // A null format is answered with a null pointer, not with an empty text.
    if (format) vorn_string_vasprintf(&text, format, arguments);
    return text;
}

char* vorn_string_printf_alloc(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char* text = vorn_string_vprintf_dup(format, arguments);
    va_end(arguments);
    return text;
}

uint64_t vorn_string_vsnprintf(char* buffer, uint64_t size, const char* format, va_list arguments) {
    // Returns 0 without formatting, so a null buffer cannot be used to measure a text.
    if (!buffer || size == 0) return 0;

    // Holds back one byte for the terminator.
    Output output({buffer, size - 1});
    Formatter(output, arguments).run(format);
    // The length includes what was cut off, hence the minimum. The cut falls at a byte and can
    // split a character of several bytes.
    buffer[std::min(output.length(), size - 1)] = '\0';
    // Returns the size the whole text needs with its terminator: "hello" into 4 bytes stores "hel"
    // and returns 6, and a result above size means the text was cut. An empty text returns 0, not
    // 1.
    return output.length() != 0 ? output.length() + 1 : 0;
}

uint64_t vorn_string_snprintf(char* buffer, uint64_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const uint64_t whole_size = vorn_string_vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return whole_size;
}
