#include "runtime/text/numbers.h"

#include <algorithm>
#include <charconv>

#include "runtime/core/guards.h"
#include "runtime/text/string.h"

namespace {

struct Number {
    uint64_t magnitude = 0;  // UINT64_MAX for anything larger
    bool negative = false;
    const char* end = nullptr;
};

// Steps over "0x" where the base allows it, and settles a base of 0.
uint32_t read_base(const char*& cursor, uint32_t base) {
    const bool has_prefix =
        cursor[0] == '0' && vorn::to_lower_ascii(cursor[1]) == 'x' && vorn_string_is_xdigit(cursor[2]);
    if (has_prefix && (base == 0 || base == 16)) {
        cursor += 2;
        return 16;
    }
    if (base != 0) return base;
    return cursor[0] == '0' ? 8 : 10;
}

Number read_number(const char* text, int32_t asked_base) {
    Number number{.end = text};
    if (!text || asked_base < 0 || asked_base == 1 || asked_base > 36) return number;

    while (vorn_string_is_space(*text)) ++text;
    number.negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;

    const uint32_t base = read_base(text, static_cast<uint32_t>(asked_base));
    for (uint32_t digit = 0; (digit = vorn::digit_value(*text)) < base; number.end = ++text) {
        const bool fits = number.magnitude <= (UINT64_MAX - digit) / base;
        number.magnitude = fits ? number.magnitude * base + digit : UINT64_MAX;
    }
    return number;
}

template <class Integer>
char* write_number(Integer value, char* buffer, uint64_t size) {
    if (!buffer || size == 0) return buffer;

    char digits[vorn::number_text_size];
    std::string_view text(digits, std::to_chars(digits, std::end(digits), value).ptr);
    if (text.size() >= size) text.remove_prefix(text.size() - (size - 1));
    return vorn::copy_terminated(buffer, text);
}

}  // namespace

bool vorn_string_to_bool(const char* text) {
    if (!text) return false;
    if (vorn_string_is_digit(*text)) return vorn_string_to_uint(text) != 0;

    constexpr const char* true_words[] = {"y", "yes", "true", "on"};
    return std::ranges::any_of(true_words, [&](const char* word) { return vorn_string_equal(text, word, true); });
}

int32_t vorn_string_to_int(const char* text) {
    return static_cast<int32_t>(std::clamp<int64_t>(vorn_string_to_long(text, nullptr, 10), INT32_MIN, INT32_MAX));
}

uint32_t vorn_string_to_uint(const char* text) {
    const Number number = read_number(text, 10);
    if (number.magnitude > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(number.negative ? 0 - number.magnitude : number.magnitude);
}

int64_t vorn_string_to_long(const char* text, const char** end, int32_t base) {
    const Number number = read_number(text, base);
    vorn::set_if_wanted(end, number.end);
    if (number.magnitude > INT64_MAX) return number.negative ? INT64_MIN : INT64_MAX;
    return static_cast<int64_t>(number.negative ? 0 - number.magnitude : number.magnitude);
}

char* vorn_string_from_int64(int64_t value, char* buffer, uint64_t size) { return write_number(value, buffer, size); }
char* vorn_string_from_uint64(uint64_t value, char* buffer, uint64_t size) { return write_number(value, buffer, size); }
