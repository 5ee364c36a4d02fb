#include <string_view>

#include "runtime/codec/base64.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/memory.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/time.h"
#include "runtime/io/socket.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/http/handle.h"
#include "service/http/hosts.h"
#include "service/http/transport.h"
#include "service/http/url.h"

VORN_SOURCE(http, "vorn_http");

namespace {

using vorn::http::address_size;

constexpr vorn::Source information{vorn::Package::validation, VORN_SOURCE_NAME("vorn_http")};
constexpr vorn::Source traffic{vorn::Package::http_traffic, VORN_SOURCE_NAME("vorn_http")};
constexpr int32_t worker_priority = 1;
constexpr std::string_view multipart_method = "PUT-MP";

constexpr vorn::Step steps[] = {
    vorn::steps::memory,    vorn::steps::threads,
    vorn::steps::string,    vorn::steps::socket,
    vorn::steps::time,      vorn::steps::utils,
    vorn::steps::datatypes, {vorn::http::hosts_start, vorn::http::hosts_stop},
};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_http")};

vorn_result check(const vorn_http_handle* handle) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!handle) return VORN_FAIL(invalid_argument);
    return handle->type == vorn_http_handle::type_value ? vorn::ok : VORN_FAIL(wrong_handle_type);
}

// A copy of the URL's host, trimmed; 0x90140087 when it is empty.
vorn_result host_of(const vorn::http::Url& url, vorn::Block<char>& host) {
    host.reset(static_cast<char*>(vorn_memory_alloc(url.host.size() + 1)));
    if (!host) return VORN_FAIL(out_of_memory);
    vorn_string_trim(vorn::copy_terminated(host.get(), url.host));
    if (!*host) {
        VORN_LOG(error, "Failed to parse hostname: %*s", static_cast<int32_t>(url.host.size()), url.host.data());
        return VORN_FAIL(invalid_url);
    }
    return vorn::ok;
}

bool holds_control_byte(const char* url) {
    for (const char* c = url; *c; ++c) {
        if (vorn::is_blank_or_control(*c) || *c == '\x7F') return true;
    }
    return false;
}

bool connection_open(vorn_http_handle& handle) {
    const vorn::ReadLock shared(handle.connection_lock.get());
    return handle.connection != nullptr;
}

// Under the receive lock: replaces the connection by one to the address, or leaves none when connecting fails. Any
// result but 0 and an abort is the address's failure, a time-out of the transport too.
vorn_result open_connection(vorn_http_handle& handle, const char* address, uint16_t port) {
    vorn::http::end_connection(handle, false);

    VORN_LOG(info, "Hostname Connect: %s", address);
    information.log(__LINE__, vorn::log_level::info, "Hostname Connect: %s", address);
    if (vorn::http::notify(handle, vorn::http::connecting, 0)) {
        handle.retry = false;
        return VORN_STATUS(aborted);
    }
    void* connection = nullptr;
    VORN_TRY(handle.transport.connect(&connection, address, port, handle.via_proxy, handle.timeout_ms,
                                      handle.network_interface.get()));
    const vorn::WriteLock exclusive(handle.connection_lock.get());
    handle.connection = connection;
    return vorn::ok;
}

vorn_result remember_host(vorn_http_handle& handle, const char* host, uint16_t port) {
    if (!vorn_string_equal(handle.host.get(), host, false)) {
        handle.host.reset(vorn_string_dup(host));
        if (!handle.host) return VORN_FAIL(out_of_memory);
    }
    handle.port = port;
    return vorn::ok;
}

