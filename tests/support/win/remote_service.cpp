// The stand-in service for tests under Wine: each Service is one connection to the stand-in built for this machine,
// run as `mervo-standin-service --control <port>` (scripts/windows starts it and names its port in
// MERVO_STANDIN_CONTROL), which serves a stand-in of its own for that connection. Calls cross the connection
// (wire.h); the data folder is named to it as the path of this machine.
#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "service.h"
#include "wire.h"

namespace mervo::standin {

struct Service::State {
    SOCKET socket = INVALID_SOCKET;
    uint16_t port = 0;

    // The results of a call; empty, and the connection closed, when the controller is gone.
    wire::Message call(const wire::Message& message) {
        wire::Message results;
        const std::string bytes = wire::encode(message);
        const auto read = [this](char* into, size_t n) {
            for (; n;) {
                const int got = recv(socket, into, static_cast<int>(n), 0);
                if (got <= 0) return false;
                into += got;
                n -= static_cast<size_t>(got);
            }
            return true;
        };
        if (socket == INVALID_SOCKET ||
            send(socket, bytes.data(), static_cast<int>(bytes.size()), 0) != static_cast<int>(bytes.size()) ||
            !wire::decode(read, results)) {
            close();
            return {};
        }
        return results;
    }

    void close() {
        if (socket != INVALID_SOCKET) closesocket(socket);
        socket = INVALID_SOCKET;
    }
};

namespace {

// Wine names its own path of a Windows path; a path of this machine's form is one already.
std::string host_path(const std::string& path) {
    if (path.starts_with("/")) return path;
    using UnixName = char*(__cdecl*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    char* name = unix_name ? unix_name(wide.c_str()) : nullptr;
    if (!name) return path;
    std::string found = name;
    HeapFree(GetProcessHeap(), 0, name);
    return found;
}

SOCKET connect_controller() {
    const char* port = std::getenv("MERVO_STANDIN_CONTROL");
    if (!port) {
        std::fprintf(stderr, "MERVO_STANDIN_CONTROL names no port: scripts/windows starts the stand-in service\n");
        return INVALID_SOCKET;
    }
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::strtoul(port, nullptr, 10)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket != INVALID_SOCKET && connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const BOOL on = TRUE;
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        return socket;
    }
    if (socket != INVALID_SOCKET) closesocket(socket);
    return INVALID_SOCKET;
}

}  // namespace

Service::Service(std::string data_folder) : state_(std::make_unique<State>()) {
    state_->socket = connect_controller();
    // The opening has no results of its own: the first call shows whether the controller took it.
    if (state_->socket == INVALID_SOCKET) return;
    const std::string opening = wire::encode({"open", host_path(data_folder)});
    if (send(state_->socket, opening.data(), static_cast<int>(opening.size()), 0) != static_cast<int>(opening.size()))
        state_->close();
}

Service::~Service() { state_->close(); }

bool Service::start(uint16_t port) {
    const wire::Message results = state_->call({"start", std::to_string(port)});
    if (results.size() != 2 || results[0] != "1") return false;
    state_->port = static_cast<uint16_t>(std::strtoul(results[1].c_str(), nullptr, 10));
    return true;
}

void Service::stop() { state_->call({"stop"}); }

uint16_t Service::port() const { return state_->port; }

std::string Service::url() const { return "http://127.0.0.1:" + std::to_string(state_->port); }

void Service::script_content(const std::string& id, ContentAnswer answer) {
    state_->call({"script_content", id, std::to_string(answer.status), answer.body, answer.location,
                  answer.encoded ? "1" : "0"});
}

void Service::script_query(const std::string& ident, QueryAnswer answer) {
    state_->call({"script_query", ident, std::to_string(answer.code), answer.children});
}

void Service::script_key_exchange(const std::string& accept) { state_->call({"script_key_exchange", accept}); }

void Service::publish_lists_up_to(unsigned revision) {
    state_->call({"publish_lists_up_to", std::to_string(revision)});
}

std::string Service::public_key() const {
    const wire::Message results = state_->call({"public_key"});
    return results.empty() ? std::string() : results[0];
}

std::vector<SeenRequest> Service::requests() const {
    const wire::Message results = state_->call({"requests"});
    std::vector<SeenRequest> requests;
    for (size_t at = 0; at + 3 <= results.size();) {
        SeenRequest request{.method = results[at], .target = results[at + 1]};
        const size_t headers = std::strtoul(results[at + 2].c_str(), nullptr, 10);
        at += 3;
        if (at + 2 * headers + 3 > results.size()) break;
        for (size_t n = 0; n < headers; ++n, at += 2) request.headers[results[at]] = results[at + 1];
        request.body = results[at];
        request.document = results[at + 1];
        const size_t parameters = std::strtoul(results[at + 2].c_str(), nullptr, 10);
        at += 3;
        if (at + 2 * parameters > results.size()) break;
        for (size_t n = 0; n < parameters; ++n, at += 2) request.parameters.emplace(results[at], results[at + 1]);
        requests.push_back(std::move(request));
    }
    return requests;
}

std::vector<Submission> Service::submissions() const {
    const wire::Message results = state_->call({"submissions"});
    std::vector<Submission> submissions;
    for (size_t at = 0; at + 3 <= results.size(); at += 3)
        submissions.push_back({.type = results[at], .encoding = results[at + 1], .data = results[at + 2]});
    return submissions;
}

}  // namespace mervo::standin
