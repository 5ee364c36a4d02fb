#include "runtime/io/socket.h"

#include <algorithm>
#include <atomic>

#include "runtime/core/memory.h"
#include "runtime/core/thread.h"
#include "runtime/io/socket_errors.h"
#include "runtime/io/usage.h"
#include "runtime/os.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(socket, "win/vorn_socket");

namespace os = vorn::os;
namespace usage = vorn::usage;
using os::SocketError;

// The host's name lies behind the record.
struct vorn_socket_connection {
    static constexpr uint32_t type_value = 0x050C3E10;

    uint32_t type = type_value;
    os::Socket socket = os::Socket::none;
    usage::Subject usage;

    ~vorn_socket_connection() {
        if (socket != os::Socket::none) os::socket_close(socket);
    }
};

namespace {

constexpr uint32_t default_timeout_ms = 30000;

// Logs the system's number and answers our code, which is left to the caller to report.
vorn_result result_of(SocketError error) {
    if (error == SocketError::none) return vorn::ok;
    if (error == SocketError::wait_expired) return VORN_STATUS(timed_out);

    VORN_LOG(error, "socket error: %d", static_cast<int32_t>(error));
    const auto* row = std::ranges::find(vorn::socket_error_messages, error, &vorn::SocketErrorRow::error);
    if (row != std::end(vorn::socket_error_messages)) return vorn::failure(vorn_source.package, row->message);

    VORN_LOG(error, "Unmapped socket error: %d", static_cast<int32_t>(error));
    return vorn::failure(vorn_source.package, vorn::Message::unknown_error);
}

// ---- The package and its statistics ----

constinit std::atomic<vorn_socket_stats_callback> statistics_callback = nullptr;

void report(void* tag, const char* host, const usage::Counters& counters) {
    const auto callback = statistics_callback.load();
    if (!callback) return;
    const auto& [opened, closed, out, in, opened_within_scope, is_closed] = counters;
    callback(tag, host, opened, closed, out.count, out.bytes, out.largest, in.count, in.bytes, in.largest,
             opened_within_scope, is_closed);
}

constinit usage::Tracker tracker{report};

vorn_result set_up() {
    VORN_TRY(result_of(os::sockets_start()));
    const vorn_result result = tracker.start();
    if (result != vorn::ok) os::sockets_stop();
    return result;
}

vorn_result tear_down() {
    report(nullptr, nullptr, tracker.totals());
    tracker.stop();
    return VORN_REPORT(result_of(os::sockets_stop()));
}

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::threads, {.start = set_up, .stop = tear_down}};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_socket_common")};

vorn_result check(const vorn_socket_connection* connection) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!connection) return VORN_FAIL(invalid_argument);
    return connection->type == vorn_socket_connection::type_value ? vorn::ok : VORN_FAIL(invalid_connection);
}

// ---- Connecting ----

// Shows `visit` the host's addresses until it answers false.
template <class Visit>
vorn_result resolve(const char* host, uint16_t port, Visit visit) {
    const auto call = [](const os::Address& address, void* context) {
        return (*static_cast<Visit*>(context))(address);
    };
    const vorn_result result = result_of(os::resolve(host, port, call, &visit));
    if (result == vorn::ok) return result;

    VORN_LOG(debug, "getaddrinfo failed for '%s'", host);
    VORN_LOG(debug, "%s", host);
    return VORN_REPORT(result);
}

// Makes a socket for the first of the host's addresses that allows one.
vorn_result open_socket(const char* host, uint16_t port, os::Socket* socket, os::Address* peer) {
    SocketError last_error = SocketError::no_data;
    const auto try_address = [&](const os::Address& address) {
        *peer = address;
        last_error = os::socket_open(address, socket);
        return last_error != SocketError::none;
    };

    if (os::Address literal{}; os::address_parse(host, port, &literal) == SocketError::none) {
        try_address(literal);
    } else {
        VORN_TRY(resolve(host, port, try_address));
    }
    return VORN_REPORT(result_of(last_error));
}

vorn_result bind_to(os::Socket socket, const char* local_interface) {
    VORN_LOG(debug, "Using interface '%s' for connection", local_interface);

    os::Address local{};
    SocketError error = os::address_parse(local_interface, 0, &local);
    if (error == SocketError::none) error = os::socket_bind(socket, local);
    if (error != SocketError::none) VORN_LOG(error, "Failed to bind to interface '%s'", local_interface);
    return VORN_REPORT(result_of(error));
}

// ---- Transfers ----

uint32_t or_default(uint32_t timeout_ms) { return timeout_ms != 0 ? timeout_ms : default_timeout_ms; }

