#include "runtime/text/utf.h"

#include <cstring>
#include <string_view>

#include "runtime/core/guards.h"
#include "runtime/text/ascii.h"

VORN_SILENT_SOURCE(string);

namespace {

constexpr uint32_t bits_per_continuation = 6;
constexpr uint8_t continuation_mark = 0x80;
constexpr uint8_t continuation_payload = 0x3F;

// The bytes that a lead byte announces; 0 when it is none.
uint64_t announced_length(char lead) {
    const auto byte = static_cast<uint8_t>(lead);
    if (byte < 0x80) return 1;
    if ((byte & 0xE0) == 0xC0) return 2;
    return (byte & 0xF0) == 0xE0 ? 3 : 0;
}

struct Encoding {
    uint64_t limit;
    uint8_t lead_mark;
};

// By length, from one byte to six.
// clang-format off
constexpr Encoding encodings[] = {
    {0x80, 0x00},
    {0x800, 0xC0},
    {0x10000, 0xE0},
    {0x200000, 0xF0},
    {0x4000000, 0xF8},
    {0x100000000, 0xFC},
};
// clang-format on

char16_t in_order(char16_t unit, bool big_endian) {
    return big_endian ? static_cast<char16_t>(unit << 8 | unit >> 8) : unit;
}

// Converted texts get a generous block, so that nothing has to be measured first.
template <class Char>
vorn::Block<Char> conversion_block(uint64_t input_size) {
    return vorn::allocate<Char>((4 * input_size + 8) / sizeof(Char));
}

// Callers know a conversion's lack of memory by this code.
constexpr vorn_result no_memory_to_convert = vorn::failure(vorn::Package::file_system, vorn::Message::out_of_memory);

}  // namespace

vorn_result vorn_utf_decode_char(const char** cursor, uint32_t* code_point) {
    if (!cursor || !*cursor || !code_point) return VORN_FAIL(invalid_argument);

    const char* bytes = *cursor;
    const uint64_t length = announced_length(bytes[0]);
    if (length == 0) return VORN_FAIL(invalid_utf8);

    auto code = static_cast<uint32_t>(static_cast<uint8_t>(bytes[0]) ^ encodings[length - 1].lead_mark);
    for (uint64_t i = 1; i < length; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        if ((byte & ~continuation_payload) != continuation_mark) return VORN_FAIL(invalid_utf8);
        code = code << bits_per_continuation | (byte & continuation_payload);
    }
    *cursor += length;
    *code_point = code;
    return vorn::ok;
}

uint32_t vorn_utf_next_char(const char** cursor, uint64_t* length) {
    const char* start = cursor ? *cursor : nullptr;
    uint32_t code = 0;
    if (vorn_utf_decode_char(cursor, &code) != vorn::ok) return 0;
    vorn::set_if_wanted(length, static_cast<uint64_t>(*cursor - start));
    return code;
}

vorn_result vorn_utf_encode_char(char* buffer, uint64_t size, uint32_t code_point, uint64_t* length) {
    if (!buffer) return VORN_FAIL(invalid_argument);

    uint64_t last = 0;
    while (code_point >= encodings[last].limit) ++last;
    if (size <= last + 1) return VORN_FAIL(buffer_too_small);

    for (uint64_t i = last; i > 0; --i, code_point >>= bits_per_continuation) {
        buffer[i] = static_cast<char>(continuation_mark | (code_point & continuation_payload));
    }
    buffer[0] = static_cast<char>(encodings[last].lead_mark | code_point);
    vorn::set_if_wanted(length, last + 1);
    return vorn::ok;
}

vorn_result vorn_utf_validate(const char* text) {
    if (!text) return VORN_FAIL(invalid_argument);
    return text[vorn_utf_bytes_for_chars(text, UINT64_MAX)] == '\0' ? vorn::ok : VORN_FAIL(invalid_utf8);
}

uint64_t vorn_utf_char_count(const char* text) {
    uint64_t count = 0;
    for (uint32_t code = 0; text && *text;) {
        ++count;
        if (vorn_utf_decode_char(&text, &code) != vorn::ok) break;
    }
    return count;
}

uint64_t vorn_utf_bytes_for_chars(const char* text, uint64_t n) {
    if (!text) return 0;
    const char* cursor = text;
    for (uint32_t code = 0; n > 0 && *cursor && vorn_utf_decode_char(&cursor, &code) == vorn::ok;) --n;
    return static_cast<uint64_t>(cursor - text);
}

