// I/O-stream handles: data that crosses the boundary as a stream, over five callbacks of its maker.
#pragma once

#include "mervo/iostream.h"
#include "runtime/io/stream.h"

// A NULL table or out-parameter is 0x90800001. The owner is a client or MERVO_NO_OWNER; NULL counts as the latter.
vorn_result _sdkmgr_iostream_create(mervo_client_handle owner, void* data, const sdkmgr_iostream_callbacks* callbacks,
                                    mervo_iostream_handle* stream);
vorn_result _sdkmgr_iostream_read(mervo_iostream_handle stream, void* buffer, uint64_t size, uint64_t* count);
vorn_result _sdkmgr_iostream_write(mervo_iostream_handle stream, const void* buffer, uint64_t size, uint64_t* count);
vorn_result _sdkmgr_iostream_reset(mervo_iostream_handle stream);
vorn_result _sdkmgr_iostream_addref(mervo_iostream_handle stream);
vorn_result _sdkmgr_iostream_release(mervo_iostream_handle stream);

// A data stream that reads and writes through the handle, and holds a reference to it until it is closed.
vorn_result _sdkmgr_iostream_to_stream(mervo_iostream_handle stream, vorn_stream_record** data_stream);

// Registers _mervo_iostream_interface.
vorn_result _sdkmgr_iostream_init();