// Gives the count to a caller who wants it, unless the wait expired, and enters a success in the statistics.
void account(vorn_socket_connection& connection, usage::Transfers usage::Counters::*direction, SocketError error,
             uint64_t count, uint64_t* wanted) {
    if (!wanted || error == SocketError::wait_expired) return;
    *wanted = count;
    if (error == SocketError::none && count != 0) tracker.count(connection.usage, direction, count);
}

}  // namespace

vorn_result vorn_socket_initialize() { return package.initialize(); }
vorn_result vorn_socket_shutdown() { return package.shutdown(); }

vorn_result vorn_socket_connect_ex(vorn_socket_connection** connection, const char* local_interface, const char* host,
                                   uint16_t port, uint32_t timeout_ms) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!connection || vorn_string_is_empty(host) || port == 0) return VORN_FAIL(invalid_argument);

    auto made = vorn::create_with_tail<vorn_socket_connection>(vorn_string_size(host));
    if (!made) return VORN_FAIL(out_of_memory);

    os::Address peer{};
    VORN_TRY(open_socket(host, port, &made->socket, &peer));
    if (!vorn_string_is_empty(local_interface)) VORN_TRY(bind_to(made->socket, local_interface));
    if (const vorn_result result = result_of(os::socket_connect(made->socket, peer, timeout_ms))) {
        VORN_LOG(debug, "%s", host);
        return VORN_REPORT(result);
    }

    tracker.open(made->usage, vorn::copy_terminated(vorn::tail(made.get()), host));
    *connection = made.take();
    return vorn::ok;
}

vorn_result vorn_socket_connect(vorn_socket_connection** connection, const char* host, uint16_t port,
                                uint32_t timeout_ms) {
    return vorn_socket_connect_ex(connection, nullptr, host, port, timeout_ms);
}

vorn_result vorn_socket_close(vorn_socket_connection* connection) {
    if (!connection) return vorn::ok;
    VORN_TRY(check(connection));

    const vorn::Owned<vorn_socket_connection> closed(connection);
    tracker.close(connection->usage);
    return VORN_REPORT(result_of(os::socket_close(std::exchange(connection->socket, os::Socket::none))));
}

vorn_result vorn_socket_send(vorn_socket_connection* connection, const void* data, uint64_t n, uint64_t* sent,
                             uint32_t timeout_ms) {
    VORN_TRY(check(connection));
    if (!data && n != 0) return VORN_FAIL(invalid_argument);

    std::span unsent(static_cast<const std::byte*>(data), n);
    SocketError error = SocketError::none;
    while (!unsent.empty() && error == SocketError::none) {
        uint64_t count = 0;
        error = os::socket_send(connection->socket, unsent, or_default(timeout_ms), &count);
        unsent = unsent.subspan(count);
    }
    account(*connection, &usage::Counters::out, error, n - unsent.size(), sent);
    return VORN_REPORT(result_of(error));
}

vorn_result vorn_socket_recv(vorn_socket_connection* connection, void* buffer, uint64_t n, uint64_t* received,
                             uint32_t timeout_ms) {
    VORN_TRY(check(connection));
    if (!buffer) return VORN_FAIL(invalid_argument);

    uint64_t count = 0;
    const std::span room(static_cast<std::byte*>(buffer), n);
    const SocketError error = os::socket_receive(connection->socket, room, or_default(timeout_ms), &count);
    account(*connection, &usage::Counters::in, error, count, received);
    if (error == SocketError::none && count == 0) return VORN_FAIL(disconnected);
    return VORN_REPORT(result_of(error));
}

vorn_result vorn_socket_host_addresses(const char* host, char** addresses) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (vorn_string_is_empty(host) || !addresses) return VORN_FAIL(invalid_argument);

    vorn::TextBuilder<> list;
    SocketError error = SocketError::none;
    VORN_TRY(resolve(host, 0, [&](const os::Address& address) {
        char text[os::address_text_size];
        error = os::address_text(address, text);
        if (error == SocketError::none) list.printf(list.view().empty() ? "%s" : ",%s", text);
        return error == SocketError::none;
    }));
    VORN_TRY(VORN_REPORT(result_of(error)));
    return list.detach(addresses) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
}

void vorn_socket_stats_set_callback(vorn_socket_stats_callback callback) { statistics_callback = callback; }

void vorn_socket_stats_begin(void* tag, vorn_socket_stats_scope** scope) {
    if (scope) *scope = statistics_callback ? tracker.begin(tag) : nullptr;
}

void vorn_socket_stats_end(vorn_socket_stats_scope* scope) { tracker.end(scope); }