vorn_result connect_via_proxy(vorn_http_handle& handle, const char* host, uint16_t port) {
    if (connection_open(handle) && !handle.stale) return vorn::ok;

    // The worker reads the connection, the host and the address when it fails.
    const vorn::Lock receiving(handle.receive_lock);
    char address[address_size];
    VORN_TRY(vorn::http::resolve_host(handle.transport, handle.proxy_host.get(), handle.hostname_ttl_minutes, address));
    if (const vorn_result result = open_connection(handle, address, handle.proxy_port)) {
        if (vorn::message_of(result) == vorn::Message::aborted) return result;
        VORN_LOG(error, "Error (0x%08x) connecting to proxy: %s:%hd", result, handle.proxy_host.get(),
                 handle.proxy_port);
        vorn::http::triage(handle, address, handle.proxy_host.get());
        return result;
    }
    handle.retry = false;
    return remember_host(handle, host, port);
}

// `retry`: the last request asked for another address, so the open connection is not used again.
vorn_result connect_direct(vorn_http_handle& handle, const char* host, uint16_t port, bool retry) {
    if (connection_open(handle) && !retry && !handle.stale && handle.port == port &&
        vorn_string_equal(handle.host.get(), host, true)) {
        return vorn::ok;
    }

    const vorn::Lock receiving(handle.receive_lock);
    char address[address_size];
    VORN_TRY(vorn::http::resolve_host(handle.transport, host, handle.hostname_ttl_minutes, address));
    const vorn_result result = open_connection(handle, address, port);
    VORN_TRY(remember_host(handle, host, port));
    if (result != vorn::ok && vorn::message_of(result) != vorn::Message::aborted) {
        VORN_LOG(error, "Error (0x%08x) connecting to host: %s(%s):%hd", result, host, address, port);
        vorn::http::triage(handle, address, host);
    } else if (result == vorn::ok) {
        handle.retry = false;
        vorn_string_copy(handle.address, sizeof handle.address, address);
    }
    return result;
}

// The head block: Host, the proxy's credentials, the caller's headers, Content-Length and the empty line. Without
// the credentials for the traffic log.
template <size_t size>
void build_head(vorn::TextBuilder<size>& head, const vorn_http_handle& handle, const char* host,
                const vorn_stringmap_record* headers, uint64_t body_length, bool with_credentials) {
    head.printf("Host: %s\r\n", host);
    if (handle.credentials && with_credentials)
        head.printf("Proxy-Authorization: Basic %s\r\n", handle.credentials.get());
    vorn_hashtable_walk place{};
    const char *name = nullptr, *value = nullptr;
    while (headers && vorn_stringmap_next(headers, &place, &name, &value) == vorn::ok) {
        head.printf("%s: %s\r\n", name, value ? value : "");
    }
    head.printf("Content-Length: %llu\r\n\r\n", body_length);
}

// Sends through the transport under the shared connection lock; a failure that may be the address's goes to triage.
template <class Send>
vorn_result send_with(vorn_http_handle& handle, Send send) {
    vorn_result result = vorn::ok;
    {
        const vorn::ReadLock shared(handle.connection_lock.get());
        if (!handle.connection) return VORN_FAIL(disconnected);
        result = send(handle.connection);
    }
    if (result != vorn::ok && vorn::http::is_triage_code(result)) {
        VORN_LOG(error, "Error (0x%08x) sending to host", result);
        vorn::http::triage(handle, handle.via_proxy ? nullptr : handle.address, handle.host.get());
    }
    return result;
}

struct Request {
    const char* method;
    const char* target;
    std::string_view head;
    const void* body;
    uint64_t body_length;
};

