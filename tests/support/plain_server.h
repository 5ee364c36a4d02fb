// An HTTP peer of the tests' own, over bare sockets on 127.0.0.1, that says exactly what a test tells it to.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace support {

class PlainPeer {
public:
    explicit PlainPeer(int socket) : socket_(socket) {}

    // The next request: its head up to the empty line and the body that its Content-Length gives. Empty when the
    // client closed first.
    std::string read_request();

    void send(std::string_view bytes);
    // Makes the end of the connection, when `serve` returns, a reset instead of an orderly close.
    void reset();
    // Waits until the client closes.
    void wait_for_close();

private:
    bool fill();

    int socket_;
    std::string buffered_;
};

class PlainServer {
public:
    // Each connection that it accepts gets `serve` on a thread of its own, with the number of connections before it.
    explicit PlainServer(std::function<void(PlainPeer&, int number)> serve);
    ~PlainServer();

    PlainServer(const PlainServer&) = delete;
    PlainServer& operator=(const PlainServer&) = delete;

    uint16_t port() const { return port_; }
    std::string url(std::string_view path = "/") const;
    int connections() const { return accepted_; }
    // Every request that a peer read, in order.
    std::vector<std::string> requests() const;

    void note(const std::string& request);

private:
    void accept_loop();

    std::function<void(PlainPeer&, int)> serve_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    mutable std::mutex lock_;
    std::vector<std::thread> peers_;
    std::vector<int> sockets_;
    std::vector<std::string> requests_;
};

// A whole response with a Content-Length.
std::string response(std::string_view body, std::string_view status = "200 OK", std::string_view headers = "");

// A port on 127.0.0.1 where nothing listens: connecting is refused while it lives.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    uint16_t port() const { return port_; }

private:
    int socket_ = -1;
    uint16_t port_ = 0;
};

}  // namespace support
