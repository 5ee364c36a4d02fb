#include "runtime/text/string_buffer.h"

#include <memory>

#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(string);

namespace {

static_assert(sizeof(vorn_string_buffer) + alignof(vorn_string_buffer) <= 32);

constexpr uint64_t largest_capacity = (uint64_t{1} << 62) - 1;

std::string_view contents(const vorn_string_buffer& buffer) { return {buffer.text, buffer.length}; }

uint64_t size_of(const vorn_string_buffer& buffer) { return buffer.length != 0 ? buffer.length + 1 : 0; }

// Puts the text into a heap block of exactly `capacity` bytes.
vorn_result move_to_heap(vorn_string_buffer& buffer, uint64_t capacity) {
    if (capacity > largest_capacity) return VORN_FAIL(out_of_memory);

    void* block = buffer.text_owned ? vorn_memory_realloc(buffer.text, capacity) : vorn_memory_alloc(capacity);
    if (!block) return VORN_FAIL(out_of_memory);
    if (!buffer.text_owned) vorn::copy_terminated(static_cast<char*>(block), contents(buffer));

    buffer.text = static_cast<char*>(block);
    buffer.capacity = capacity & largest_capacity;
    buffer.text_owned = true;
    return vorn::ok;
}

// NULL when the storage leaves no room for a text.
vorn_string_buffer* create_in(void* storage, size_t size) {
    if (!storage || !std::align(alignof(vorn_string_buffer), sizeof(vorn_string_buffer) + 1, storage, size)) {
        return nullptr;
    }
    auto* buffer = new (storage) vorn_string_buffer;
    buffer->text = vorn::copy_terminated(vorn::tail(buffer), "");
    buffer->capacity = (size - sizeof(vorn_string_buffer)) & largest_capacity;
    return buffer;
}

}  // namespace

vorn_result vorn_strbuf_create(vorn_string_buffer** buffer, void* storage, uint64_t size) {
    if (!buffer) return VORN_FAIL(invalid_argument);
    if (vorn_string_buffer* placed = create_in(storage, size)) {
        *buffer = placed;
        return vorn::ok;
    }

    auto created = vorn::create<vorn_string_buffer>();
    if (!created || size >= largest_capacity) return VORN_FAIL(out_of_memory);
    created->record_owned = true;
    if (size != 0) VORN_TRY(move_to_heap(*created, size + 1));
    *buffer = created.take();
    return vorn::ok;
}

vorn_result vorn_strbuf_free(vorn_string_buffer* buffer) {
    if (!buffer) return vorn::ok;
    if (buffer->text_owned) vorn_memory_free(buffer->text);
    if (buffer->record_owned) vorn::destroy(buffer);
    return vorn::ok;
}

vorn_result vorn_strbuf_grow(vorn_string_buffer* buffer, uint64_t needed) {
    if (!buffer) return VORN_FAIL(invalid_argument);
    if (needed <= buffer->capacity) return vorn::ok;
    return needed <= largest_capacity ? move_to_heap(*buffer, 2 * needed) : VORN_FAIL(out_of_memory);
}

vorn_result vorn_strbuf_append_n(vorn_string_buffer* buffer, const char* bytes, uint64_t n, const char** whole) {
    if (!buffer) return VORN_FAIL(invalid_argument);
    if (n == 0) return vorn::ok;

    if (bytes) {
        if (n > largest_capacity) return VORN_FAIL(out_of_memory);
        VORN_TRY(vorn_strbuf_grow(buffer, buffer->length + n + 1));
        vorn::copy_terminated(buffer->text + buffer->length, {bytes, n});
        buffer->length += n;
    }
    return vorn_strbuf_get(buffer, whole, nullptr);
}

vorn_result vorn_strbuf_append(vorn_string_buffer* buffer, const char* text, const char** whole) {
    if (!buffer) return VORN_FAIL(invalid_argument);

    // Appending even the empty text gives the buffer a text.
    const uint64_t length = vorn_string_length(text);
    if (text) VORN_TRY(vorn_strbuf_grow(buffer, buffer->length + length + 1));
    VORN_TRY(vorn_strbuf_append_n(buffer, text, length, nullptr));
    return vorn_strbuf_get(buffer, whole, nullptr);
}

vorn_result vorn_strbuf_append_utf8_n(vorn_string_buffer* buffer, const char* text, uint64_t n, const char** whole) {
    VORN_TRY(vorn_strbuf_append_n(buffer, text, vorn_utf_bytes_for_chars(text, n), nullptr));
    return n != 0 ? vorn_strbuf_get(buffer, whole, nullptr) : vorn::ok;
}

vorn_result vorn_strbuf_size(const vorn_string_buffer* buffer, uint64_t* size) {
    return size ? vorn_strbuf_get(buffer, nullptr, size) : VORN_FAIL(invalid_argument);
}

vorn_result vorn_strbuf_get(const vorn_string_buffer* buffer, const char** text, uint64_t* size) {
    if (!buffer) return VORN_FAIL(invalid_argument);
    vorn::set_if_wanted(text, buffer->text);
    vorn::set_if_wanted(size, size_of(*buffer));
    return vorn::ok;
}

vorn_result vorn_strbuf_reset(vorn_string_buffer* buffer) {
    if (!buffer) return VORN_FAIL(invalid_argument);
    buffer->length = 0;
    if (buffer->text) buffer->text[0] = '\0';
    return vorn::ok;
}

vorn_result vorn_strbuf_detach(vorn_string_buffer* buffer, char** text, uint64_t* size) {
    if (!buffer || !text) return VORN_FAIL(invalid_argument);

    // A block that cannot be shrunk is handed out as it is.
    const vorn_result fitted = move_to_heap(*buffer, buffer->length + 1);
    if (!buffer->text_owned) return fitted;

    *text = buffer->text;
    vorn::set_if_wanted(size, size_of(*buffer));
    *buffer = {.record_owned = buffer->record_owned};
    return vorn::ok;
}
