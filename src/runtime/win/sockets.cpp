#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "runtime/os.h"
#include "runtime/socket_parts.h"
#include "runtime/text/numbers.h"

namespace vorn::os {
namespace {

using socket_parts::Deadline;
using socket_parts::make_address;
using socket_parts::read_as;
static_assert(sizeof(sockaddr_in6) <= sizeof Address::native);

// The system's numbers are ours.
SocketError last_error() { return SocketError{WSAGetLastError()}; }

SocketError check(int answer) { return answer == SOCKET_ERROR ? last_error() : SocketError::none; }

SOCKET native(Socket socket) { return static_cast<SOCKET>(socket); }

const sockaddr* as_sockaddr(const Address& address) { return reinterpret_cast<const sockaddr*>(address.native); }

enum class Ready { to_read, to_write, connected };

// An error on the socket also ends the wait; the call that follows reports it. A connection that fails shows in the
// set of exceptions, which is watched only then: urgent data would show there too, and nothing here reads it.
SocketError wait_until_ready(Socket socket, Ready ready, const Deadline& deadline) {
    do {
        fd_set wanted;
        fd_set failed;
        FD_ZERO(&wanted);
        FD_ZERO(&failed);
        FD_SET(native(socket), &wanted);
        FD_SET(native(socket), &failed);
        const uint64_t us = deadline.remaining_us();
        timeval timeout{.tv_sec = static_cast<long>(std::min<uint64_t>(us / 1'000'000, LONG_MAX)),
                        .tv_usec = static_cast<long>(us % 1'000'000)};
        const int found =
            select(0, ready == Ready::to_read ? &wanted : nullptr, ready != Ready::to_read ? &wanted : nullptr,
                   ready == Ready::connected ? &failed : nullptr, &timeout);
        if (found > 0) return SocketError::none;
        if (found == SOCKET_ERROR) return last_error();
    } while (deadline.remaining_us() > 0);
    return SocketError::wait_expired;
}

SocketError transfer(Socket socket, Ready ready, uint32_t timeout_ms, uint64_t* count, auto call) {
    const Deadline deadline(timeout_ms);
    for (;;) {
        const int transferred = call();
        if (transferred != SOCKET_ERROR) {
            *count = static_cast<uint64_t>(transferred);
            return SocketError::none;
        }
        const SocketError error = last_error();
        if (error != SocketError::would_block && error != SocketError::interrupted) return error;
        const SocketError waited = wait_until_ready(socket, ready, deadline);
        if (waited != SocketError::none) return waited;
    }
}

int part_of(size_t size) { return static_cast<int>(std::min<size_t>(size, INT_MAX)); }

}  // namespace

SocketError sockets_start() {
    WSADATA about{};
    return SocketError{WSAStartup(MAKEWORD(2, 2), &about)};
}

SocketError sockets_stop() { return check(WSACleanup()); }

// The same literals as elsewhere, without the port that the system's own parser would also read.
SocketError address_parse(const char* text, uint16_t port, Address* address) {
    sockaddr_in v4{.sin_family = AF_INET, .sin_port = htons(port)};
    sockaddr_in6 v6{.sin6_family = AF_INET6, .sin6_port = htons(port)};
    if (inet_pton(AF_INET, text, &v4.sin_addr) == 1) {
        *address = make_address(&v4, sizeof v4);
    } else if (inet_pton(AF_INET6, text, &v6.sin6_addr) == 1) {
        *address = make_address(&v6, sizeof v6);
    } else {
        return SocketError::invalid_argument;
    }
    return SocketError::none;
}

SocketError address_text(const Address& address, std::span<char, address_text_size> text) {
    const auto v4 = read_as<sockaddr_in>(address);
    const auto v6 = read_as<sockaddr_in6>(address);
    const void* number = v4.sin_family == AF_INET ? static_cast<const void*>(&v4.sin_addr) : &v6.sin6_addr;
    return inet_ntop(v4.sin_family, number, text.data(), address_text_size) ? SocketError::none : last_error();
}

SocketError resolve(const char* host, uint16_t port, bool (*visit)(const Address&, void*), void* context) {
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    char digits[vorn::number_text_size];
    const char* service = port != 0 ? vorn_string_from_uint(port, digits, sizeof digits) : nullptr;

    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(host, service, &hints, &found)) return SocketError{error};
    for (const addrinfo* one = found; one; one = one->ai_next) {
        if (!visit(make_address(one->ai_addr, one->ai_addrlen), context)) break;
    }
    freeaddrinfo(found);
    return SocketError::none;
}

SocketError socket_open(const Address& peer, Socket* socket) {
    const int family = read_as<sockaddr>(peer).sa_family;
    // What socket() makes, but kept from the processes that the caller starts.
    const SOCKET opened =
        WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (opened == INVALID_SOCKET) return last_error();

    u_long on = 1;
    if (ioctlsocket(opened, static_cast<long>(FIONBIO), &on) == SOCKET_ERROR) {
        const SocketError error = last_error();
        closesocket(opened);
        return error;
    }
    const BOOL no_delay = TRUE;
    setsockopt(opened, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&no_delay), sizeof no_delay);
    *socket = Socket{static_cast<intptr_t>(opened)};
    return SocketError::none;
}

SocketError socket_bind(Socket socket, const Address& local) {
    return check(bind(native(socket), as_sockaddr(local), static_cast<int>(local.size)));
}

SocketError socket_close(Socket socket) { return check(closesocket(native(socket))); }

SocketError socket_connect(Socket socket, const Address& peer, uint32_t timeout_ms) {
    if (connect(native(socket), as_sockaddr(peer), static_cast<int>(peer.size)) == SOCKET_ERROR) {
        const SocketError error = last_error();
        if (error != SocketError::would_block && error != SocketError::interrupted) return error;
    }
    const SocketError waited = wait_until_ready(socket, Ready::connected, Deadline(timeout_ms));
    if (waited != SocketError::none) return waited;

    int pending = 0;
    int size = sizeof pending;
    if (getsockopt(native(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &size) == SOCKET_ERROR) {
        return last_error();
    }
    return SocketError{pending};
}

SocketError socket_send(Socket socket, std::span<const std::byte> bytes, uint32_t timeout_ms, uint64_t* sent) {
    return transfer(socket, Ready::to_write, timeout_ms, sent, [&] {
        return send(native(socket), reinterpret_cast<const char*>(bytes.data()), part_of(bytes.size()), 0);
    });
}

SocketError socket_receive(Socket socket, std::span<std::byte> bytes, uint32_t timeout_ms, uint64_t* received) {
    return transfer(socket, Ready::to_read, timeout_ms, received, [&] {
        return recv(native(socket), reinterpret_cast<char*>(bytes.data()), part_of(bytes.size()), 0);
    });
}

}  // namespace vorn::os
