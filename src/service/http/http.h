// The HTTP client: HTTP/1.1 requests with Content-Length bodies over one kept-open connection per handle, through a
// replaceable transport (mervo/http.h). It resolves hosts through a process-wide cache that hands out their addresses
// in turn, and keeps a triage list of addresses that failed lately, from which `vorn_http_can_retry` tells a caller
// whether another attempt may reach another address.
//
// Results: 0x90140001 for a NULL or empty argument, 0x90140007 while the package is not running, 0x90140087 for a URL
// without a host, 0x90140089 for a response that does not parse, 0x9014008B when the connection is gone, the status
// 0x101401A0 when a callback asked to abort, and the transport's own failures (those of receiving moved into 0x14).
#pragma once

#include <cstdint>

#include "mervo/http.h"
#include "runtime/core/package.h"

struct vorn_http_handle;
struct vorn_stringmap_record;

vorn_result vorn_http_initialize();
vorn_result vorn_http_shutdown();

namespace vorn::steps {
inline constexpr Step http{vorn_http_initialize, vorn_http_shutdown};
}

namespace vorn::http {

// The events of the status callback, with the bytes that each reports.
enum Event : uint32_t {
    connecting = 1,    // 0
    sending = 2,       // those just sent; for the head its length + 1
    receiving = 3,     // those just read
    disconnected = 4,  // 0
};

inline constexpr uint32_t default_timeout_ms = 30000;
inline constexpr uint32_t default_hostname_ttl_minutes = 5;

}  // namespace vorn::http

// The options of vorn_http_option_set. Other keys are ignored.
inline constexpr char vorn_http_option_timeout[] = "vorn_http_option_timeout";          // ms; empty gives 30000
inline constexpr char vorn_http_option_netintf[] = "vorn_http_option_netintf";          // local address to bind
inline constexpr char vorn_http_option_hostnamettl[] = "vorn_http_option_hostnamettl";  // minutes; below 1 gives 5

// Callbacks run on the thread that sends (events 1 and 2) or receives (the rest): on an asynchronous handle that is its
// worker. Setting *abort stops the exchange with 0x101401A0. Texts and data are borrowed for the call.
using vorn_http_status_callback = void (*)(void* context, uint32_t event, uint64_t bytes, uint8_t* abort);
// First "http_version", "http_status_code" and "http_status_reason", then each header line of the response.
using vorn_http_header_callback = void (*)(void* context, const char* name, const char* value, uint8_t* abort);
// A piece of the body: `offset` bytes came before it, `total` is the response's Content-Length.
using vorn_http_body_callback = void (*)(void* context, const void* data, uint64_t size, uint64_t offset,
                                         uint64_t total, uint8_t* abort);

// NULL puts the built-in transport back. A table needs the first five functions. Handles made later use the new table,
// those made before keep theirs.
vorn_result vorn_http_set_provider(const vorn_http_provider* provider);

// A proxy is given as "host[:port]", with or without "http://"; empty or NULL is none. A time-out of 0 is 30 s. An
// asynchronous handle receives on a worker thread of its own, so that requests can follow one another before their
// answers have come (`vorn_http_wait` then waits for them). Any callback may be NULL.
vorn_result vorn_http_create(vorn_http_handle** handle, const char* proxy, uint32_t timeout_ms,
                             vorn_http_status_callback on_status, vorn_http_header_callback on_header,
                             vorn_http_body_callback on_body, void* context, bool asynchronous);

// Stops the worker, closes the connection and frees the handle. Accepts NULL.
vorn_result vorn_http_delete(vorn_http_handle* handle);
inline void vorn_dispose(vorn_http_handle* handle) { vorn_http_delete(handle); }

vorn_result vorn_http_option_set(vorn_http_handle* handle, const char* key, const char* value);

// Basic credentials for the proxy; the password may be NULL.
vorn_result vorn_http_proxy_credentials_set(vorn_http_handle* handle, const char* user, const char* password);

// Sends one request with the headers of the map (NULL for none) in their order, and Content-Length. On a synchronous
// handle it also receives the response into the callbacks and answers the first failure of the two. A URL that holds
// a control byte or a blank is 0x90140087: query values must come percent-encoded (see url.h).
vorn_result vorn_http_request(vorn_http_handle* handle, const char* method, const char* url,
                              const vorn_stringmap_record* headers, const void* body, uint64_t body_length);

// On an asynchronous handle: waits until no response is outstanding, and answers the first failure in receiving since
// the last wait. On a synchronous handle: 0 at once.
vorn_result vorn_http_wait(vorn_http_handle* handle);

// Whether a failed request may be repeated: the host has cached addresses that have not failed yet. The answer is that
// of the last request; each request starts without it.
vorn_result vorn_http_can_retry(vorn_http_handle* handle, uint8_t* retry);

// Takes the answer of `vorn_http_can_retry` back, for a caller whose attempt failed before it made a request.
vorn_result vorn_http_retry_clear(vorn_http_handle* handle);

// Splits "[scheme://]host[:port][/path]" (an IPv6 literal in brackets). The host is copied, cut to the buffer; the
// port is 80 when none is given; the path borrows from the URL and is "/" when there is none. Either out may be NULL.
vorn_result vorn_http_parse_url(const char* url, char* host, uint64_t host_size, uint16_t* port, const char** path);
