// UTF-8 as standard parsers read it, for writers whose output they read: a character has one to four bytes, and
// overlong forms, surrogates and code points beyond U+10FFFF are no characters.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn::utf8 {

// What stands at the start of some bytes: a well-formed character, or the longest start of one that breaks off (a
// single byte where no character can begin), which a writer replaces as one.
struct Sequence {
    uint32_t length = 0;  // 0 only for no bytes
    uint32_t code_point = 0;
    bool well_formed = false;
};

constexpr Sequence first_sequence(std::string_view bytes) {
    if (bytes.empty()) return {};
    const auto lead = static_cast<uint8_t>(bytes[0]);
    if (lead < 0x80) return {.length = 1, .code_point = lead, .well_formed = true};

    // The second byte's range depends on the lead; those after it are plain continuation bytes.
    uint32_t length = 0, code_point = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0FU;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07U;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {.length = 1};
    }
    for (uint32_t i = 1; i < length; ++i) {
        const uint8_t byte = i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : uint8_t{0};
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return {.length = i};
        code_point = (code_point << 6) | (byte & 0x3FU);
    }
    return {.length = length, .code_point = code_point, .well_formed = true};
}

// U+FFFD, which stands for whatever a text cannot carry.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// U+FFFE and U+FFFF are characters that XML 1.0 refuses, as it refuses surrogates.
constexpr bool is_noncharacter_of_xml(uint32_t code_point) { return code_point == 0xFFFE || code_point == 0xFFFF; }

}  // namespace vorn::utf8
