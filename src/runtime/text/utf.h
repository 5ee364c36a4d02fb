// Characters in UTF-8, and the conversions to and from the 16-bit texts of Windows.
//
// The library's UTF-8 has characters of one to three bytes. Four-byte sequences are invalid; overlong forms and
// surrogates pass. In a wide text each unit is one character.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// Moves the cursor past one character. An invalid sequence leaves cursor and code point as they are.
vorn_result vorn_utf_decode_char(const char** cursor, uint32_t* code_point);

// The same, answering the code point, or 0 for an invalid sequence. It steps over a NUL too. `length` may be NULL.
uint32_t vorn_utf_next_char(const char** cursor, uint64_t* length);

// Writes one to six bytes and no NUL, but wants room for one. `length` may be NULL.
vorn_result vorn_utf_encode_char(char* buffer, uint64_t size, uint32_t code_point, uint64_t* length);

// 4 when the text begins with a well-formed four-byte character (U+10000 to U+10FFFF), else 0. Such characters are
// invalid to the functions here, yet texts from outside hold them: writers and tables that keep them whole ask this.
uint64_t vorn_utf_four_byte_length(const char* text);

// 0 when the whole text is valid.
vorn_result vorn_utf_validate(const char* text);

// An invalid sequence counts as one character and ends the count.
uint64_t vorn_utf_char_count(const char* text);

// The bytes of the first `n` characters, or of those before the end or an invalid sequence.
uint64_t vorn_utf_bytes_for_chars(const char* text, uint64_t n);

// Walks both texts until they differ, one ends, one is invalid or `max_chars` are compared. The two positions lie
// behind the characters that differed. Every out-parameter may be NULL.
vorn_result vorn_utf_compare_ex(const char* a, const char* b, uint64_t max_chars, bool case_sensitive,
                                int32_t* difference, uint64_t* equal_chars, const char** a_stop, const char** b_stop);

// Copies at most `max_chars` whole characters, while they fit with a NUL. Being cut short by the size is no failure.
vorn_result vorn_utf_copy_ex(char* destination, uint64_t size, const char* source, uint64_t max_chars);

// In bytes, with the terminator; 0 for NULL.
uint64_t vorn_utf_wide_size(const char16_t* wide);

// Converts `wide_size` bytes. `size` brings the buffer's capacity, of which one byte always stays spare, and takes the
// bytes written, also on failure.
vorn_result vorn_utf_from_wide(const char16_t* wide, uint64_t wide_size, char* buffer, uint64_t* size, bool big_endian);

// Converts `size` bytes into a buffer of as many units. `written` is in bytes.
vorn_result vorn_utf_to_wide(const char* text, uint64_t size, char16_t* buffer, uint64_t* written, bool big_endian);

// Whole texts, into a block that the caller frees. Lack of memory is the file-system package's code.
vorn_result vorn_utf_from_wide_alloc(const char16_t* wide, char** text, bool big_endian);
vorn_result vorn_utf_to_wide_alloc(const char* text, char16_t** wide, bool big_endian);
