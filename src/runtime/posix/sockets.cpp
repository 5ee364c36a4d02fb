/*
 * Runs TCP over nonblocking sockets and gives connecting, sending and receiving a time limit. A
 * transfer tries its system call first, polls only when that would block, and tries again until
 * the deadline has passed. Addresses travel as the bytes of the system's own structures. Numbers
 * from errno and from the resolver go through two tables to become a SocketError.
 */
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
// make_address cuts whatever does not fit without a word, so the larger of the two address
// structures must fit whole.
static_assert(sizeof(sockaddr_in6) <= sizeof Address::native);

struct Translation {
    int native;
    SocketError error;
};

// The row for 0 serves socket_connect, which also translates a pending error of 0. EPIPE, the
// answer to sending on a connection that is gone, counts as a reset.
constexpr Translation system_errors[] = {
    {0, SocketError::none},
    {ENOMEM, SocketError::not_enough_memory},
    {EACCES, SocketError::access_denied},
    {EPERM, SocketError::access_denied},
    {EFAULT, SocketError::bad_address},
    {EINVAL, SocketError::invalid_argument},
    {EMFILE, SocketError::too_many_sockets},
    {ENFILE, SocketError::too_many_sockets},
    {EBADF, SocketError::not_a_socket},
    {ENOTSOCK, SocketError::not_a_socket},
    {EPROTONOSUPPORT, SocketError::protocol_unsupported},
    {EAFNOSUPPORT, SocketError::family_unsupported},
    {EADDRINUSE, SocketError::address_in_use},
    {EADDRNOTAVAIL, SocketError::address_unavailable},
    {ENETDOWN, SocketError::network_down},
    {ENETUNREACH, SocketError::network_unreachable},
    {ENETRESET, SocketError::network_reset},
    {ECONNABORTED, SocketError::connection_aborted},
    {ECONNRESET, SocketError::connection_reset},
    {EPIPE, SocketError::connection_reset},
    {ENOBUFS, SocketError::no_buffer_space},
    {ENOTCONN, SocketError::not_connected},
    {ETIMEDOUT, SocketError::timed_out},
    {ECONNREFUSED, SocketError::connection_refused},
    {EHOSTUNREACH, SocketError::host_unreachable},
};

constexpr Translation resolver_errors[] = {
    {EAI_MEMORY, SocketError::not_enough_memory},
    {EAI_FAMILY, SocketError::family_unsupported},
    {EAI_SERVICE, SocketError::service_not_found},
    {EAI_NONAME, SocketError::host_not_found},
    {EAI_AGAIN, SocketError::try_again},
    {EAI_FAIL, SocketError::no_recovery},
    {EAI_NODATA, SocketError::no_data},
    {EAI_ADDRFAMILY, SocketError::no_data},
};

SocketError translate(std::span<const Translation> table, int native, SocketError otherwise) {
    const auto row = std::ranges::find(table, native, &Translation::native);
    return row != table.end() ? row->error : otherwise;
}

// An error without a counterpart keeps its own number, which the log then shows as unmapped.
SocketError from_errno(int native) { return translate(system_errors, native, SocketError{native}); }

SocketError check(ssize_t answer) { return answer < 0 ? from_errno(errno) : SocketError::none; }

int descriptor(Socket socket) { return static_cast<int>(socket); }

const sockaddr* as_sockaddr(const Address& address) { return reinterpret_cast<const sockaddr*>(address.native); }

// An error on the socket also ends the wait; the call that follows reports it.
SocketError wait_until_ready(Socket socket, short events, const Deadline& deadline) {
    // Polls at least once, so a time-out of 0 still finds a socket that is ready. remaining_ms
    // stops at INT_MAX, so long waits take several rounds: 3,000,000,000 ms begins with
    // 2,147,483,647 and polls again for the rest.
    do {
        pollfd watched{.fd = descriptor(socket), .events = events};
        const int ready = poll(&watched, 1, deadline.remaining_ms());
        if (ready > 0) return SocketError::none;
        if (ready < 0 && errno != EINTR) return from_errno(errno);
    } while (deadline.remaining_ms() > 0);
    return SocketError::wait_expired;
}

// Moves as much as one successful call takes, which can be less than asked; the caller goes on
// with the rest. On failure the count is left unwritten.
SocketError transfer(Socket socket, short events, uint32_t timeout_ms, uint64_t* count, auto call) {
    // Set once for the whole transfer, so that retries do not extend the limit.
    const Deadline deadline(timeout_ms);
    for (;;) {
        const ssize_t transferred = call();
        if (transferred >= 0) {
            *count = static_cast<uint64_t>(transferred);
            return SocketError::none;
        }
        // EINTR takes the same way as EAGAIN: if the socket is still ready, the poll returns at
        // once and the call is repeated.
        if (errno != EAGAIN && errno != EINTR) return from_errno(errno);
        const SocketError waited = wait_until_ready(socket, events, deadline);
        if (waited != SocketError::none) return waited;
    }
}

}  // namespace

