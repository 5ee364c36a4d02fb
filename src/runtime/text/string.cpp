#include "runtime/text/string.h"

#include <algorithm>

#include "runtime/core/guards.h"
#include "runtime/core/memory.h"

namespace {

vorn_result vorn_string_start_dependencies() { return vorn_memory_initialize(); }

constexpr vorn::Step steps[] = {{.start = vorn_string_start_dependencies, .stop = vorn_memory_shutdown}};
constinit vorn::CountedStart package{steps};

constexpr uint64_t all_chars = UINT64_MAX;

int32_t sign_of(int32_t difference) { return (difference > 0) - (difference < 0); }

int32_t order_of_null(const char* a) { return a ? 1 : -1; }

}  // namespace

vorn_result vorn_string_initialize() { return package.initialize(); }
vorn_result vorn_string_shutdown() { return package.shutdown(); }

bool vorn_string_equal(const char* a, const char* b, bool ignore_case) {
    if (a == b) return true;
    if (!a || !b) return false;
    if (!ignore_case) return std::strcmp(a, b) == 0;

    for (; vorn::to_lower_ascii(*a) == vorn::to_lower_ascii(*b); ++a, ++b) {
        if (!*a) return true;
    }
    return false;
}

int32_t vorn_string_compare(const char* a, const char* b) {
    if (a == b) return 0;
    return a && b ? sign_of(std::strcmp(a, b)) : order_of_null(a);
}

int32_t vorn_string_compare_n(const char* a, const char* b, uint64_t n) {
    if (a == b) return 0;
    if (!a || !b) return order_of_null(a);

    int32_t difference = 0;
    vorn_utf_compare_ex(a, b, n, true, &difference, nullptr, nullptr, nullptr);
    return sign_of(difference);
}

uint64_t vorn_string_common_prefix(const char* a, const char* b, const char** a_rest, const char** b_rest) {
    if (!a || !b) return 0;

    uint64_t shared = 0;
    if (a == b) {
        shared = vorn_utf_char_count(a);
        a = b = a + std::strlen(a);
    } else {
        vorn_utf_compare_ex(a, b, UINT32_MAX, true, nullptr, &shared, nullptr, nullptr);
        a += vorn_utf_bytes_for_chars(a, shared);
        b += vorn_utf_bytes_for_chars(b, shared);
    }
    vorn::set_if_wanted(a_rest, a);
    vorn::set_if_wanted(b_rest, b);
    return shared;
}

char* vorn_string_copy(char* destination, uint64_t size, const char* source) {
    return vorn_string_copy_n(destination, size, source, all_chars);
}

char* vorn_string_copy_n(char* destination, uint64_t size, const char* source, uint64_t max_chars) {
    vorn_utf_copy_ex(destination, size, source, max_chars);
    return destination;
}

char* vorn_string_concat(char* destination, uint64_t size, const char* source) {
    if (!destination) return nullptr;

    uint64_t length = 0;
    while (length < size && destination[length]) ++length;
    vorn_string_copy(destination + length, size - length, source);
    return destination;
}

char* vorn_string_dup(const char* text) {
    return text ? static_cast<char*>(vorn_memory_dup(text, vorn_string_size(text))) : nullptr;
}

char* vorn_string_dup_n(const char* text, uint64_t max_chars) {
    if (!text) return nullptr;

    const uint64_t text_size = vorn_string_size(text);
    const uint64_t size = std::min(4 * std::min(max_chars, text_size), text_size) + 1;
    return vorn_string_copy_n(vorn::allocate<char>(size).take(), size, text, max_chars);
}

char* vorn_string_dup_padded(const char* text, uint64_t size, char fill) {
    char* padded = text && size != 0 ? vorn::allocate<char>(size).take() : nullptr;
    if (!padded) return nullptr;

    std::memset(padded, fill, size - 1);
    std::string_view(text).copy(padded, size - 1);
    padded[size - 1] = '\0';
    return padded;
}

const char* vorn_string_find_char(const char* text, int32_t code_point) {
    if (!text || code_point == 0) return nullptr;

    uint32_t code = 0;
    for (const char* at = text; *at && vorn_utf_decode_char(&text, &code) == vorn::ok; at = text) {
        if (static_cast<int32_t>(code) == code_point) return at;
    }
    return nullptr;
}

const char* vorn_string_find_last_char(const char* text, int32_t code_point) {
    const char* last = nullptr;
    while ((text = vorn_string_find_char(text, code_point))) {
        last = text;
        vorn_utf_next_char(&text, nullptr);
    }
    return last;
}

const char* vorn_string_find_ex(const char* text, const char* pattern, const char** match_end,
                                uint64_t* matched_chars) {
    vorn::set_if_wanted(match_end, nullptr);
    vorn::set_if_wanted(matched_chars, 0);
    if (!text || !pattern) return nullptr;
    if (vorn_string_is_empty(pattern)) return text;

    const uint64_t pattern_chars = vorn_utf_char_count(pattern);
    const char* pattern_rest = pattern;
    const auto first = static_cast<int32_t>(vorn_utf_next_char(&pattern_rest, nullptr));

    for (; (text = vorn_string_find_char(text, first)); vorn_utf_next_char(&text, nullptr)) {
        int32_t difference = 0;
        const char* end = nullptr;
        if (vorn_utf_compare_ex(text, pattern, pattern_chars, true, &difference, nullptr, &end, nullptr)) break;
        if (difference != 0) continue;

        vorn::set_if_wanted(match_end, end);
        vorn::set_if_wanted(matched_chars, pattern_chars);
        return text;
    }
    return nullptr;
}

const char* vorn_string_find(const char* text, const char* pattern) {
    return vorn_string_find_ex(text, pattern, nullptr, nullptr);
}

const char* vorn_string_find_after(const char* text, const char* pattern) {
    const char* match_end = nullptr;
    vorn_string_find_ex(text, pattern, &match_end, nullptr);
    return match_end;
}

char* vorn_string_tokenize(char* text, const char* separators, char** cursor, char* separator) {
    if (!text) text = cursor ? *cursor : nullptr;
    if (!text) return nullptr;

    const auto separates = [&](char byte) { return vorn_string_find_char(separators, static_cast<uint8_t>(byte)); };
    while (separates(*text)) ++text;
    char* end = text;
    while (*end && !separates(*end)) ++end;

    vorn::set_if_wanted(separator, *end);
    if (end == text) {
        vorn::set_if_wanted(cursor, nullptr);
        return nullptr;
    }
    if (*end) *end++ = '\0';
    vorn::set_if_wanted(cursor, end);
    return text;
}

char* vorn_string_to_lower_ascii(char* text) {
    for (char* byte = text; byte && *byte; ++byte) *byte = vorn::to_lower_ascii(*byte);
    return text;
}

char* vorn_string_trim(char* text) {
    if (!text) return nullptr;

    std::string_view kept = text;
    while (!kept.empty() && vorn::is_blank_or_control(kept.front())) kept.remove_prefix(1);
    while (!kept.empty() && vorn::is_blank_or_control(kept.back())) kept.remove_suffix(1);
    std::memmove(text, kept.data(), kept.size());
    text[kept.size()] = '\0';
    return text;
}
