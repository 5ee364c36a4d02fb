// TCP connections. A time-out is the status "timed out", so callers test for non-zero. One thread may send on a
// connection while another receives. The statistics hooks are in mervo/runtime.h.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

struct vorn_socket_connection;

vorn_result vorn_socket_initialize();
vorn_result vorn_socket_shutdown();

namespace vorn::steps {
inline constexpr Step socket{vorn_socket_initialize, vorn_socket_shutdown};
}

// Tries only the first of the host's addresses for which a socket can be made. `local_interface` is an address literal,
// or empty or NULL for any. A time-out of 0 looks once.
vorn_result vorn_socket_connect_ex(vorn_socket_connection** connection, const char* local_interface, const char* host,
                                   uint16_t port, uint32_t timeout_ms);
vorn_result vorn_socket_connect(vorn_socket_connection** connection, const char* host, uint16_t port,
                                uint32_t timeout_ms);

// Frees the connection, also when it answers a failure of the system.
vorn_result vorn_socket_close(vorn_socket_connection* connection);
inline void vorn_dispose(vorn_socket_connection* connection) { vorn_socket_close(connection); }

// The time-out holds for each wait; 0 stands for 30 seconds. The count may be NULL, and then the statistics miss the
// call. `send` sends all the bytes. `recv` takes what has arrived, and answers "disconnected" when the peer has closed.
vorn_result vorn_socket_send(vorn_socket_connection* connection, const void* data, uint64_t n, uint64_t* sent,
                             uint32_t timeout_ms);
vorn_result vorn_socket_recv(vorn_socket_connection* connection, void* buffer, uint64_t n, uint64_t* received,
                             uint32_t timeout_ms);

// The host's addresses with commas between them, in a text that the caller frees.
vorn_result vorn_socket_host_addresses(const char* host, char** addresses);
