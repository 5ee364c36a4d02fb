// Base64 (RFC 4648). No package needs to be running. With `terminate` a NUL is appended and counted in the size.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// The standard alphabet, padded, without line breaks. The caller frees the text. No data is an invalid argument.
vorn_result vorn_base64_encode(const void* data, uint64_t size, char** text, uint64_t* text_size, bool terminate);

// Reads the standard and the URL-safe alphabet, padded or not. Blanks and control characters are skipped, and all that
// follows a "=" is ignored. Any other character, or a "=" too early in its group, is an invalid format. The caller
// frees the data.
vorn_result vorn_base64_decode(const char* text, uint64_t length, void** data, uint64_t* size, bool terminate);

// Room that is enough for the text of `n` bytes. It may be up to 2 more than the text needs.
vorn_result vorn_base64_encoded_size(uint64_t n, uint64_t* size, bool terminate);

vorn_result vorn_base64_free(void* block);
