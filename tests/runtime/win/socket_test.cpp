// The sockets over Windows Sockets, against a peer made here with the same calls.
#include "runtime/io/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>
#include <thread>

#include "runtime/os.h"
#include "support/fixture.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using Connection = vorn::Ref<vorn_socket_connection>;

// The long limit is for calls that should be answered, so that a slow machine does not fail them;
// the short one is for calls that are meant to time out.
constexpr uint32_t patient_ms = 60000;
constexpr uint32_t a_moment_ms = 30;

// Owns one socket and closes it once. Moving leaves INVALID_SOCKET behind, and close does the
// same, so a test may close its peer early and the destructor then does nothing.
class Peer {
public:
    explicit Peer(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
    Peer(Peer&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
    ~Peer() { close(); }

    operator SOCKET() const { return socket_; }
    void close() {
        if (socket_ != INVALID_SOCKET) closesocket(std::exchange(socket_, INVALID_SOCKET));
    }

private:
    SOCKET socket_;
};

struct Sockets : support::Fixture {
    // The package starts Windows Sockets; the listener comes after it.
    Sockets() : Fixture({vorn::steps::socket}) {
        // The port is left at 0, so the system picks a free one on the loopback interface, and
        // getsockname reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
    }

    struct Pair {
        Connection ours;
        Peer theirs;
    };

    Pair connect(const char* host = "127.0.0.1", const char* local_interface = nullptr) {
        // The system completes a connection into the backlog by itself, so one thread can connect
        // first and accept afterwards. If the connect failed, accept would wait forever, hence the
        // check below.
        listen(listener, 8);
        Connection connection;
        EXPECT_OK(vorn_socket_connect_ex(connection.out(), local_interface, host, port, patient_ms));
        const SOCKET accepted = connection ? accept(listener, nullptr, nullptr) : INVALID_SOCKET;
        return {std::move(connection), Peer(accepted)};
    }

    vorn_result try_connect(const char* host, const char* local_interface = nullptr, uint32_t timeout_ms = patient_ms) {
        Connection connection;
        const vorn_result result = vorn_socket_connect_ex(connection.out(), local_interface, host, port, timeout_ms);
        // A connection must come back exactly when the call succeeds.
        EXPECT_EQ(static_cast<bool>(connection), result == 0);
        return result;
    }

    // Bound, so that the port is ours, but refusing until a test listens.
    Peer listener{socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)};
    uint16_t port = 0;
};

TEST_F(Sockets, OneThreadSendsWhileAnotherReceives) {
    Pair pair = connect();
    std::string sent(4 << 20, ' '), received;
    // The pattern repeats after 251 bytes, which does not divide the 65536 of a piece, so lost or
    // swapped pieces show up.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i % 251);

    const std::jthread echo([&] {
        char piece[65536];
        for (int n = 0; (n = recv(pair.theirs, piece, sizeof piece, 0)) > 0;) send(pair.theirs, piece, n, 0);
    });
    // The peer sends back what it gets. With 4 MiB and nobody receiving, the buffers would fill
    // and both ends would stall, so sending has its own thread. The limit of 0 must not expire at
    // once, or the transfer would break off.
    std::jthread sender([&] {
        uint64_t count = 0;
        EXPECT_OK(vorn_socket_send(pair.ours.get(), sent.data(), sent.size(), &count, 0));
        EXPECT_EQ(count, sent.size());
    });
    char piece[65536];
    for (uint64_t n = 0;
         received.size() < sent.size() && vorn_socket_recv(pair.ours.get(), piece, sizeof piece, &n, 0) == 0;) {
        received.append(piece, n);
    }
    EXPECT_TRUE(received == sent);
    // A shutdown does not end a waiting recv there; the close of the other end does.
    sender.join();
    // The echo thread ends when its recv sees this close. It is joined before pair is destroyed,
    // so without the reset that join would never return. The sender still uses the connection and
    // must be joined first.
    pair.ours.reset();
}

TEST_F(Sockets, ARefusalIsAnsweredAndLogged) {
    support::Reports reports;
    EXPECT_RESULT(vorn_socket_connect(Connection().out(), "127.0.0.1", port, UINT32_MAX), 0x90040088);
    // The listener is bound but does not listen, so Windows answers with 10061, connection
    // refused. The reports come in a fixed order: system error, address, status.
    EXPECT_THAT(reports.take(), ElementsAre("win/vorn_socket.cpp: socket error: 10061",
                                            "win/vorn_socket.cpp: 127.0.0.1", "win/vorn_socket.cpp: 0x90040088"));
}

// The system refuses TCP to a multicast address before it sends anything.
TEST_F(Sockets, AConnectThatFailsAtOnceIsNoConnection) { EXPECT_RESULT(try_connect("224.0.0.1"), 0x9004008E); }

TEST_F(Sockets, TimeOutsAreStatusesThatNobodyReports) {
    const Pair pair = connect();
    support::Reports reports;
    // The peer never reads, and 32 MiB is meant to be more than the buffers of both ends take, so
    // the send has to wait. A time-out leaves count untouched.
    std::string bytes(32 << 20, 'x');
    uint64_t count = 77;
    EXPECT_RESULT(vorn_socket_recv(pair.ours.get(), bytes.data(), 1, &count, a_moment_ms), 0x10040084);
    EXPECT_RESULT(vorn_socket_send(pair.ours.get(), bytes.data(), bytes.size(), &count, a_moment_ms), 0x10040084);
    EXPECT_EQ(count, 77U);
    EXPECT_THAT(reports.take(), ElementsAre());
}

TEST_F(Sockets, APeerThatClosesOrResetsIsDisconnected) {
    // With 0 the peer closes in the normal way; with 1 and a linger time of 0 it resets the
    // connection. Both must give the same status, and a count of 0 from recv.
    for (const u_short reset : {0, 1}) {
        Pair pair = connect();
        const linger at_once{.l_onoff = reset, .l_linger = 0};
        setsockopt(pair.theirs, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&at_once), sizeof at_once);
        pair.theirs.close();

        char byte = 0;
        uint64_t count = 77;
        EXPECT_RESULT(vorn_socket_recv(pair.ours.get(), &byte, 1, &count, patient_ms), 0x9004008B);
        EXPECT_EQ(count, 0U);

        // After a normal close, a send can still succeed until the peer's reset arrives, so
        // sending is repeated until it fails.
        vorn_result result = 0;
        while (result == 0) result = vorn_socket_send(pair.ours.get(), &byte, 1, nullptr, patient_ms);
        EXPECT_RESULT(result, 0x9004008B);
    }
}

