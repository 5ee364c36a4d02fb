// Classes of ASCII characters, free of the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr bool vorn_string_is_digit(int32_t c) { return c >= '0' && c <= '9'; }
constexpr bool vorn_string_is_space(int32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool vorn_string_is_print(int32_t c) { return c >= ' ' && c <= '~'; }

namespace vorn {

template <class Char>
constexpr Char to_lower_ascii(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c + ('a' - 'A')) : c;
}

// Equal when they differ at most in the case of ASCII letters.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && to_lower_ascii(a[i]) != to_lower_ascii(b[i])) return false;
    }
    return true;
}

inline constexpr uint32_t not_a_digit = 36;

// 0 to 9, then the letters of either case as 10 to 35. So `digit_value(c) < base` tests for a digit of any base.
constexpr uint32_t digit_value(int32_t c) {
    if (vorn_string_is_digit(c)) return static_cast<uint32_t>(c - '0');
    const int32_t letter = to_lower_ascii(c);
    return letter >= 'a' && letter <= 'z' ? static_cast<uint32_t>(letter - 'a' + 10) : not_a_digit;
}

inline constexpr char lower_hex_digits[] = "0123456789abcdef";
inline constexpr char upper_hex_digits[] = "0123456789ABCDEF";

// What trimming removes and what separates words: the blank and every control character below it.
constexpr bool is_blank_or_control(char c) { return static_cast<uint8_t>(c) <= ' '; }

}  // namespace vorn

constexpr bool vorn_string_is_alnum(int32_t c) { return vorn::digit_value(c) != vorn::not_a_digit; }
constexpr bool vorn_string_is_xdigit(int32_t c) { return vorn::digit_value(c) < 16; }
