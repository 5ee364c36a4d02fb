/*
 * Builds the URL of a piece of content once, in vorn_cds_create, and downloads it each time
 * vorn_cds_fetch is called. During a GET the HTTP client calls on_status, on_header and on_body,
 * which fill request.response; fetch then reads that Response to follow a redirect or to judge the
 * status. The callbacks return nothing, so a failure inside one is noted in response.error and
 * stops the transfer through the abort flag. vorn_cds_decode works apart from requests, on a
 * buffer that the caller already holds.
 */
#include "service/content/content.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "runtime/codec/blob.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/memory.h"
#include "runtime/core/metrics.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/sync.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/http/http.h"
#include "service/http/url.h"
#include "settings.h"

VORN_SOURCE(cds, "vorn_cds");

namespace {

constexpr vorn::Source information{vorn::Package::validation, VORN_SOURCE_NAME("vorn_cds")};

constexpr char user_agent[] = "VORN_CDS 3.06.1.3084";
constexpr uint32_t default_redirects = 3;
constexpr uint32_t most_redirects = 10;
// The body's first room; it grows with the bytes that come, up to the declared length.
constexpr uint64_t first_room = uint64_t{64} * 1024;

// The data encoder's key for content: 1024 bytes, of which the cipher uses the first 16.
constexpr std::array<uint8_t, 1024> content_key = [] {
    std::array<uint8_t, 1024> key{};
    // A settings key longer than 1024 bytes would index past the array, which a constant
    // expression rejects, so it stops the build. Behind a shorter key the rest stays zero.
    for (size_t i = 0; i < vorn::settings::content_key.size(); ++i) key[i] = vorn::settings::content_key[i];
    return key;
}();

constexpr vorn::Step steps[] = {
    vorn::steps::memory,  vorn::steps::data_encode, vorn::steps::string,    vorn::steps::http,
    vorn::steps::threads, vorn::steps::time,        vorn::steps::datatypes,
};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_cds")};

// What the last response said.
struct Response {
    vorn::Block<char> version;
    uint32_t status = 0;
    vorn::Block<char> reason;
    vorn::Block<char> location;
    // Tells a declared length of 0 from no Content-Length at all; judge refuses a 200 only in the
    // second case.
    bool has_length = false;
    uint64_t content_length = 0;
    vorn::Block<char> body;
    // The bytes allocated for body, at most content_length and often less, so a write must go
    // through make_room first.
    uint64_t room = 0;
    vorn_result error = vorn::ok;  // noted by a callback that aborted the transfer
};

}  // namespace

// The URL lies behind the record.
struct vorn_cds_request {
    static constexpr uint32_t type_value = 0x12CD5BBB;

    uint32_t magic = type_value;
    // Held for the whole of a fetch, so vorn_cds_get_url on another thread waits until the
    // transfer has ended.
    vorn_critsec lock;
    vorn_cds_progress_callback progress = nullptr;
    void* progress_data = nullptr;
    vorn::StringMap options;
    vorn::Block<char> client_id;
    Response response;
    uint64_t step_bytes = 0;
    // Set to 0 at the start of vorn_cds_fetch only, so it adds up the bytes of all redirects and
    // retries in one fetch, while content_length is that of the current response.
    uint64_t received = 0;

    const char* url() const { return vorn::tail(this); }
};

namespace {

// NULL is ruled out before the magic is read. While the package is not running even a valid
// request is refused, also by vorn_cds_release, so requests must be released before the package
// stops.
vorn_result check(const vorn_cds_request* request) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!request) return VORN_FAIL(invalid_argument);
    return request->magic == vorn_cds_request::type_value ? vorn::ok : VORN_FAIL(wrong_handle_type);
}

// vorn_cds_create writes these three itself at the front of the query; letting them through here
// would put them into the URL twice.
bool is_query_key(const char* name) {
    return !vorn_string_equal(name, "class", false) && !vorn_string_equal(name, "id", false) &&
           !vorn_string_equal(name, "tag", false);
}

// A name for a host label: what is not a letter, a digit or "-" becomes "-".
template <size_t size>
void append_label(vorn::TextBuilder<size>& text, std::string_view name) {
    for (const char c : name) text.append(vorn_string_is_alnum(c) || c == '-' ? c : '-');
}

// An override host is used as it stands, and then neither the client id, the class nor the
// load-balance option affects the host. Otherwise client id "my_app" and class "img" give
// "cmy-app.img." followed by the configured host. The leading "c" makes the name begin with a
// letter whatever the client id begins with.
template <size_t size>
void append_host(vorn::TextBuilder<size>& url, const vorn::StringMap& options, const char* client_id,
                 const char* content_class) {
    if (const char* host = options.find(vorn_cds_override_host); !vorn_string_is_empty(host)) {
        url.append(host);
        return;
    }
    const bool balanced = vorn_string_to_bool(options.find(vorn_cds_network_loadbalance));
    url.append('c');
    append_label(url, client_id);
    url.append('.');
    append_label(url, content_class);
    url.append('.');
    url.append(balanced ? vorn::settings::content_host_balanced : vorn::settings::content_host);
}

