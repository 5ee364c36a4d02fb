// A text that grows. Code that builds a text within one function uses vorn::TextBuilder of format.h.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// Small enough to leave room for text in 33 bytes of a caller's storage, however that is aligned.
struct vorn_string_buffer {
    char* text = nullptr;  // terminated; NULL until there is storage
    uint64_t length = 0;   // may count 0 bytes inside the text
    uint64_t capacity : 62 = 0;
    uint64_t record_owned : 1 = false;
    uint64_t text_owned : 1 = false;
};

// With `storage` that is larger than the record, the buffer lives there until its text outgrows it. Otherwise it comes
// from the heap, with room for `size` bytes.
vorn_result vorn_strbuf_create(vorn_string_buffer** buffer, void* storage, uint64_t size);
vorn_result vorn_strbuf_free(vorn_string_buffer* buffer);
inline void vorn_dispose(vorn_string_buffer* buffer) { vorn_strbuf_free(buffer); }

// A text, `n` bytes, `n` characters; none may lie in the buffer itself. `whole` (may be NULL) borrows the buffer's
// text, unless `n` is 0. An append that fails changes nothing.
vorn_result vorn_strbuf_append(vorn_string_buffer* buffer, const char* text, const char** whole);
vorn_result vorn_strbuf_append_n(vorn_string_buffer* buffer, const char* bytes, uint64_t n, const char** whole);
vorn_result vorn_strbuf_append_utf8_n(vorn_string_buffer* buffer, const char* text, uint64_t n, const char** whole);

// Sizes count the NUL, but that of an empty buffer is 0. The text is borrowed until the next change; in `get` either
// out-parameter may be NULL.
vorn_result vorn_strbuf_size(const vorn_string_buffer* buffer, uint64_t* size);
vorn_result vorn_strbuf_get(const vorn_string_buffer* buffer, const char** text, uint64_t* size);

// Empties the buffer and keeps its storage.
vorn_result vorn_strbuf_reset(vorn_string_buffer* buffer);

// Hands the text to the caller, who frees it, and leaves the buffer empty. `size` may be NULL.
vorn_result vorn_strbuf_detach(vorn_string_buffer* buffer, char** text, uint64_t* size);

// Makes room for `needed` bytes in all, the NUL among them.
vorn_result vorn_strbuf_grow(vorn_string_buffer* buffer, uint64_t needed);