TEST_F(Sockets, TheLocalInterfaceIsBound) {
    // The whole 127 block is loopback, so this second address can be bound without any setup, and
    // the peer must see it as the source. The other address is reserved for documentation, so
    // binding to it is refused.
    const Pair pair = connect("127.0.0.1", "127.0.0.7");
    sockaddr_in peer{};
    int size = sizeof peer;
    getpeername(pair.theirs, reinterpret_cast<sockaddr*>(&peer), &size);
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.7");
    EXPECT_RESULT(try_connect("127.0.0.1", "192.0.2.1"), 0x90040081);
}

// As elsewhere, a process that the caller starts does not inherit the library's connections.
TEST_F(Sockets, ASocketIsNotInherited) {
    vorn::os::Address address{};
    ASSERT_EQ(vorn::os::address_parse("127.0.0.1", port, &address), vorn::os::SocketError::none);
    vorn::os::Socket socket = vorn::os::Socket::none;
    ASSERT_EQ(vorn::os::socket_open(address, &socket), vorn::os::SocketError::none);
    // A failed query would leave this 0 and satisfy the inheritance check, so the query's own
    // result is checked as well.
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(socket), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0U);
    EXPECT_EQ(vorn::os::socket_close(socket), vorn::os::SocketError::none);
}

// The resolver reads "127.1" itself and refuses an empty label, so neither asks a name server.
TEST_F(Sockets, NamesGoThroughTheResolver) {
    EXPECT_TRUE(connect("127.1").ours);
    char* addresses = nullptr;
    EXPECT_OK(vorn_socket_host_addresses("127.1", &addresses));
    EXPECT_EQ(support::take_text(addresses), "127.0.0.1");

    support::Reports reports;
    EXPECT_RESULT(try_connect("no..host"), 0x90040081);
    // Other reports may stand beside this one, so the list is searched and not compared whole.
    EXPECT_THAT(reports.take(), testing::Contains("win/vorn_socket.cpp: getaddrinfo failed for 'no..host'"));
}

}  // namespace
