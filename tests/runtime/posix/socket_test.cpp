/*
 * Drives the socket package against plain system sockets on the loopback interface. The fixture's
 * listener is bound but does not listen until a test connects, so a refusal is the starting state.
 * connect returns both ends: ours goes through the package, while theirs is used with system calls
 * to answer, close or stay silent. Result codes, captured reports and the statistics callback show
 * how the package takes it.
 */
#include "runtime/io/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "support/fixture.h"
#include "support/reports.h"

namespace {

using testing::ElementsAre;
using Connection = vorn::Ref<vorn_socket_connection>;

// For calls that should finish, long enough that a slow machine does not fail them. The short one
// below is for calls that are meant to time out.
constexpr uint32_t patient_ms = 60000;
constexpr uint32_t a_moment_ms = 30;

// Owns a descriptor and closes it once. Moving or closing leaves -1, and closing that merely
// fails, so the destructor needs no check. The conversion to int lets it stand in system calls.
class Descriptor {
public:
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    ~Descriptor() { close(); }

    operator int() const { return number_; }
    void close() { ::close(std::exchange(number_, -1)); }

private:
    int number_;
};

// A global, because the callback gets no pointer to the fixture, which empties it before a test.
std::vector<std::string> reported;

// "tag host opened closed / sends bytes largest / receives bytes largest / within closed"
void note_connection(void* tag, const char* host, uint64_t opened, uint64_t closed, uint64_t sends, uint64_t sent,
                     uint64_t largest_send, uint64_t receives, uint64_t received, uint64_t largest_receive,
                     uint8_t within, uint8_t is_closed) {
    // testing::Message writes a null pointer as (null), where a plain stream must not be given
    // one. The flags are widened to int because a uint8_t would print as a character.
    reported.push_back((testing::Message()
                        << static_cast<const char*>(tag) << ' ' << host << ' ' << opened << ' ' << closed << " / "
                        << sends << ' ' << sent << ' ' << largest_send << " / " << receives << ' ' << received << ' '
                        << largest_receive << " / " << int{within} << ' ' << int{is_closed})
                           .GetString());
}

struct Sockets : support::Fixture {
    Sockets() : Fixture({vorn::steps::socket}) {
        // The port is left at 0, so the system picks a free one, and getsockname reads it back.
        sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t size = sizeof address;
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
        EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
        port = ntohs(address.sin_port);
        reported.clear();
    }
    ~Sockets() override { vorn_socket_stats_set_callback(nullptr); }

    struct Pair {
        Connection ours;
        Descriptor theirs;
    };

    Pair connect(const char* host = "127.0.0.1", const char* local_interface = nullptr) {
        listen(listener, 8);
        Connection connection;
        EXPECT_OK(vorn_socket_connect_ex(connection.out(), local_interface, host, port, patient_ms));
        // One thread can play both sides, because the system completes a connection in the listen
        // queue before it is accepted. After a failed connect, accept could wait forever, so it is
        // skipped and theirs becomes -1.
        const int accepted = connection ? accept(listener, nullptr, nullptr) : -1;
        return {std::move(connection), Descriptor(accepted)};
    }

    vorn_result try_connect(const char* host, const char* local_interface = nullptr, uint32_t timeout_ms = patient_ms) {
        Connection connection;
        const vorn_result result = vorn_socket_connect_ex(connection.out(), local_interface, host, port, timeout_ms);
        // A connection is handed out exactly when the call succeeds.
        EXPECT_EQ(static_cast<bool>(connection), result == 0);
        return result;
    }