SocketError sockets_start() { return SocketError::none; }
SocketError sockets_stop() { return SocketError::none; }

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
    // Both copies come from the same bytes. The family lies at the same place in either structure,
    // so v4 can tell which one holds; any other family makes inet_ntop fail with EAFNOSUPPORT.
    const auto v4 = read_as<sockaddr_in>(address);
    const auto v6 = read_as<sockaddr_in6>(address);
    const void* number = v4.sin_family == AF_INET ? static_cast<const void*>(&v4.sin_addr) : &v6.sin6_addr;
    return inet_ntop(v4.sin_family, number, text.data(), address_text_size) ? SocketError::none : from_errno(errno);
}

SocketError resolve(const char* host, uint16_t port, bool (*visit)(const Address&, void*), void* context) {
    // Naming the stream type and TCP keeps the resolver from listing an address once for each kind
    // of socket. AI_ADDRCONFIG leaves out families for which this machine has no address.
    const addrinfo hints{
        .ai_flags = AI_ADDRCONFIG, .ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM, .ai_protocol = IPPROTO_TCP};
    char digits[vorn::number_text_size];
    // The resolver wants the port as text, so 443 is passed as "443". For port 0 no service is
    // named, and the addresses come back with port 0.
    const char* service = port != 0 ? vorn_string_from_uint(port, digits, sizeof digits) : nullptr;

    addrinfo* found = nullptr;
    if (const int error = getaddrinfo(host, service, &hints, &found)) {
        // EAI_SYSTEM means that the real reason is in errno.
        if (error == EAI_SYSTEM && errno != 0) return from_errno(errno);
        return translate(resolver_errors, error, SocketError::no_recovery);
    }
    for (const addrinfo* one = found; one; one = one->ai_next) {
        // The visitor ends the walk by returning false, and the list is still freed below. The
        // address it gets is a temporary, so it must copy what it wants to keep.
        if (!visit(make_address(one->ai_addr, one->ai_addrlen), context)) break;
    }
    freeaddrinfo(found);
    return SocketError::none;
}

SocketError socket_open(const Address& peer, Socket* socket) {
    const int family = read_as<sockaddr>(peer).sa_family;
    // The waits here depend on SOCK_NONBLOCK: without it the calls themselves would block and
    // ignore the deadline. SOCK_CLOEXEC keeps the socket out of programs started with exec.
    const int opened = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (opened < 0) return from_errno(errno);

    const int on = 1;
    // Sends small pieces at once instead of gathering them. The result is ignored, because the
    // socket works without the option too.
    setsockopt(opened, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    *socket = Socket{opened};
    return SocketError::none;
}

SocketError socket_bind(Socket socket, const Address& local) {
    return check(bind(descriptor(socket), as_sockaddr(local), local.size));
}

SocketError socket_close(Socket socket) {
    // An interrupted close is not repeated: the number may already belong to a descriptor opened
    // by another thread.
    return close(descriptor(socket)) < 0 && errno != EINTR ? from_errno(errno) : SocketError::none;
}

SocketError socket_connect(Socket socket, const Address& peer, uint32_t timeout_ms) {
    // A connect that fails at once leaves the socket writable and without a pending error, so it has to be seen here.
    if (connect(descriptor(socket), as_sockaddr(peer), peer.size) < 0 && errno != EINPROGRESS && errno != EINTR) {
        return from_errno(errno);
    }
    // The socket turns writable when the attempt ends, whether it succeeded or not. When the time
    // runs out, the attempt is still under way on the socket.
    const SocketError waited = wait_until_ready(socket, POLLOUT, Deadline(timeout_ms));
    if (waited != SocketError::none) return waited;

    int pending = 0;
    socklen_t size = sizeof pending;
    // Writable alone does not mean connected. SO_ERROR holds the outcome: 0 for a connection, or
    // for example ECONNREFUSED.
    return from_errno(getsockopt(descriptor(socket), SOL_SOCKET, SO_ERROR, &pending, &size) < 0 ? errno : pending);
}

SocketError socket_send(Socket socket, std::span<const std::byte> bytes, uint32_t timeout_ms, uint64_t* sent) {
    // With MSG_NOSIGNAL a lost connection comes back as EPIPE instead of raising SIGPIPE, which by
    // default ends the process.
    return transfer(socket, POLLOUT, timeout_ms, sent,
                    [&] { return send(descriptor(socket), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
}

SocketError socket_receive(Socket socket, std::span<std::byte> bytes, uint32_t timeout_ms, uint64_t* received) {
    // For a non-empty span, success with 0 bytes received means that the peer has finished
    // sending.
    return transfer(socket, POLLIN, timeout_ms, received,
                    [&] { return recv(descriptor(socket), bytes.data(), bytes.size(), 0); });
}

}  // namespace vorn::os
