// Numbers and truth values from and to text, free of the locale. NULL reads as 0 and as false.
#pragma once

#include <cstddef>
#include <cstdint>

// True for a number that is not 0 and, in any case, for "y", "yes", "true" and "on".
bool vorn_string_to_bool(const char* text);

// White space, a sign, digits; 0 when there are none. A number that is too large gives the type's limit. A minus
// negates an unsigned number modulo 2^32.
int32_t vorn_string_to_int(const char* text);
uint32_t vorn_string_to_uint(const char* text);

// Bases 2 to 36, or 0 for the prefixes of C. `end` (may be NULL) takes the place behind the number, or `text`.
int64_t vorn_string_to_long(const char* text, const char** end, int32_t base);

namespace vorn {
// Holds any number in decimal.
inline constexpr size_t number_text_size = sizeof "-9223372036854775808";
}  // namespace vorn

// Decimal; answers `buffer`. One that is too small keeps the lowest digits and loses the sign.
char* vorn_string_from_int64(int64_t value, char* buffer, uint64_t size);
char* vorn_string_from_uint64(uint64_t value, char* buffer, uint64_t size);

inline char* vorn_string_from_int(int32_t value, char* buffer, uint64_t size) {
    return vorn_string_from_int64(value, buffer, size);
}

inline char* vorn_string_from_uint(uint32_t value, char* buffer, uint64_t size) {
    return vorn_string_from_uint64(value, buffer, size);
}