template <size_t size>
void append_parameter(vorn::TextBuilder<size>& url, const char* lead, const char* name, const char* value) {
    url.append(lead);
    vorn::http::append_query_value(url, vorn::view_of(name));
    url.append('=');
    vorn::http::append_query_value(url, vorn::view_of(value));
}

// ---- The callbacks of the HTTP client, with the request as their context ----

void on_status(void* context, uint32_t event, uint64_t bytes, uint8_t* abort) {
    auto& request = *static_cast<vorn_cds_request*>(context);
    request.step_bytes = bytes;
    if (event == vorn::http::receiving) request.received += bytes;
    if (request.progress) {
        request.progress(request.progress_data, event, bytes, request.received, request.response.content_length, abort);
    }
}

vorn_result copy_text(vorn::Block<char>& copy, const char* value) {
    copy.reset(vorn_string_dup(value));
    return copy ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result take_length(Response& response, const char* value) {
    uint64_t length = 0;
    const std::string_view digits = vorn::view_of(value);
    std::from_chars(digits.data(), digits.data() + digits.size(), length);
    response.has_length = true;
    response.content_length = length;
    // A repeated Content-Length starts over. The block and its room are cleared together, since
    // room must describe the block in body.
    response.body.reset();
    response.room = 0;
    // An empty body gets no block: on_body then drops whatever arrives, and a successful fetch
    // hands out NULL and 0.
    if (length == 0) return vorn::ok;
    if (length > vorn::settings::content_answer_limit) return VORN_FAIL(file_too_large);
    // A length is a claim: memory follows the bytes that arrive, so that a claim alone costs little.
    response.room = std::min(length, first_room);
    response.body = vorn::allocate<char>(response.room);
    return response.body ? vorn::ok : VORN_FAIL(out_of_memory);
}

// Room for the body up to `end`, doubled each time, never past the declared length.
vorn_result make_room(Response& response, uint64_t end) {
    if (end <= response.room) return vorn::ok;
    // on_body has already cut `end` to the declared length, so the min cannot give less than
    // asked. With 200000 bytes declared and 65536 of room, an end of 70000 gives 131072, and a
    // later end of 140000 gives 200000, not 262144.
    const uint64_t room = std::min(response.content_length, std::max(end, 2 * response.room));
    if (!vorn::resize(response.body, room)) return VORN_FAIL(out_of_memory);
    response.room = room;
    return vorn::ok;
}

void on_header(void* context, const char* name, const char* value, uint8_t* abort) {
    Response& response = static_cast<vorn_cds_request*>(context)->response;
    vorn_result result = vorn::ok;
    if (vorn_string_equal(name, "http_version", true)) {
        result = copy_text(response.version, value);
    } else if (vorn_string_equal(name, "http_status_code", true)) {
        response.status = vorn_string_to_uint(value);
    } else if (vorn_string_equal(name, "http_status_reason", true)) {
        result = copy_text(response.reason, value);
    } else if (vorn_string_equal(name, "Location", true)) {
        result = copy_text(response.location, value);
    } else if (vorn_string_equal(name, "Content-Length", true)) {
        result = take_length(response, value);
    }
    if (result != vorn::ok) {
        // The client learns only that it must stop; get returns this error in place of the
        // client's own result.
        response.error = result;
        *abort = 1;
    }
}

void on_body(void* context, const void* data, uint64_t size, uint64_t offset, uint64_t /* total */, uint8_t* abort) {
    Response& response = static_cast<vorn_cds_request*>(context)->response;
    // Without a declared length, or with 0, there is no block and the bytes are dropped. The
    // offset test also keeps the subtraction in the next step from wrapping below zero.
    if (!response.body || offset >= response.content_length) return;
    // Bytes past the declared length are cut off: with 100 declared, 20 bytes at offset 90 leave a
    // piece of 10.
    const uint64_t piece = std::min(size, response.content_length - offset);
    if (const vorn_result made = make_room(response, offset + piece); made != vorn::ok) {
        response.error = made;
        *abort = 1;
        return;
    }
    vorn_memory_copy(response.body.get() + offset, data, piece);
}

// ---- Fetching ----

vorn_result open_http(vorn_cds_request& request, vorn::Ref<vorn_http_handle>& http) {
    const vorn::StringMap& options = request.options;
    const char* proxy = options.find(vorn_cds_proxy_host_info);
    const uint32_t timeout_ms = vorn_string_to_uint(options.find(vorn_cds_transfer_timeout));
    VORN_TRY(vorn_http_create(http.out(), proxy, timeout_ms, on_status, on_header, on_body, &request, false));
    if (const char* local = options.find(vorn_cds_network_interface)) {
        VORN_TRY(vorn_http_option_set(http.get(), vorn_http_option_netintf, local));
    }
    const char* user = options.find(vorn_cds_proxy_user);
    if (!vorn_string_is_empty(proxy) && !vorn_string_is_empty(user)) {
        VORN_TRY(vorn_http_proxy_credentials_set(http.get(), user, options.find(vorn_cds_proxy_pass)));
    }
    return vorn::ok;
}

// A given 0 is kept and makes the first redirect fail. A value above the maximum is not cut down
// to it: 10 stays 10, but 11 becomes 3.
uint32_t redirect_limit(const vorn::StringMap& options) {
    const char* given = options.find(vorn_cds_max_redirects);
    if (!given) return default_redirects;
    const uint32_t limit = vorn_string_to_uint(given);
    return limit > most_redirects ? default_redirects : limit;
}

// One GET, repeated while another address of the host may answer.
vorn_result get(vorn_cds_request& request, vorn_http_handle* http, const char* url,
                const vorn_stringmap_record* headers) {
    while (true) {
        request.response = {};
        const vorn_result result = vorn_http_request(http, "GET", url, headers, nullptr, 0);
        // Looked at before the client's result, which cannot name the cause when a callback
        // aborted. Such a failure is final and is not tried again at another address.
        if (request.response.error != vorn::ok) return request.response.error;
        uint8_t retry = 0;
        if (result == vorn::ok || vorn_http_can_retry(http, &retry) != vorn::ok || !retry) return result;
    }
}

vorn_result judge(const Response& response) {
    const uint32_t status = response.status;
    if (status >= 200 && status < 300) {
        // Only a 200 must declare its length; a 204 without one is a success with no body.
        return status == 200 && !response.has_length ? VORN_FAIL(invalid_http_header) : vorn::ok;
    }
    // fetch follows a response that has a Location and does not bring it here, so this is a 3xx
    // that named no target.
    if (status >= 300 && status < 400) return VORN_FAIL(http_moved);
    if (status >= 400 && status < 500) return VORN_STATUS(not_found);
    if (status >= 500 && status < 600) return VORN_FAIL(http_server_error);
    return VORN_FAIL(invalid_http_header);
}

void log_status(const Response& response) {
    if (response.status == 200) return;
    const uint32_t level = response.status >= 500   ? vorn::log_level::error
                           : response.status >= 400 ? vorn::log_level::warning
                                                    : vorn::log_level::info;
    vorn_source.log(__LINE__, level, "HTTP response: %d %s", response.status,
                    response.reason ? response.reason.get() : "");
}

vorn_result fetch(vorn_cds_request& request) {
    vorn::Ref<vorn_http_handle> http;
    VORN_TRY(open_http(request, http));
    vorn::StringMap headers;
    if (headers.insert("User-Agent", user_agent) != vorn::ok) return VORN_FAIL(out_of_memory);

    const uint32_t limit = redirect_limit(request.options);
    vorn::Block<char> target;
    const char* url = request.url();
    for (uint32_t redirects = 0;; url = target.get()) {
        VORN_TRY(get(request, http.get(), url, headers.record()));
        log_status(request.response);
        // The presence of a Location decides, not the status: a response that has one is logged
        // and followed, but its status is not judged.
        if (!request.response.location) return judge(request.response);

        VORN_LOG(debug, "HTTP redirect: %s", request.response.location.get());
        information.log(__LINE__, vorn::log_level::info, "HTTP redirect: %s", request.response.location.get());
        // With a limit of 3, three redirects are followed and the fourth fails, after four GETs
        // without counting retries.
        if (++redirects > limit) return VORN_FAIL(too_many_redirects);
        // Moved out of the response because the next get clears the response first, while url must
        // stay readable throughout that request.
        target = std::move(request.response.location);
    }
}

}  // namespace