// Sends head and body. An abort while the body is still due leaves the connection useless, so it is closed at once.
vorn_result send_request(vorn_http_handle& handle, const Request& request, bool& answer_due) {
    answer_due = false;
    VORN_LOG(debug, "HTTP send hdrs: %d bytes", static_cast<int32_t>(request.head.size()));
    VORN_TRY(send_with(handle, [&](void* connection) {
        return handle.transport.send_head(connection, request.method, request.head.data(), request.target,
                                          request.body_length);
    }));
    answer_due = true;
    if (vorn::http::notify(handle, vorn::http::sending, request.head.size() + 1)) {
        if (request.body_length == 0) return VORN_STATUS(aborted);
        answer_due = false;
        return VORN_STATUS(aborted);
    }

    if (vorn::log_listener(traffic.package, vorn::log_level::debug)) {
        traffic.log(__LINE__, vorn::log_level::debug, "%*s\n", static_cast<int32_t>(request.body_length),
                    static_cast<const char*>(request.body));
    }
    VORN_LOG(debug, "HTTP send ctnt: %d bytes", static_cast<int32_t>(request.body_length));
    if (request.body_length == 0) return vorn::ok;
    if (handle.close) return VORN_FAIL(disconnected);
    VORN_TRY(send_with(handle, [&](void* connection) {
        return handle.transport.send_body(connection, request.body, request.body_length);
    }));
    return vorn::http::notify(handle, vorn::http::sending, request.body_length) ? VORN_STATUS(aborted) : vorn::ok;
}

vorn_result start_worker(vorn_http_handle& handle) {
    VORN_TRY(vorn_event_create(handle.worker_event.out(), false, false));
    VORN_TRY(vorn_thread_create(vorn::http::worker_main, 0, &handle, &handle.worker));
    vorn_thread_set_priority(handle.worker, worker_priority);
    return vorn::ok;
}

void stop_worker(vorn_http_handle& handle) {
    if (!handle.worker) return;
    handle.stop = true;
    vorn_event_signal(handle.worker_event.get());
    vorn_thread_join(std::exchange(handle.worker, nullptr), vorn::forever);
}

}  // namespace

namespace vorn::http {

bool notify(vorn_http_handle& handle, Event event, uint64_t bytes) {
    uint8_t abort = 0;
    if (handle.on_status) handle.on_status(handle.context, event, bytes, &abort);
    return abort != 0;
}

void triage(vorn_http_handle& handle, const char* address, const char* host) {
    if (!vorn_string_is_empty(address)) triage_add(address);
    handle.retry = !vorn_string_is_empty(address) && retry_allowed(host);
}

}  // namespace vorn::http

vorn_result vorn_http_initialize() { return package.initialize(); }
vorn_result vorn_http_shutdown() { return package.shutdown(); }

vorn_result vorn_http_set_provider(const vorn_http_provider* provider) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!provider) {
        vorn::http::install_transport(vorn::http::builtin_transport);
        return vorn::ok;
    }
    if (!provider->connect || !provider->disconnect || !provider->send_head || !provider->send_body ||
        !provider->receive) {
        return VORN_FAIL(invalid_argument);
    }
    vorn::http::install_transport(*provider);
    return vorn::ok;
}

vorn_result vorn_http_create(vorn_http_handle** out, const char* proxy, uint32_t timeout_ms,
                             vorn_http_status_callback on_status, vorn_http_header_callback on_header,
                             vorn_http_body_callback on_body, void* context, bool asynchronous) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!out) return VORN_FAIL(invalid_argument);

    auto handle = vorn::create<vorn_http_handle>();
    if (!handle) return VORN_FAIL(out_of_memory);
    if (!vorn_string_is_empty(proxy)) {
        vorn::http::Url url;
        if (vorn::http::split_url(proxy, &url) != vorn::ok) return VORN_FAIL(invalid_argument);
        if (const vorn_result result = host_of(url, handle->proxy_host)) {
            return vorn::message_of(result) == vorn::Message::out_of_memory ? result : VORN_FAIL(invalid_argument);
        }
        handle->proxy_port = url.port;
        handle->via_proxy = true;
    }
    handle->transport = vorn::http::current_transport();
    if (timeout_ms != 0) handle->timeout_ms = timeout_ms;
    handle->on_status = on_status;
    handle->on_header = on_header;
    handle->on_body = on_body;
    handle->context = context;
    handle->asynchronous = asynchronous;
    VORN_TRY(vorn_rwlock_create(handle->connection_lock.out()));
    VORN_TRY(vorn_event_create(handle->response_event.out(), false, true));
    if (asynchronous) VORN_TRY(start_worker(*handle));
    *out = handle.take();
    return vorn::ok;
}

