/*
 * An application's HTTP transport: six functions that carry the library's requests in place of its own sockets.
 */
#ifndef MERVO_HTTP_H
#define MERVO_HTTP_H

#include <stdint.h>

#include "mervo/runtime.h"

MERVO_BEGIN_DECLARATIONS

/*
 * The library calls these on any thread, but never two at once on one connection except one send with one receive.
 * Results are 0 or a failure; those whose low 16 bits are 0x0083 (unreachable), 0x0088 (refused), 0x008B
 * (disconnected) or 0x008D (reset) make the library try another address of the host.
 */
typedef struct vorn_http_provider {
    /* Opens a connection to an address literal or host name, within the time-out, bound to the network interface when
     * one is given. `via_proxy` tells that the peer is a proxy. */
    vorn_result (*connect)(void** connection, const char* address, uint16_t port, uint8_t via_proxy,
                           uint32_t timeout_ms, const char* network_interface);
    /* Frees the connection. Called once for every connection that `connect` made. */
    void (*disconnect)(void* connection);
    /* Sends "method target HTTP/1.1", CR LF, then `head`, which ends with an empty line. With a body length of 0 the
     * request is on its way when this returns; otherwise the head may wait for the body. */
    vorn_result (*send_head)(void* connection, const char* method, const char* head, const char* target,
                             uint64_t body_length);
    /* Sends all the bytes, after a head that waited. */
    vorn_result (*send_body)(void* connection, const void* data, uint64_t length);
    /* Waits up to the transport's own time-out and gives what arrived, at most `size` bytes; 0 bytes is no failure. */
    vorn_result (*receive)(void* connection, void* buffer, uint64_t size, uint64_t* received);
    /* May be NULL. Writes every address of the host into the buffer, separated by ",". */
    vorn_result (*resolve)(const char* host, char* buffer, uint64_t size);
} vorn_http_provider;

#ifdef __cplusplus
static_assert(sizeof(vorn_http_provider) == 6 * sizeof(void*), "six functions, in this order");
#endif

MERVO_END_DECLARATIONS

#endif