vorn_result vorn_utf_compare_ex(const char* a, const char* b, uint64_t max_chars, bool case_sensitive,
                                int32_t* difference, uint64_t* equal_chars, const char** a_stop, const char** b_stop) {
    if (!a || !b) return VORN_FAIL(invalid_argument);

    const auto key = [&](uint32_t code) {
        return static_cast<int32_t>(case_sensitive ? code : vorn::to_lower_ascii(code));
    };
    vorn_result result = vorn::ok;
    int32_t order = 0;
    uint64_t equal = 0;
    while (*a && *b && equal < max_chars && order == 0) {
        uint32_t from_a = 0, from_b = 0;
        result = vorn_utf_decode_char(&a, &from_a);
        if (result == vorn::ok) result = vorn_utf_decode_char(&b, &from_b);
        if (result != vorn::ok) break;
        order = key(from_a) - key(from_b);
        if (order == 0) ++equal;
    }
    if (order == 0 && equal < max_chars) order = *a ? 1 : *b ? -1 : 0;

    vorn::set_if_wanted(difference, order);
    vorn::set_if_wanted(equal_chars, equal);
    vorn::set_if_wanted(a_stop, a);
    vorn::set_if_wanted(b_stop, b);
    return result;
}

vorn_result vorn_utf_copy_ex(char* destination, uint64_t size, const char* source, uint64_t max_chars) {
    if (!destination || !source) return VORN_FAIL(invalid_argument);
    if (size == 0) return vorn::ok;

    // Only the lead bytes are looked at: what they announce is copied as it stands.
    vorn_result result = vorn::ok;
    uint64_t taken = 0;
    for (; source[taken] && taken + 1 < size && max_chars > 0; --max_chars) {
        const char* character = source + taken;
        const uint64_t length = announced_length(*character);
        if (taken + length >= size) break;
        if (length == 0 || (length > 1 && !character[1]) || (length > 2 && !character[2])) {
            result = VORN_FAIL(invalid_utf8);
            break;
        }
        taken += length;
    }
    std::memmove(destination, source, taken);
    destination[taken] = '\0';
    return result;
}

uint64_t vorn_utf_wide_size(const char16_t* wide) {
    return wide ? (std::u16string_view(wide).size() + 1) * sizeof(char16_t) : 0;
}

vorn_result vorn_utf_from_wide(const char16_t* wide, uint64_t wide_size, char* buffer, uint64_t* size,
                               bool big_endian) {
    if (!size) return VORN_FAIL(invalid_argument);
    const uint64_t capacity = std::exchange(*size, 0);
    if (wide_size % sizeof(char16_t) != 0) return VORN_FAIL(invalid_ucs2);
    if (wide_size != 0 && (!wide || !buffer)) return VORN_FAIL(invalid_argument);

    for (const char16_t unit : std::u16string_view(wide, wide_size / sizeof(char16_t))) {
        uint64_t length = 0;
        VORN_TRY(vorn_utf_encode_char(buffer + *size, capacity - *size, in_order(unit, big_endian), &length));
        *size += length;
    }
    return vorn::ok;
}

vorn_result vorn_utf_to_wide(const char* text, uint64_t size, char16_t* buffer, uint64_t* written, bool big_endian) {
    if (!text || !buffer || !written) return VORN_FAIL(invalid_argument);

    *written = 0;
    for (const char* end = text + size; text < end; *written += sizeof(char16_t)) {
        if (announced_length(*text) > static_cast<uint64_t>(end - text)) return VORN_FAIL(invalid_utf8);
        uint32_t code = 0;
        VORN_TRY(vorn_utf_decode_char(&text, &code));
        *buffer++ = in_order(static_cast<char16_t>(code), big_endian);
    }
    return vorn::ok;
}

vorn_result vorn_utf_from_wide_alloc(const char16_t* wide, char** text, bool big_endian) {
    if (!wide || !text) return VORN_FAIL(invalid_argument);

    const uint64_t wide_size = vorn_utf_wide_size(wide);
    auto converted = conversion_block<char>(wide_size);
    if (!converted) return no_memory_to_convert;
    uint64_t size = vorn_memory_size(converted.get());
    VORN_TRY(vorn_utf_from_wide(wide, wide_size, converted.get(), &size, big_endian));
    *text = converted.take();
    return vorn::ok;
}

vorn_result vorn_utf_to_wide_alloc(const char* text, char16_t** wide, bool big_endian) {
    if (!text || !wide) return VORN_FAIL(invalid_argument);

    const uint64_t size = std::strlen(text) + 1;
    auto converted = conversion_block<char16_t>(size);
    if (!converted) return no_memory_to_convert;
    uint64_t written = 0;
    VORN_TRY(vorn_utf_to_wide(text, size, converted.get(), &written, big_endian));
    *wide = converted.take();
    return vorn::ok;
}

uint64_t vorn_utf_four_byte_length(const char* text) {
    if (!text) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    if (bytes[0] < 0xF0 || bytes[0] > 0xF4) return 0;
    // The second byte's range depends on the lead: F0 would be overlong below 0x90, F4 beyond U+10FFFF from 0x90.
    const uint8_t low = bytes[0] == 0xF0 ? 0x90 : 0x80;
    const uint8_t high = bytes[0] == 0xF4 ? 0x8F : 0xBF;
    if (bytes[1] < low || bytes[1] > high) return 0;
    return (bytes[2] & 0xC0) == 0x80 && (bytes[3] & 0xC0) == 0x80 ? 4 : 0;
}