    // Bound, so that the port is ours, but refusing until a test listens.
    Descriptor listener{socket(AF_INET, SOCK_STREAM, 0)};
    uint16_t port = 0;
};

TEST_F(Sockets, OneThreadSendsWhileAnotherReceives) {
    const Pair pair = connect();
    std::string sent(8 << 20, ' '), received;
    // The period of 251 does not divide the buffer size (65536 leaves 25 over), so a lost or
    // swapped piece changes the pattern.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i % 251);

    const std::jthread echo([&] {
        char piece[65536];
        for (ssize_t n = 0; (n = read(pair.theirs, piece, sizeof piece)) > 0;)
            send(pair.theirs, piece, n, MSG_NOSIGNAL);
    });
    // Sending all of it before receiving could block for good: the peer stops reading once its own
    // sends fill the buffers.
    const std::jthread sender([&] {
        uint64_t count = 0;
        EXPECT_OK(vorn_socket_send(pair.ours.get(), sent.data(), sent.size(), &count, 0));
        EXPECT_EQ(count, sent.size());
    });
    char piece[65536];
    // A timeout of 0 has to wait for data here. The loop ends at the first result other than 0,
    // and the texts would then differ.
    for (uint64_t n = 0;
         received.size() < sent.size() && vorn_socket_recv(pair.ours.get(), piece, sizeof piece, &n, 0) == 0;) {
        received.append(piece, n);
    }
    EXPECT_TRUE(received == sent);
    // Ends the peer's read, so that the echo thread can be joined on return. It also frees the
    // sender if receiving stopped early.
    shutdown(pair.theirs, SHUT_RDWR);
}

TEST_F(Sockets, ARefusalIsAnsweredAndLogged) {
    support::Reports reports;
    EXPECT_RESULT(vorn_socket_connect(Connection().out(), "127.0.0.1", port, UINT32_MAX), 0x90040088);
    // 10061 is the Winsock number for a refused connection: the system's own number is translated
    // before it is reported.
    EXPECT_THAT(reports.take(), ElementsAre("win/vorn_socket.cpp: socket error: 10061",
                                            "win/vorn_socket.cpp: 127.0.0.1", "win/vorn_socket.cpp: 0x90040088"));
}

// The system refuses TCP to a multicast address before it sends anything.
TEST_F(Sockets, AConnectThatFailsAtOnceIsNoConnection) { EXPECT_RESULT(try_connect("224.0.0.1"), 0x9004008E); }

TEST_F(Sockets, TimeOutsAreStatusesThatNobodyReports) {
    const Pair pair = connect();
    support::Reports reports;
    // The peer reads nothing, so 32 MiB cannot all go out. Part of them has left when the time is
    // up, yet count keeps its 77.
    std::string bytes(32 << 20, 'x');
    uint64_t count = 77;
    EXPECT_RESULT(vorn_socket_recv(pair.ours.get(), bytes.data(), 1, &count, a_moment_ms), 0x10040084);
    EXPECT_RESULT(vorn_socket_send(pair.ours.get(), bytes.data(), bytes.size(), &count, a_moment_ms), 0x10040084);
    EXPECT_EQ(count, 77U);
    EXPECT_THAT(reports.take(), ElementsAre());

    // A listener whose queue is full lets a connect wait.
    listen(listener, 0);
    vorn_result result = 0;
    // Connections that nobody accepts keep their places in the queue, so after a few of them the
    // next connect has to wait.
    for (int i = 0; i < 8 && result == 0; ++i) result = try_connect("127.0.0.1", nullptr, a_moment_ms);
    EXPECT_RESULT(result, 0x10040084);
}

TEST_F(Sockets, APeerThatClosesOrResetsIsDisconnected) {
    for (const int reset : {0, 1}) {
        Pair pair = connect();
        // Lingering for 0 seconds makes close send a reset; without it the stream ends in order.
        // Both have to give the same results.
        const linger at_once{.l_onoff = reset, .l_linger = 0};
        setsockopt(pair.theirs, SOL_SOCKET, SO_LINGER, &at_once, sizeof at_once);
        pair.theirs.close();

        char byte = 0;
        uint64_t count = 77;
        EXPECT_RESULT(vorn_socket_recv(pair.ours.get(), &byte, 1, &count, patient_ms), 0x9004008B);
        EXPECT_EQ(count, 0U);

        // After an orderly close a first send may still succeed. It fails once the peer's system
        // has answered with a reset.
        vorn_result result = 0;
        while (result == 0) result = vorn_socket_send(pair.ours.get(), &byte, 1, nullptr, patient_ms);
        EXPECT_RESULT(result, 0x9004008B);
    }
}

TEST_F(Sockets, TheLocalInterfaceIsBound) {
    // On Linux all addresses that begin with 127 are local, so this one can be bound without any
    // setup.
    const Pair pair = connect("127.0.0.1", "127.0.0.7");
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    getpeername(pair.theirs, reinterpret_cast<sockaddr*>(&peer), &size);
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.7");

    support::Reports reports;
    EXPECT_RESULT(try_connect("127.0.0.1", "eth0"), 0x90040001);
    EXPECT_THAT(reports.take(),
                ElementsAre("win/vorn_socket.cpp: Using interface 'eth0' for connection",
                            "win/vorn_socket.cpp: Failed to bind to interface 'eth0'",
                            "win/vorn_socket.cpp: socket error: 10022", "win/vorn_socket.cpp: 0x90040001"));
    // Unlike eth0 this can be read as an address, but it belongs to no interface, hence the other
    // code.
    EXPECT_RESULT(try_connect("127.0.0.1", "192.0.2.1"), 0x90040081);
}

// The resolver reads "127.1" itself and refuses an empty label, so neither asks a name server.
TEST_F(Sockets, NamesGoThroughTheResolver) {
    EXPECT_TRUE(connect("127.1").ours);
    char* addresses = nullptr;
    EXPECT_OK(vorn_socket_host_addresses("127.1", &addresses));
    EXPECT_EQ(support::take_text(addresses), "127.0.0.1");
    EXPECT_OK(vorn_socket_host_addresses("localhost", &addresses));
    EXPECT_THAT(support::take_text(addresses), testing::MatchesRegex("(::1|127\\.0\\.0\\.1)(,::1|,127\\.0\\.0\\.1)*"));

    support::Reports reports;
    EXPECT_RESULT(try_connect("no..host"), 0x90040081);
    EXPECT_THAT(reports.take(), testing::Contains("win/vorn_socket.cpp: getaddrinfo failed for 'no..host'"));
    EXPECT_RESULT(vorn_socket_host_addresses("no..host", &addresses), 0x90040081);
}

TEST_F(Sockets, DescriptorsMayBeHighOrRunOut) {
    rlimit before{};
    getrlimit(RLIMIT_NOFILE, &before);
    const vorn::Finally restore([&] { setrlimit(RLIMIT_NOFILE, &before); });
    // More than the 1024 descriptors that an fd_set has room for, so the last ones are beyond what
    // select can wait on.
    const rlimit lowered{.rlim_cur = 1100, .rlim_max = before.rlim_max};
    if (setrlimit(RLIMIT_NOFILE, &lowered) != 0) GTEST_SKIP() << "this process may not have 1100 descriptors";

    std::vector<Descriptor> taken;
    while (taken.emplace_back(fcntl(listener, F_DUPFD_CLOEXEC, 0)) >= 0) continue;
    EXPECT_RESULT(try_connect("127.0.0.1"), 0x90040080);

    // The first to go is the -1 that ended the loop, so nine descriptors come free, 1091 to 1099,
    // and the connection gets a high one.
    for (int i = 0; i < 10; ++i) taken.pop_back();
    const Pair pair = connect();
    char byte = 0;
    EXPECT_RESULT(vorn_socket_recv(pair.ours.get(), &byte, 1, nullptr, 1), 0x10040084);
}

TEST_F(Sockets, BadCallsGetTheirCodes) {
    // Real memory that holds no connection, so close can look at it and refuse it.
    uint64_t foreign[16] = {};
    char* addresses = nullptr;
    EXPECT_RESULT(try_connect(""), 0x90040001);
    EXPECT_RESULT(vorn_socket_connect(Connection().out(), "127.0.0.1", 0, 0), 0x90040001);
    EXPECT_RESULT(vorn_socket_send(nullptr, "a", 1, nullptr, 0), 0x90040001);
    EXPECT_RESULT(vorn_socket_close(reinterpret_cast<vorn_socket_connection*>(foreign)), 0x90040082);
    {
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(try_connect("127.0.0.1"), 0x90040002);
        EXPECT_RESULT(vorn_socket_host_addresses("127.0.0.1", &addresses), 0x90040002);
    }
    stop_packages();
    EXPECT_RESULT(try_connect("127.0.0.1"), 0x90040007);

    support::Reports reports;
    const support::allocator::Refusal refusal;
    // With the packages stopped this is a fresh start, which needs memory. It returns a plain 10,
    // unlike the codes of the other calls.
    EXPECT_RESULT(vorn_socket_initialize(), 10);
    EXPECT_THAT(reports.take(), ElementsAre("vorn_socket_common.cpp: 0x90020002"));
}

TEST_F(Sockets, ScopesCountTheirThreadAndTheStopTheWholeProcess) {
    vorn_socket_stats_set_callback(note_connection);
    vorn_socket_stats_scope* scope = nullptr;
    vorn_socket_stats_begin(const_cast<char*>("idle"), &scope);
    vorn_socket_stats_end(scope);

    // Opened before the scope, it is still listed there for what this thread receives, but with
    // the within flag at 0.
    Pair earlier = connect();
    vorn_socket_stats_begin(const_cast<char*>("busy"), &scope);
    Pair later = connect("127.1");
    char bytes[20] = {};
    uint64_t count = 0;
    EXPECT_OK(vorn_socket_send(later.ours.get(), bytes, 10, &count, 0));
    EXPECT_OK(vorn_socket_send(later.ours.get(), bytes, 20, &count, 0));
    // Without a count pointer these 5 bytes stay out of the statistics: the scope has 10 + 20 =
    // 30.
    EXPECT_OK(vorn_socket_send(later.ours.get(), bytes, 5, nullptr, 0));
    // Another thread's byte is missing from the scope but part of the process totals, which are 3
    // sends and 31 bytes.
    support::run_on_threads(1, [&](int) { EXPECT_OK(vorn_socket_send(later.ours.get(), bytes, 1, &count, 0)); });
    EXPECT_EQ(write(earlier.theirs, "abc", 3), 3);
    EXPECT_OK(vorn_socket_recv(earlier.ours.get(), bytes, sizeof bytes, &count, 0));
    EXPECT_OK(vorn_socket_close(later.ours.take()));
    vorn_socket_stats_end(scope);
    // Closed after the scope, so busy shows it as still open while the totals show 2 closed.
    earlier.ours.reset();
    stop_packages();

    EXPECT_THAT(reported,
                ElementsAre("idle (null) 0 0 / 0 0 0 / 0 0 0 / 0 0", "busy 127.0.0.1 1 0 / 0 0 0 / 1 3 3 / 0 0",
                            "busy 127.1 1 1 / 2 30 20 / 0 0 0 / 1 1", "(null) (null) 2 2 / 3 31 20 / 1 3 3 / 0 0"));
}

TEST_F(Sockets, AnErrorOutsideTheMapIsLoggedAsSuch) {
    // A datagram socket without a peer takes the connection's place, which is the lowest free descriptor.
    const Descriptor datagrams(socket(AF_INET, SOCK_DGRAM, 0));
    // The duplicate takes the lowest free number and is closed at the end of this statement, so
    // the connection made next gets that number. Nothing in between may open a descriptor.
    const int place = Descriptor(dup(listener));
    const Pair pair = connect();
    // The package's number now leads to the datagram socket, where a send without a destination
    // fails with EDESTADDRREQ.
    dup2(datagrams, place);

    support::Reports reports;
    EXPECT_RESULT(vorn_socket_send(pair.ours.get(), "a", 1, nullptr, 0), 0x9004003E);
    EXPECT_THAT(reports.take(),
                testing::Contains(testing::EndsWith("Unmapped socket error: " + std::to_string(EDESTADDRREQ))));
}

}  // namespace
