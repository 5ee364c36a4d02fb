// Texts: UTF-8 with a NUL at the end. A size counts the NUL, a length does not. Every function accepts NULL, and none
// needs the package to be running.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/core/package.h"
#include "runtime/text/ascii.h"
#include "runtime/text/utf.h"

vorn_result vorn_string_initialize();
vorn_result vorn_string_shutdown();

namespace vorn::steps {
inline constexpr Step string{vorn_string_initialize, vorn_string_shutdown};
}

inline uint64_t vorn_string_length(const char* text) { return text ? std::strlen(text) : 0; }
inline uint64_t vorn_string_size(const char* text) { return text ? std::strlen(text) + 1 : 0; }

// Also true for a text that begins with an invalid character, which any four-byte one is.
inline bool vorn_string_is_empty(const char* text) {
    if (!text || !*text) return true;
    return static_cast<uint8_t>(*text) >= 0x80 && vorn_utf_next_char(&text, nullptr) == 0;
}

// ---- Comparing. NULL equals only NULL and comes before every text. ----

// Only the ASCII letters have a case.
bool vorn_string_equal(const char* a, const char* b, bool ignore_case);

// -1, 0 or 1: by unsigned bytes, and by the code points of at most `n` characters.
int32_t vorn_string_compare(const char* a, const char* b);
int32_t vorn_string_compare_n(const char* a, const char* b, uint64_t n);

// How many characters the texts begin with alike, and where each first differs (either may be NULL).
uint64_t vorn_string_common_prefix(const char* a, const char* b, const char** a_rest, const char** b_rest);

// ---- Copying. Whole characters, up to an invalid one, while they fit; the destination is always terminated. ----

char* vorn_string_copy(char* destination, uint64_t size, const char* source);
char* vorn_string_copy_n(char* destination, uint64_t size, const char* source, uint64_t max_chars);
char* vorn_string_concat(char* destination, uint64_t size, const char* source);

// New texts that the caller frees; NULL for NULL and when memory runs out. Only `dup_n` looks at the characters.
char* vorn_string_dup(const char* text);
char* vorn_string_dup_n(const char* text, uint64_t max_chars);
// Exactly `size` - 1 bytes: cut, or filled up.
char* vorn_string_dup_padded(const char* text, uint64_t size, char fill);

// ---- Searching. Case counts, and the search ends at an invalid character. ----

const char* vorn_string_find_char(const char* text, int32_t code_point);
const char* vorn_string_find_last_char(const char* text, int32_t code_point);

// An empty pattern is found at the start, but has no end: `find_after` answers NULL for it.
const char* vorn_string_find(const char* text, const char* pattern);
const char* vorn_string_find_after(const char* text, const char* pattern);
const char* vorn_string_find_ex(const char* text, const char* pattern, const char** match_end, uint64_t* matched_chars);

// ---- Editing in place ----

// The next token that is not empty, of `text` or, when that is NULL, of what the cursor has left. `separator` (may be
// NULL) takes the byte that ended it. Separators are ASCII.
char* vorn_string_tokenize(char* text, const char* separators, char** cursor, char* separator);

char* vorn_string_to_lower_ascii(char* text);

// Removes blanks and control characters from both ends.
char* vorn_string_trim(char* text);

namespace vorn {

// NULL is the empty view.
inline std::string_view view_of(const char* text) { return text ? text : std::string_view(); }

// Writes the bytes and a NUL, and answers `destination`.
inline char* copy_terminated(char* destination, std::string_view bytes) {
    destination[bytes.copy(destination, bytes.size())] = '\0';
    return destination;
}

}  // namespace vorn
