// Rendered and stored texts hold these digits, so the arithmetic stays as it is, rounding errors and all.
#include "runtime/text/format_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn::format {
namespace {

constexpr int32_t default_float_precision = 6;
constexpr int32_t significant_digits = 16;
constexpr int32_t largest_exponent = 350;  // only infinity gets beyond it

// 0 when none is written.
char sign_for(const Directive& directive, bool negative) {
    return negative ? '-' : directive.plus ? '+' : directive.space ? ' ' : '\0';
}

// A value as mantissa times ten to the exponent, from which the digits are taken one by one.
class Decimal {
public:
    explicit Decimal(double value) : mantissa_(value) {
        if (value == 0) return;
        while (mantissa_ >= 1e32 && finite()) shift(1e-32, 32);
        while (mantissa_ >= 1e8 && finite()) shift(1e-8, 8);
        while (mantissa_ >= 10 && finite()) shift(0.1, 1);
        while (mantissa_ < 1e-8) shift(1e8, -8);
        while (mantissa_ < 1) shift(10, -1);
    }

    bool finite() const { return exponent_ <= largest_exponent; }
    int32_t exponent() const { return exponent_; }

    void round(double term) {
        mantissa_ += term;
        if (mantissa_ >= 10) shift(0.1, 1);
    }

    char next_digit() {
        if (digits_taken_++ >= significant_digits) return '0';
        const auto digit = static_cast<int32_t>(mantissa_);
        mantissa_ = (mantissa_ - digit) * 10;
        return static_cast<char>('0' + digit);
    }

private:
    void shift(double factor, int32_t places) {
        mantissa_ *= factor;
        exponent_ += places;
    }

    double mantissa_;
    int32_t exponent_ = 0;
    int32_t digits_taken_ = 0;
};

double rounding_term(int32_t precision) {
    double term = 0.5;
    for (; precision > 0; --precision) term *= 0.1;
    return term;
}

// The digits of `number` with the first one at the place of ten to the `lead`.
char* write_digits(char* out, Decimal& number, int32_t lead, int32_t precision, bool point) {
    if (lead < 0) *out++ = '0';
    for (int32_t place = lead; place >= 0; --place) *out++ = number.next_digit();
    if (point) *out++ = '.';
    for (int32_t place = -1; place >= -precision; --place) *out++ = place > lead ? '0' : number.next_digit();
    return out;
}

// For digits that hold a point.
char* drop_trailing_zeros(char* end, bool keep_one_decimal) {
    while (end[-1] == '0') --end;
    if (end[-1] != '.') return end;
    if (!keep_one_decimal) return end - 1;
    *end = '0';
    return end + 1;
}

char* write_exponent(char* out, char letter, int32_t exponent) {
    *out++ = letter;
    *out++ = exponent < 0 ? '-' : '+';
    const int32_t magnitude = std::abs(exponent);
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
}

// Moves the digits so that they end at `field_end`, and fills the gap.
char* fill_with_zeros(char* digits, char* end, char* field_end) {
    if (end >= field_end) return end;
    std::fill(digits, std::copy_backward(digits, end, field_end), '0');
    return field_end;
}

}  // namespace

std::string_view write_integer(NumberText& scratch, const Directive& directive, const IntegerStyle& style,
                               uint64_t magnitude, bool negative) {
    const char sign = style.is_signed ? sign_for(directive, negative) : '\0';
    magnitude &= directive.mask;
    const std::string_view prefix = directive.alternate && magnitude != 0 ? style.prefix : "";

    int64_t least_digits = std::min(directive.precision.value_or(0), longest_precision);
    if (directive.zeros) least_digits = std::max(least_digits, int64_t{directive.width} - (sign ? 1 : 0));

    char* const end = std::end(scratch.bytes);
    char* start = end;
    do {
        *--start = style.digits[magnitude % style.base];
        magnitude /= style.base;
    } while (magnitude != 0);
    while (end - start < least_digits) *--start = '0';
    if (sign) *--start = sign;
    return {std::copy_backward(prefix.begin(), prefix.end(), start), end};
}

std::string_view write_float(NumberText& scratch, const Directive& directive, FloatStyle style, char exponent_letter,
                             double value) {
    if (std::isnan(value)) return "NaN";
    const char sign = sign_for(directive, value < 0);
    const bool general = style == FloatStyle::general;

    auto precision =
        static_cast<int32_t>(std::min(directive.precision.value_or(default_float_precision), longest_float_precision));
    if (general && precision > 0) --precision;

    const double term = rounding_term(precision);
    Decimal number(std::fabs(value) + (style == FloatStyle::fixed ? term : 0));
    if (!number.finite()) return sign == '-' ? "-Inf" : sign == '+' ? "+Inf" : "Inf";
    if (style != FloatStyle::fixed) number.round(term);

    const bool fixed = general ? number.exponent() >= -4 && number.exponent() <= precision : style == FloatStyle::fixed;
    if (general && fixed) precision -= number.exponent();
    const bool point = precision > 0 || directive.alternate || directive.second_alternate;

    char* digits = scratch.bytes;
    if (sign) *digits++ = sign;
    char* end = write_digits(digits, number, fixed ? number.exponent() : 0, precision, point);
    if (general && point && !directive.alternate) end = drop_trailing_zeros(end, directive.second_alternate);
    if (!fixed) end = write_exponent(end, exponent_letter, number.exponent());
    if (directive.zeros && !directive.left) end = fill_with_zeros(digits, end, scratch.bytes + directive.width);
    return {scratch.bytes, end};
}

}  // namespace vorn::format
