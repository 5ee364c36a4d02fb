// The content download: one piece of content (cover art, an image, a text) fetched by GET from the service's content
// host, following redirects, with its HTTP status turned into a result. Content that arrives as an encoded blob is
// decoded with the content key (a build setting).
//
// Results: 0x90150001 for a NULL or missing argument, 0x90150002 without memory (also for a body above 4 GiB),
// 0x90150007 while the package is not running, 0x90150321 for a record that is not a request; from a fetch the status
// 0x10150003 when the content is not there (4xx), 0x9015008A for a final 3xx, 0x90150086 for a 5xx, 0x90150089 for any
// other status or a 200 without a Content-Length, 0x90150164 past the redirect limit, and the HTTP client's results
// (its status 0x101401A0 for an abort).
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

struct vorn_cds_request;
struct vorn_stringmap_record;

vorn_result vorn_cds_initialize();
vorn_result vorn_cds_shutdown();

namespace vorn::steps {
inline constexpr Step cds{vorn_cds_initialize, vorn_cds_shutdown};
}

// The options that a request reads from its option map.
inline constexpr char vorn_cds_proxy_host_info[] = "vorn_cds_proxy_host_info";
inline constexpr char vorn_cds_proxy_user[] = "vorn_cds_proxy_user";
inline constexpr char vorn_cds_proxy_pass[] = "vorn_cds_proxy_pass";
inline constexpr char vorn_cds_transfer_timeout[] = "vorn_cds_transfer_timeout";  // ms; 0 or none is 30000
inline constexpr char vorn_cds_max_redirects[] = "vorn_cds_max_redirects";        // above 10 is 3; none is 3
inline constexpr char vorn_cds_network_interface[] = "vorn_cds_network_interface";
inline constexpr char vorn_cds_network_loadbalance[] = "vorn_cds_network_loadbalance";  // a boolean text
inline constexpr char vorn_cds_override_host[] = "vorn_cds_override_host";  // host (and port) to ask instead
inline constexpr char vorn_cds_chunk_size[] = "vorn_cds_chunk_size";        // read, and of no effect

// Called on the fetching thread with the events of the HTTP client: 1 connecting, 2 sending (the bytes sent), 3
// receiving (the bytes read, which the total counts), 4 disconnected. Setting *abort stops the transfer.
using vorn_cds_progress_callback = void (*)(void* data, uint32_t event, uint64_t step_bytes, uint64_t received,
                                            uint64_t content_length, uint8_t* abort);

// `values` names the content: "class", "id" and "tag", and further texts that become query parameters in the map's
// order. The request copies what it needs of them, of the client id and of the options. Progress may be NULL.
vorn_result vorn_cds_create(vorn_cds_request** request, const vorn_stringmap_record* values, const char* client_id,
                            vorn_cds_progress_callback progress, void* progress_data,
                            const vorn_stringmap_record* options);

// Accepts NULL.
vorn_result vorn_cds_release(vorn_cds_request* request);

// Fetches the content. On success the body (NULL for an empty one) is the caller's, to free with
// vorn_cds_free_buffer; on failure nothing is handed out. A request may be fetched again, but by one thread at a time.
vorn_result vorn_cds_fetch(vorn_cds_request* request, void** body, uint64_t* size);

// A copy of the request's URL, to free with vorn_cds_free_string.
vorn_result vorn_cds_get_url(vorn_cds_request* request, char** url);

// When the buffer is an encoded blob, gives its content in a new buffer, and frees the input if `*decoded` held it.
// Otherwise leaves the outs as they are when `*decoded` is the input, and sets them to NULL and 0 when it is not. A
// damaged blob is its decoding failure, with the outs unchanged.
vorn_result vorn_cds_decode(void* buffer, uint64_t size, void** decoded, uint64_t* decoded_size);

vorn_result vorn_cds_free_buffer(void* buffer);
vorn_result vorn_cds_free_string(char* text);
