// Hexadecimal fields of a fixed width.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "runtime/text/ascii.h"

namespace vorn {

// The value of exactly `count` digits of either case. Reading stops at the first byte that is no digit, so a terminated
// text may be shorter.
template <uint32_t count>
constexpr std::optional<uint32_t> read_hex(const char* text) {
    static_assert(count <= 2 * sizeof(uint32_t));
    uint32_t value = 0;
    for (uint32_t index = 0; index < count; ++index) {
        if (!vorn_string_is_xdigit(text[index])) return std::nullopt;
        value = value << 4 | digit_value(text[index]);
    }
    return value;
}

// Fills `field` with the lowest digits of `value`. No NUL follows them.
constexpr void write_hex(std::span<char> field, uint64_t value, const char* digits) {
    for (auto place = field.rbegin(); place != field.rend(); ++place, value >>= 4) *place = digits[value & 0xF];
}

}  // namespace vorn
