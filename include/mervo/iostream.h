/*
 * I/O streams: data that crosses between libraries as a stream, over five callbacks of its maker. Components make and
 * use them through the mervo_iostream_interface registered as "_mervo_iostream_interface".
 */
#ifndef MERVO_IOSTREAM_H
#define MERVO_IOSTREAM_H

#include <stdint.h>

#include "mervo/interfaces.h"

MERVO_BEGIN_DECLARATIONS

typedef struct mervo_iostream_handle_s* mervo_iostream_handle;

/* Any callback may be NULL; the stream then answers 0x9080000B to what needs it. Each is called with the maker's data.
 */
typedef struct sdkmgr_iostream_callbacks {
    void* reserved; /* never called */
    mervo_result (*read)(void* data, void* buffer, uint64_t size, uint64_t* count);
    mervo_result (*write)(void* data, const void* buffer, uint64_t size, uint64_t* count);
    mervo_result (*reset)(void* data);
    /* Called once, by the last release of the handle. */
    mervo_result (*release)(void* data);
} sdkmgr_iostream_callbacks;
MERVO_TABLE_SIZE(sdkmgr_iostream_callbacks, 40);

#define MERVO_IOSTREAM_INTERFACE "_mervo_iostream_interface"

typedef struct mervo_iostream_interface {
    mervo_interface_release release;
    /*
     * A new handle over the callbacks, which are copied, owned by an interface client (or MERVO_NO_OWNER) whose release
     * ends it. 0x90800001 for NULL callbacks or out-parameter.
     */
    mervo_result (*create)(mervo_client_handle owner, void* data, const sdkmgr_iostream_callbacks* callbacks,
                           mervo_iostream_handle* stream);
    /* 0x90800001 for a NULL buffer or a size of 0. `count` may be NULL. */
    mervo_result (*read)(mervo_iostream_handle stream, void* buffer, uint64_t size, uint64_t* count);
    mervo_result (*write)(mervo_iostream_handle stream, const void* buffer, uint64_t size, uint64_t* count);
    mervo_result (*reset)(mervo_iostream_handle stream);
    mervo_result (*addref)(mervo_iostream_handle stream);
    mervo_result (*release_stream)(mervo_iostream_handle stream);
} mervo_iostream_interface;
MERVO_TABLE_SIZE(mervo_iostream_interface, 56);

MERVO_END_DECLARATIONS

#endif
