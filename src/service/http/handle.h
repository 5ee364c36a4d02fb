// The record behind a vorn_http_handle, shared by the request side (client.cpp) and the receive side (reception.cpp).
//
// Locks, in the order they are taken: the request lock (a whole request, option changes), the receive lock (a whole
// receive step, and every change of the connection or of the parse state), the connection lock (shared around each
// transport send and receive, exclusive while the connection is closed or replaced). On an asynchronous handle the
// caller's thread sends while the worker receives.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/core/guards.h"
#include "runtime/core/sync.h"
#include "runtime/core/thread.h"
#include "service/http/http.h"

namespace vorn::http {

inline constexpr uint64_t read_size = 1024;
inline constexpr uint64_t address_text_size = 46;  // an IPv6 address with its NUL

// The state of the response that is being read, in the receive buffer.
struct Parser {
    enum Phase : uint32_t { status_line = 1, headers = 2, body = 3 };

    Phase phase = status_line;
    uint64_t content_length = 0;
    bool has_length = false;  // a Content-Length came with this response
    uint64_t delivered = 0;
    Block<char> buffer;
    uint64_t capacity = 0;
    uint64_t filled = 0;
    uint64_t consumed = 0;
    uint64_t scanned = 0;  // no line end lies between `consumed` and here

    // Forgets the buffered bytes too.
    void reset() {
        phase = status_line;
        content_length = delivered = 0;
        has_length = false;
        filled = consumed = scanned = 0;
    }
};

}  // namespace vorn::http

struct vorn_http_handle {
    static constexpr uint32_t type_value = 0xA11DC007;

    uint32_t type = type_value;
    vorn_critsec request_lock;
    vorn_critsec receive_lock;
    vorn::Ref<vorn_rwlock> connection_lock;
    vorn_http_provider transport{};
    void* connection = nullptr;

    uint32_t timeout_ms = vorn::http::default_timeout_ms;
    uint32_t hostname_ttl_minutes = vorn::http::default_hostname_ttl_minutes;
    vorn::Block<char> network_interface;
    vorn::Block<char> host;
    uint16_t port = 0;
    char address[vorn::http::address_text_size] = "";

    vorn::Block<char> proxy_host;
    uint16_t proxy_port = 0;
    bool via_proxy = false;
    vorn::Block<char> credentials;

    std::atomic<bool> retry{false};
    // The connection must not carry another request: an abort left a response unread on it.
    std::atomic<bool> stale{false};
    // The connection is to be closed when the receive step ends.
    std::atomic<bool> close{false};

    bool asynchronous = false;
    std::atomic<bool> stop{false};
    vorn::Ref<vorn_event> worker_event;
    vorn::Ref<vorn_event> response_event;
    vorn_thread_record* worker = nullptr;
    // The first failure in receiving since the last vorn_http_wait.
    std::atomic<vorn_result> receive_result{0};

    std::atomic<uint32_t> sent{0};
    std::atomic<uint32_t> completed{0};
    std::atomic<uint32_t> abandoned{0};
    vorn::http::Parser parser;

    vorn_http_status_callback on_status = nullptr;
    vorn_http_header_callback on_header = nullptr;
    vorn_http_body_callback on_body = nullptr;
    void* context = nullptr;

    bool outstanding() const { return completed.load() != sent.load(); }
};

namespace vorn::http {

// Tells the status callback; true when it asked to abort.
bool notify(vorn_http_handle& handle, Event event, uint64_t bytes);

// After a failure that may be the address's fault: puts the address (none through a proxy) in the triage list and sets
// the retry flag for the host.
void triage(vorn_http_handle& handle, const char* address, const char* host);

// Reads responses while any is outstanding (on the caller's thread or the worker's) and answers the first failure.
vorn_result receive_step(vorn_http_handle& handle);

// Under the receive lock: closes the connection (status event 4 when `tell`), forgets the buffered bytes and counts
// the responses still outstanding as abandoned.
void end_connection(vorn_http_handle& handle, bool tell);

// Under the receive lock: forgets the buffered bytes and counts the responses still outstanding as abandoned.
void abandon_outstanding(vorn_http_handle& handle);

// The worker of an asynchronous handle.
void worker_main(void* handle);

}  // namespace vorn::http
