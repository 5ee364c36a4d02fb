// Between the formatter (format.cpp) and its digit generation (format_numbers.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn::format {

// What stands between a percent sign and its conversion character.
struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool second_alternate = false;
    bool zeros = false;

    uint32_t width = 0;
    bool width_from_argument = false;
    std::optional<uint32_t> precision;

    bool wide = false;
    uint64_t mask = UINT64_MAX;
};

inline constexpr uint32_t widest_number = 340;
inline constexpr uint32_t longest_precision = 310;
inline constexpr uint32_t longest_float_precision = 165;

struct IntegerStyle {
    uint32_t base;
    bool is_signed;
    const char* digits;
    std::string_view prefix;  // of the alternate form
};

enum class FloatStyle { fixed, exponent, general };

// Holds the longest number: the 309 digits of the largest double with the longest precision.
struct NumberText {
    char bytes[512];
};

// The text lies in `scratch`. It is filled up with zeros where the directive says so, but not with blanks.
std::string_view write_integer(NumberText& scratch, const Directive& directive, const IntegerStyle& style,
                               uint64_t magnitude, bool negative);
std::string_view write_float(NumberText& scratch, const Directive& directive, FloatStyle style, char exponent_letter,
                             double value);

}  // namespace vorn::format
