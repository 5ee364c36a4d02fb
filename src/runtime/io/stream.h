// Data streams: counted byte sources and sinks over callbacks or memory, with push-back. One thread uses a stream at a
// time; any thread may release it.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

struct vorn_stream_record;

// `read` or `write` must be there. Errors of the callbacks reach the stream's user unchanged.
struct vorn_stream_callbacks {
    // The data has ended when it gives 0 bytes, or any code for the end of data.
    vorn_result (*read)(void* context, void* buffer, uint64_t capacity, uint64_t* read);
    vorn_result (*write)(void* context, const void* data, uint64_t n, uint64_t* written);
    vorn_result (*flush)(void* context);
    // Starts the source again.
    vorn_result (*reset)(void* context);
    // Called once, by the last release.
    void (*close)(void* context);
};
static_assert(sizeof(vorn_stream_callbacks) == 5 * sizeof(void*));

vorn_result vorn_stream_initialize();
vorn_result vorn_stream_shutdown();

namespace vorn::steps {
inline constexpr Step stream{vorn_stream_initialize, vorn_stream_shutdown};
}

// The read buffer has `buffer_size` bytes, and at least 1024. When this fails, `close` is not called.
vorn_result vorn_stream_create(vorn_stream_record** stream, uint64_t buffer_size,
                               const vorn_stream_callbacks* callbacks, void* context);

// Without `release` the data is copied. With it the data is borrowed until the last release calls it, and pushing back
// other bytes than those that were read writes into the block.
vorn_result vorn_stream_create_memory(vorn_stream_record** stream, const void* data, uint64_t size,
                                      void (*release)(void* context), void* context);

vorn_result vorn_stream_addref(vorn_stream_record* stream);
vorn_result vorn_stream_release(vorn_stream_record* stream);
inline void vorn_dispose(vorn_stream_record* stream) { vorn_stream_release(stream); }

// A close callback for a context that is a block holding one stream: releases the stream and frees the block.
void _sdkmgr_stream_holder_release(void* holder);

// Reads `n` bytes, or fewer at the end. When none is left it answers a code for the end of data, or once 0 with a count
// of 0. After an error the bytes that it had already taken are gone. `read` may be NULL.
vorn_result vorn_stream_read(vorn_stream_record* stream, void* buffer, uint64_t n, uint64_t* read);

// The rest of the data in a block that the caller frees; NULL and 0 when there is none.
vorn_result vorn_stream_read_all(vorn_stream_record* stream, void** data, uint64_t* size);

// Puts bytes in front of the unread data.
vorn_result vorn_stream_unread(vorn_stream_record* stream, const void* data, uint64_t n);

// `written` may be NULL.
vorn_result vorn_stream_write(vorn_stream_record* stream, const void* data, uint64_t n, uint64_t* written);
vorn_result vorn_stream_flush(vorn_stream_record* stream);

// These two need a memory stream or a reset callback. Either count may be NULL.
vorn_result vorn_stream_rewind(vorn_stream_record* stream);
vorn_result vorn_stream_get_counts(vorn_stream_record* stream, uint64_t* bytes_read, uint64_t* bytes_written);
