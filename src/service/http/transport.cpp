#include "service/http/transport.h"

#include <atomic>

#include "runtime/containers/view.h"
#include "runtime/core/atomic.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/io/socket.h"
#include "runtime/os.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "service/http/http.h"

VORN_SOURCE(http, "vorn_http_impl");

namespace {

using vorn::http::joined_send_size;

// A socket that a receive may still be using when a send replaces it: the last of them closes it.
struct SharedSocket {
    vorn::Ref<vorn_socket_connection> socket;
    vorn::RefCount users;
};

void release(SharedSocket* shared) {
    if (shared && shared->users.drop()) vorn::destroy(shared);
}

using SocketUse = vorn::Guarded<SharedSocket, release>;

// The address lies behind the record.
struct Connection {
    uint32_t lock = 0;  // guards `socket` while it is taken or replaced
    SharedSocket* socket = nullptr;
    uint16_t port = 0;
    uint32_t timeout_ms = vorn::http::default_timeout_ms;
    std::atomic<bool> connected{false};
    char pending_text[joined_send_size];
    vorn_string_buffer pending{.text = pending_text, .capacity = joined_send_size};

    Connection() { pending_text[0] = '\0'; }
    ~Connection() {
        vorn_strbuf_free(&pending);
        release(socket);
    }

    const char* address() const { return vorn::tail(this); }

    SocketUse take_socket() {
        const vorn::SpinLock held(lock);
        socket->users.add();
        return SocketUse(socket);
    }

    void replace_socket(SharedSocket* replacement) {
        SharedSocket* old = nullptr;
        {
            const vorn::SpinLock held(lock);
            old = std::exchange(socket, replacement);
        }
        release(old);
    }
};

Connection* connection_of(void* connection) { return static_cast<Connection*>(connection); }

vorn_result open_socket(const char* local_interface, const char* address, uint16_t port, uint32_t timeout_ms,
                        vorn::Owned<SharedSocket>& shared) {
    shared = vorn::create<SharedSocket>();
    if (!shared) return VORN_FAIL(out_of_memory);
    return vorn_socket_connect_ex(shared->socket.out(), local_interface, address, port, timeout_ms);
}

// After a failed send or receive the socket is replaced before the next send.
vorn_result send_all(Connection& connection, const void* data, uint64_t length) {
    if (!connection.connected) {
        vorn::Owned<SharedSocket> fresh;
        VORN_TRY(open_socket(nullptr, connection.address(), connection.port, connection.timeout_ms, fresh));
        connection.replace_socket(fresh.take());
        connection.connected = true;
    }
    const SocketUse socket = connection.take_socket();
    uint64_t sent = 0;
    const vorn_result result = vorn_socket_send(socket->socket.get(), data, length, &sent, connection.timeout_ms);
    if (result != vorn::ok) connection.connected = false;
    return result;
}

vorn_result connect(void** connection, const char* address, uint16_t port, uint8_t /* via_proxy */, uint32_t timeout_ms,
                    const char* network_interface) {
    if (!connection || vorn_string_is_empty(address) || port == 0) return VORN_FAIL(invalid_argument);

    auto made = vorn::create_with_tail<Connection>(vorn_string_size(address));
    if (!made) return VORN_FAIL(out_of_memory);
    vorn::copy_terminated(vorn::tail(made.get()), address);
    made->port = port;
    if (timeout_ms != 0) made->timeout_ms = timeout_ms;

    vorn::Owned<SharedSocket> shared;
    VORN_TRY(open_socket(network_interface, address, port, made->timeout_ms, shared));
    made->socket = shared.take();
    made->connected = true;
    *connection = made.take();
    return vorn::ok;
}

void disconnect(void* connection) { vorn::destroy(connection_of(connection)); }

vorn_result send_head(void* opaque, const char* method, const char* head, const char* target, uint64_t body_length) {
    Connection& connection = *connection_of(opaque);
    vorn_strbuf_reset(&connection.pending);
    VORN_TRY(vorn_strbuf_printf(&connection.pending, "%s %s HTTP/1.1\r\n%s", method, target, head));
    if (body_length != 0) return vorn::ok;

    const vorn_result result = send_all(connection, connection.pending.text, connection.pending.length);
    vorn_strbuf_reset(&connection.pending);
    return result;
}

vorn_result send_body(void* opaque, const void* data, uint64_t length) {
    if (length == 0 || !data) return VORN_FAIL(invalid_argument);
    Connection& connection = *connection_of(opaque);
    const uint64_t pending = connection.pending.length;
    const vorn::Finally emptied([&] { vorn_strbuf_reset(&connection.pending); });
    if (pending == 0) return send_all(connection, data, length);

    if (pending + 1 + length < joined_send_size) {
        VORN_TRY(vorn_strbuf_append_n(&connection.pending, static_cast<const char*>(data), length, nullptr));
        return send_all(connection, connection.pending.text, connection.pending.length);
    }
    VORN_TRY(send_all(connection, connection.pending.text, pending));
    return send_all(connection, data, length);
}

vorn_result receive(void* opaque, void* buffer, uint64_t size, uint64_t* received) {
    Connection& connection = *connection_of(opaque);
    uint64_t count = 0;
    const SocketUse socket = connection.take_socket();
    const vorn_result result = vorn_socket_recv(socket->socket.get(), buffer, size, &count, connection.timeout_ms);
    if (result != vorn::ok && vorn::message_of(result) != vorn::Message::timed_out) connection.connected = false;
    *received = count;
    return result;
}

vorn_result resolve(const char* host, char* buffer, uint64_t size) {
    vorn::Block<char> addresses;
    VORN_TRY(vorn_socket_host_addresses(host, addresses.out()));
    vorn_string_copy(buffer, size, addresses.get());
    return vorn::ok;
}

}  // namespace

namespace vorn::http {

constinit const vorn_http_provider builtin_transport = {
    .connect = connect,
    .disconnect = disconnect,
    .send_head = send_head,
    .send_body = send_body,
    .receive = receive,
    .resolve = resolve,
};

}  // namespace vorn::http