vorn_result vorn_http_delete(vorn_http_handle* handle) {
    if (!handle) return vorn::ok;
    VORN_TRY(check(handle));

    const vorn::Owned<vorn_http_handle> deleted(handle);
    stop_worker(*handle);
    const vorn::Lock request(handle->request_lock);
    const vorn::WriteLock exclusive(handle->connection_lock.get());
    if (handle->connection) handle->transport.disconnect(std::exchange(handle->connection, nullptr));
    return vorn::ok;
}

vorn_result vorn_http_option_set(vorn_http_handle* handle, const char* key, const char* value) {
    VORN_TRY(check(handle));
    if (vorn_string_is_empty(key)) return VORN_FAIL(invalid_argument);

    const vorn::Lock request(handle->request_lock);
    if (vorn_string_equal(key, vorn_http_option_timeout, false)) {
        handle->timeout_ms = vorn_string_is_empty(value) ? vorn::http::default_timeout_ms : vorn_string_to_uint(value);
    } else if (vorn_string_equal(key, vorn_http_option_netintf, false)) {
        vorn::Block<char> copy(vorn_string_dup(value));
        if (value && !copy) return VORN_FAIL(out_of_memory);
        handle->network_interface = std::move(copy);
    } else if (vorn_string_equal(key, vorn_http_option_hostnamettl, false)) {
        const uint32_t minutes = vorn_string_to_uint(value);
        handle->hostname_ttl_minutes = minutes >= 1 ? minutes : vorn::http::default_hostname_ttl_minutes;
    }
    return vorn::ok;
}

vorn_result vorn_http_proxy_credentials_set(vorn_http_handle* handle, const char* user, const char* password) {
    VORN_TRY(check(handle));
    if (vorn_string_is_empty(user)) return VORN_FAIL(invalid_argument);

    vorn::TextBuilder<> pair;
    pair.printf("%s:%s", user, password ? password : "");
    vorn::Block<char> token;
    if (pair.result() != vorn::ok) return VORN_FAIL(out_of_memory);
    uint64_t size = 0;
    VORN_TRY(vorn_base64_encode(pair.c_str(), pair.view().size(), token.out(), &size, true));
    const vorn::Lock request(handle->request_lock);
    handle->credentials = std::move(token);
    return vorn::ok;
}

