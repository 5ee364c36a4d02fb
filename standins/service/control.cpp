#include "control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "service.h"
#include "wire.h"

namespace mervo::standin {
namespace {

int listener = -1;

bool read_all(int socket, char* into, size_t n) {
    while (n) {
        const ssize_t got = ::read(socket, into, n);
        if (got <= 0) return false;
        into += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool write_all(int socket, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

unsigned long number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }

// The results of one call, or nothing when it is not a call of the stand-in.
bool answer(Service& service, const wire::Message& call, wire::Message& results) {
    const auto arguments = [&call](size_t n) { return call.size() == n + 1; };
    const std::string& name = call.empty() ? std::string() : call[0];
    if (name == "start" && arguments(1)) {
        const bool started = service.start(static_cast<uint16_t>(number(call[1])));
        results = {started ? "1" : "0", std::to_string(service.port())};
    } else if (name == "stop" && arguments(0)) {
        service.stop();
    } else if (name == "script_content" && arguments(5)) {
        service.script_content(call[1], ContentAnswer{.status = static_cast<int>(number(call[2])),
                                                      .body = call[3],
                                                      .location = call[4],
                                                      .encoded = call[5] == "1"});
    } else if (name == "script_query" && arguments(3)) {
        service.script_query(call[1], QueryAnswer{.code = static_cast<unsigned>(number(call[2])), .children = call[3]});
    } else if (name == "script_key_exchange" && arguments(1)) {
        service.script_key_exchange(call[1]);
    } else if (name == "publish_lists_up_to" && arguments(1)) {
        service.publish_lists_up_to(static_cast<unsigned>(number(call[1])));
    } else if (name == "public_key" && arguments(0)) {
        results = {service.public_key()};
    } else if (name == "requests" && arguments(0)) {
        // Each request: method, target, the count of headers and each name and value, body, document, the count of
        // parameters and each name and value.
        for (const SeenRequest& request : service.requests()) {
            results.insert(results.end(), {request.method, request.target, std::to_string(request.headers.size())});
            for (const auto& [header, value] : request.headers) results.insert(results.end(), {header, value});
            results.insert(results.end(), {request.body, request.document, std::to_string(request.parameters.size())});
            for (const auto& [parameter, value] : request.parameters) results.insert(results.end(), {parameter, value});
        }
    } else if (name == "submissions" && arguments(0)) {
        for (const Submission& submission : service.submissions())
            results.insert(results.end(), {submission.type, submission.encoding, submission.data});
    } else {
        return false;
    }
    return true;
}

void session(int socket) {
    const auto read = [socket](char* into, size_t n) { return read_all(socket, into, n); };
    wire::Message opening;
    if (wire::decode(read, opening) && opening.size() == 2 && opening[0] == "open") {
        Service service(opening[1]);
        for (wire::Message call; wire::decode(read, call);) {
            wire::Message results;
            if (!answer(service, call, results) || !write_all(socket, wire::encode(results))) break;
        }
    }
    ::close(socket);
}

}  // namespace

std::string control_listen(uint16_t port) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 64) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return "";
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

void control_serve() {
    for (;;) {
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket >= 0) std::thread(session, socket).detach();
    }
}

}  // namespace mervo::standin