vorn_result vorn_cds_initialize() { return package.initialize(); }
vorn_result vorn_cds_shutdown() { return package.shutdown(); }

vorn_result vorn_cds_create(vorn_cds_request** out, const vorn_stringmap_record* values, const char* client_id,
                            vorn_cds_progress_callback progress, void* progress_data,
                            const vorn_stringmap_record* options) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!out || !values || !client_id) return VORN_FAIL(invalid_argument);

    const char *content_class = nullptr, *id = nullptr, *tag = nullptr;
    if (vorn_stringmap_lookup(values, "class", 0, &content_class) != vorn::ok ||
        vorn_stringmap_lookup(values, "id", 0, &id) != vorn::ok ||
        vorn_stringmap_lookup(values, "tag", 0, &tag) != vorn::ok || !content_class || !id || !tag) {
        return VORN_FAIL(invalid_argument);
    }

    // Copied before the URL is built, since append_host reads the options. Until the move into the
    // request, an early return frees the copy.
    vorn::StringMap copied;
    if (options) {
        vorn_stringmap_record* copy = nullptr;
        VORN_TRY(vorn_stringmap_copy(options, &copy));
        copied.reset(copy);
    }

    vorn::TextBuilder<1024> url;
    append_host(url, copied, client_id, content_class);
    append_parameter(url, "/content?", "id", id);
    append_parameter(url, "&", "class", content_class);
    append_parameter(url, "&", "tag", tag);
    vorn_hashtable_walk place{};
    const char *name = nullptr, *value = nullptr;
    while (vorn_stringmap_next(values, &place, &name, &value) == vorn::ok) {
        if (value && is_query_key(name)) append_parameter(url, "&", name, value);
    }
    // The appends are not checked one by one; the builder's result is asked once, before its text
    // is used.
    if (url.result() != vorn::ok) return VORN_FAIL(out_of_memory);

    auto request = vorn::create_with_tail<vorn_cds_request>(url.view().size() + 1);
    if (!request) return VORN_FAIL(out_of_memory);
    vorn::copy_terminated(vorn::tail(request.get()), url.view());
    request->progress = progress;
    request->progress_data = progress_data;
    request->options = std::move(copied);
    request->client_id.reset(vorn_string_dup(client_id));
    // The guard still owns the record here, so this return destroys it and leaves *out untouched.
    if (!request->client_id) return VORN_FAIL(out_of_memory);
    *out = request.take();
    return vorn::ok;
}