vorn_result vorn_http_request(vorn_http_handle* handle, const char* method, const char* url,
                              const vorn_stringmap_record* headers, const void* body, uint64_t body_length) {
    VORN_TRY(check(handle));
    // The flag tells of this request alone: one that fails before it reaches an address allows no other attempt.
    const vorn::Lock request(handle->request_lock);
    const bool retry = handle->retry.exchange(false);
    if (vorn_string_is_empty(method) || vorn_string_is_empty(url) || (!body && body_length != 0)) {
        return VORN_FAIL(invalid_argument);
    }
    // Such a URL could end the request line, and a line of the log.
    if (holds_control_byte(url)) return VORN_FAIL(invalid_url);
    if (handle->via_proxy) {
        VORN_LOG(info, "HTTP %s: %s  (proxy=%s)", method, url, handle->proxy_host.get());
        information.log(__LINE__, vorn::log_level::info, "HTTP %s: %s  (proxy=%s)", method, url,
                        handle->proxy_host.get());
    } else {
        VORN_LOG(info, "HTTP %s: %s", method, url);
        information.log(__LINE__, vorn::log_level::info, "HTTP %s: %s", method, url);
    }

    vorn::http::Url parts;
    VORN_TRY(vorn::http::split_url(url, &parts));
    vorn::Block<char> host;
    VORN_TRY(host_of(parts, host));

    vorn::TextBuilder<1024> head;
    build_head(head, *handle, host.get(), headers, body_length, true);
    vorn::TextBuilder<1024> target;
    if (handle->via_proxy) {
        target.printf("%s%s", parts.has_scheme ? "" : "http://", url);
    } else {
        target.append(parts.path);
    }
    if (head.result() != vorn::ok || target.result() != vorn::ok) return VORN_FAIL(out_of_memory);

    if (handle->close) return VORN_FAIL(disconnected);
    const bool multipart = method == multipart_method;
    if (multipart) {
        if (!connection_open(*handle)) return VORN_FAIL(disconnected);
    } else {
        VORN_TRY(handle->via_proxy ? connect_via_proxy(*handle, host.get(), parts.port)
                                   : connect_direct(*handle, host.get(), parts.port, retry));
    }

    vorn_event_reset(handle->response_event.get());
    handle->sent.fetch_add(1);
    const char* sent_method = multipart ? "PUT" : method;
    if (vorn::log_listener(traffic.package, vorn::log_level::debug)) {
        vorn::TextBuilder<1024> logged;
        build_head(logged, *handle, host.get(), headers, body_length, false);
        traffic.log(__LINE__, vorn::log_level::debug, "\n%s %s\n%s\n", sent_method, target.c_str(), logged.c_str());
    }

    bool answer_due = false;
    const vorn_result sent = send_request(*handle,
                                          {.method = sent_method,
                                           .target = target.c_str(),
                                           .head = head.view(),
                                           .body = body,
                                           .body_length = body_length},
                                          answer_due);
    if (sent != vorn::ok && handle->via_proxy) handle->retry = false;
    if (vorn::message_of(sent) == vorn::Message::aborted) handle->retry = false;
    if (!answer_due && sent != vorn::ok) {
        // The request did not go out whole, so no answer is waited for.
        const vorn::Lock receiving(handle->receive_lock);
        vorn::http::end_connection(*handle, true);
        vorn_event_signal(handle->response_event.get());
        return sent;
    }
    if (handle->asynchronous) {
        vorn_event_signal(handle->worker_event.get());
        return sent;
    }
    const vorn_result received = vorn::http::receive_step(*handle);
    return sent != vorn::ok ? sent : received;
}

vorn_result vorn_http_wait(vorn_http_handle* handle) {
    VORN_TRY(check(handle));
    if (!handle->asynchronous) return vorn::ok;

    // The worker sets the event at the end of each step; a step that ends with responses still outstanding (sent
    // meanwhile) is followed by another.
    while (handle->outstanding()) {
        vorn_event_wait(handle->response_event.get(), vorn::forever);
        if (!handle->outstanding()) break;
        vorn_event_reset(handle->response_event.get());
    }
    return handle->receive_result.exchange(vorn::ok);
}

vorn_result vorn_http_can_retry(vorn_http_handle* handle, uint8_t* retry) {
    VORN_TRY(check(handle));
    if (!retry) return VORN_FAIL(invalid_argument);
    *retry = handle->retry ? 1 : 0;
    return vorn::ok;
}

vorn_result vorn_http_retry_clear(vorn_http_handle* handle) {
    VORN_TRY(check(handle));
    const vorn::Lock request(handle->request_lock);
    handle->retry = false;
    return vorn::ok;
}

vorn_result vorn_http_parse_url(const char* url, char* host, uint64_t host_size, uint16_t* port, const char** path) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (vorn_string_is_empty(url)) return VORN_FAIL(invalid_argument);

    vorn::http::Url parts;
    VORN_TRY(vorn::http::split_url(url, &parts));
    vorn::Block<char> copy;
    VORN_TRY(host_of(parts, copy));
    if (host && host_size != 0) vorn_string_copy(host, host_size, copy.get());
    vorn::set_if_wanted(port, parts.port);
    vorn::set_if_wanted(path, parts.path.data());
    return vorn::ok;
}
