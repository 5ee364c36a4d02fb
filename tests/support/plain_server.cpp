#include "support/plain_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace support {

namespace {

#ifdef _WIN32
// Sockets are small numbers there too; these are the names of the calls elsewhere.
using ssize_t = int;
constexpr int MSG_NOSIGNAL = 0;
constexpr int SHUT_RDWR = SD_BOTH;
int close(int socket) { return closesocket(static_cast<SOCKET>(socket)); }

const bool sockets_started = [] {
    WSADATA about{};
    return WSAStartup(MAKEWORD(2, 2), &about) == 0;
}();
#endif

uint16_t bind_loopback(int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0) std::abort();
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

}  // namespace

bool PlainPeer::fill() {
    char chunk[4096];
    const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffered_.append(chunk, static_cast<size_t>(n));
    return true;
}

std::string PlainPeer::read_request() {
    size_t head_end = std::string::npos;
    while ((head_end = buffered_.find("\r\n\r\n")) == std::string::npos) {
        if (!fill()) return "";
    }
    head_end += 4;
    size_t length = 0;
    const std::string head = buffered_.substr(0, head_end);
    if (const size_t at = head.find("Content-Length: "); at != std::string::npos) {
        length = std::strtoul(head.c_str() + at + 16, nullptr, 10);
    }
    while (buffered_.size() < head_end + length) {
        if (!fill()) return "";
    }
    std::string request = buffered_.substr(0, head_end + length);
    buffered_.erase(0, head_end + length);
    return request;
}

void PlainPeer::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void PlainPeer::reset() {
    const linger abrupt{.l_onoff = 1, .l_linger = 0};
    setsockopt(socket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abrupt), sizeof abrupt);
}

void PlainPeer::wait_for_close() {
    while (fill()) continue;
}

PlainServer::PlainServer(std::function<void(PlainPeer&, int)> serve) : serve_(std::move(serve)) {
    listener_ = static_cast<int>(socket(AF_INET, SOCK_STREAM, 0));
    port_ = bind_loopback(listener_);
    listen(listener_, 16);
    acceptor_ = std::thread([this] { accept_loop(); });
}

PlainServer::~PlainServer() {
#ifdef _WIN32
    // There a shutdown does not end a waiting accept; a close does.
    close(listener_);
    acceptor_.join();
#else
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    close(listener_);
#endif
    {
        const std::lock_guard held(lock_);
        for (const int socket : sockets_) shutdown(socket, SHUT_RDWR);
    }
    for (std::thread& peer : peers_) peer.join();
}

void PlainServer::accept_loop() {
    while (true) {
        const int socket = static_cast<int>(accept(listener_, nullptr, nullptr));
        if (socket < 0) return;
        const int number = accepted_++;
        const std::lock_guard held(lock_);
        sockets_.push_back(socket);
        peers_.emplace_back([this, socket, number] {
            PlainPeer peer(socket);
            serve_(peer, number);
            const std::lock_guard ending(lock_);
            std::erase(sockets_, socket);
            close(socket);
        });
    }
}

std::string PlainServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> PlainServer::requests() const {
    const std::lock_guard held(lock_);
    return requests_;
}

void PlainServer::note(const std::string& request) {
    const std::lock_guard held(lock_);
    requests_.push_back(request);
}

std::string response(std::string_view body, std::string_view status, std::string_view headers) {
    return "HTTP/1.1 " + std::string(status) + "\r\n" + std::string(headers) +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

RefusingPort::RefusingPort()
    : socket_(static_cast<int>(socket(AF_INET, SOCK_STREAM, 0))), port_(bind_loopback(socket_)) {}
RefusingPort::~RefusingPort() { close(socket_); }

}  // namespace support
