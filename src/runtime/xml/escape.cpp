#include "runtime/xml/escape.h"

#include <cstring>

#include "runtime/core/guards.h"
#include "runtime/text/ascii.h"
#include "runtime/text/utf.h"

VORN_SOURCE(xml, "vorn_xml");

namespace vorn::xml {
namespace {

// No character has this number or a higher one: such a reference decodes to nothing.
constexpr uint64_t character_limit = 0x80000000;

struct Reference {
    uint64_t character;
    uint64_t length;
};

constexpr Reference plain_ampersand{'&', 1};

// The digits may be missing, which reads as 0; only a "&#;" that ends the text is no reference.
Reference numeric_reference(std::string_view text) {
    if (text.size() < std::string_view("&#0;").size()) return plain_ampersand;

    const std::string_view prefix = text.starts_with("&#x") ? "&#x" : "&#";
    const uint32_t base = prefix.ends_with('x') ? 16 : 10;
    uint64_t character = 0;
    for (size_t i = prefix.size(); i < text.size(); ++i) {
        if (text[i] == ';') return {character, i + 1};
        const uint32_t digit = digit_value(text[i]);
        if (digit >= base) break;
        character = character * base + digit;
    }
    return plain_ampersand;
}

// Of a text that begins with "&".
Reference first_reference(std::string_view text) {
    if (text.starts_with("&#")) return numeric_reference(text);
    for (const auto& [character, reference] : entities) {
        if (text.starts_with(reference)) return {static_cast<uint8_t>(character), reference.size()};
    }
    return plain_ampersand;
}

}  // namespace

uint64_t unescape(std::string_view text, char* out) {
    uint64_t length = 0;
    while (!text.empty()) {
        const size_t run = std::min(text.find('&'), text.size());
        std::memmove(out + length, text.data(), run);
        length += run;
        text.remove_prefix(run);
        if (text.empty()) break;

        const Reference reference = first_reference(text);
        text.remove_prefix(reference.length);
        if (reference.character >= character_limit) continue;

        // No character is longer than its reference. The encoder wants room for a NUL, but writes none.
        uint64_t encoded = 0;
        vorn_utf_encode_char(out + length, reference.length + 1, static_cast<uint32_t>(reference.character), &encoded);
        length += encoded;
    }
    return length;
}

}  // namespace vorn::xml

vorn_result vorn_xml_unescape(const char* text, uint64_t length, char** buffer, uint64_t* size) {
    if (!vorn_xml_running()) return VORN_FAIL(not_initialized);
    if (!text || length == 0) return vorn::ok;
    if (!buffer || !size || (*size != 0 && !*buffer)) return VORN_FAIL(invalid_argument);
    if (*size != 0 && *size <= length) return VORN_FAIL(buffer_too_small);

    char* out = *size != 0 ? *buffer : vorn::allocate<char>(length + 1).take();
    if (!out) return VORN_FAIL(out_of_memory);
    const uint64_t decoded = vorn::xml::unescape({text, length}, out);
    out[decoded] = '\0';
    *buffer = out;
    if (*size == 0) *size = decoded;
    return vorn::ok;
}