vorn_result vorn_cds_release(vorn_cds_request* request) {
    if (!request) return vorn::ok;
    VORN_TRY(check(request));
    // The lock is not taken, so the caller must make sure that no fetch or other call is still
    // using the request.
    request->magic = 0;
    vorn::destroy(request);
    return vorn::ok;
}

vorn_result vorn_cds_fetch(vorn_cds_request* request, void** body, uint64_t* size) {
    VORN_TRY(check(request));
    if (!body || !size) return VORN_FAIL(invalid_argument);

    const vorn::Lock held(request->lock);
    request->received = 0;
    const vorn::Stopwatch stopwatch;
    const vorn_result result = fetch(*request);
    VORN_LOG_METRICS(stopwatch, "http get", 0, result, request->url());
    // The outs are written on success alone. take() empties the response's hold on the body, so
    // the reset that follows cannot free what the caller now owns; after a failure that reset
    // frees a partly received body.
    if (result == vorn::ok) {
        *body = request->response.body.take();
        *size = request->response.content_length;
    }
    request->response = {};
    return result;
}

vorn_result vorn_cds_get_url(vorn_cds_request* request, char** url) {
    VORN_TRY(check(request));
    if (!url) return VORN_FAIL(invalid_argument);

    const vorn::Lock held(request->lock);
    if (vorn_string_is_empty(request->url())) return VORN_FAIL(incorrect_usage);
    *url = vorn_string_dup(request->url());
    return *url ? vorn::ok : VORN_FAIL(out_of_memory);
}

// *decoded is read as well as written, so the caller must set it before the call: to the buffer
// itself to have the input replaced, or to another value, such as NULL, to keep the input.
vorn_result vorn_cds_decode(void* buffer, uint64_t size, void** decoded, uint64_t* decoded_size) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!buffer || !decoded || !decoded_size) return VORN_FAIL(invalid_argument);

    bool encoded = false;
    VORN_TRY(vorn_dataencode_is_encoded(buffer, size, &encoded));
    if (!encoded) {
        if (*decoded != buffer) {
            *decoded = nullptr;
            *decoded_size = 0;
        }
        return vorn::ok;
    }
    void* plain = nullptr;
    uint64_t plain_size = 0;
    VORN_TRY(vorn_dataencode_decode(buffer, size, &plain, &plain_size, content_key.data(), content_key.size()));
    // The input is freed only after decoding has succeeded; when it fails, the return above leaves
    // the buffer with the caller.
    if (*decoded == buffer) vorn_memory_free(buffer);
    *decoded = plain;
    *decoded_size = plain_size;
    return vorn::ok;
}

vorn_result vorn_cds_free_buffer(void* buffer) { return vorn_memory_free(buffer); }
vorn_result vorn_cds_free_string(char* text) { return vorn_memory_free(text); }
