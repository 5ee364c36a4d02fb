#include "service/query/connection.h"

#include <algorithm>

#include "runtime/codec/compression.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/crypt/crypt.h"
#include "settings.h"

VORN_SOURCE(yelt, "yelt_connection");

namespace vorn::yelt {

namespace {

constexpr Source query_log{Package::yelt_traffic, VORN_SOURCE_NAME("yelt_connection")};
constexpr Source mime{Package::yelt, VORN_SOURCE_NAME("yelt_mime")};

constexpr char user_agent[] = "VORN_YELT 3.06.1.3084";
constexpr char default_path[] = "yelt/2.0";
constexpr char default_timeout[] = "30000";
constexpr uint64_t header_size = 256;

// ---- The callbacks of the HTTP client, with the connection as their context ----

void on_status(void* context, uint32_t event, uint64_t bytes, uint8_t* abort) {
    Connection& connection = *static_cast<Connection*>(context);
    uint64_t so_far = 0, total = 0;
    switch (event) {
        case http::connecting:
        case http::disconnected:
            connection.sent = connection.received = connection.send_total = 0;
            connection.receive_total = 0;
            if (event == http::connecting) connection.connected_anew = true;
            if (event == http::disconnected) connection.pending.clear();
            break;
        case http::sending:
            so_far = connection.sent += bytes;
            total = connection.send_total;
            break;
        case http::receiving:
            connection.answer_begun = true;
            so_far = connection.received += bytes;
            total = connection.receive_total;
            break;
        default: break;
    }
    if (connection.progress) {
        connection.progress(connection.progress_data, event, bytes, so_far, total, abort);
    }
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank_or_control(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank_or_control(text.back())) text.remove_suffix(1);
    return text;
}

// Leading decimal digits; what does not fit in 64 bits reads as the largest value.
uint64_t parse_uint(std::string_view text) {
    uint64_t value = 0;
    for (const char c : text) {
        if (!vorn_string_is_digit(c)) break;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

// The text before the first ";", trimmed.
std::string_view method_of(std::string_view value) {
    return trimmed(value.substr(0, std::min(value.find(';'), value.size())));
}

struct Parameters {
    std::string_view key;
    uint32_t version = 0;
    bool has_key = false;
};

Parameters parameters_of(std::string_view value) {
    Parameters found;
    size_t start = value.find(';');
    while (start != std::string_view::npos) {
        const size_t end = value.find(';', start + 1);
        const std::string_view part = value.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        const size_t equals = part.find('=');
        const std::string_view name = trimmed(part.substr(0, equals));
        const std::string_view text = equals == std::string_view::npos ? "" : trimmed(part.substr(equals + 1));
        if (name == "version") {
            found.version = static_cast<uint32_t>(std::min<uint64_t>(parse_uint(text), UINT32_MAX));
        } else if (name == "key") {
            found.key = text;
            found.has_key = true;
        }
        start = end;
    }
    return found;
}

vorn_result copy_view(Block<char>& copy, std::string_view text) {
    copy = allocate<char>(text.size() + 1);
    if (!copy) return VORN_FAIL(out_of_memory);
    copy_terminated(copy.get(), text);
    return ok;
}

// The service's key, unless it is one that the client's cipher could not use; a header without key clears it.
void accept_server_key(Connection& connection, std::string_view value) {
    const Parameters given = parameters_of(value);
    Block<char> algorithm, key;
    if (copy_view(algorithm, method_of(value)) != ok) return;
    if (given.has_key) {
        const yelt_cipher_state& state = *connection.cipher;
        if (vorn_crypt_check_public_key(state.client_algorithm, state.client_version, given.key.data(),
                                        given.key.size()) != ok) {
            VORN_LOG(warning, "The service's key is not one of %s version %u: ignored", state.client_algorithm,
                     state.client_version);
            return;
        }
        if (copy_view(key, given.key) != ok) return;
    }
    yelt_cipher_state_accept_server_key(algorithm.get(), given.version, key.get());
}

// An answer above the largest is refused before its body comes.
void refuse_too_large(Connection& connection, uint8_t* abort) {
    connection.answer_failure = VORN_FAIL(file_too_large);
    *abort = 1;
}

void on_header(void* context, const char* name, const char* value, uint8_t* abort) {
    Connection& connection = *static_cast<Connection*>(context);
    const std::string_view text = view_of(value);
    if (vorn_string_equal(name, "Content-Length", true)) {
        connection.receive_total = parse_uint(text);
        if (connection.receive_total > settings::query_answer_limit) refuse_too_large(connection, abort);
        return;
    }
    if (vorn_string_equal(name, "X-VX-Encryption-Accept", true)) return accept_server_key(connection, text);

    const bool compression = vorn_string_equal(name, "X-VX-Compression", true);
    const bool encryption = vorn_string_equal(name, "X-VX-Encryption", true);
    if (!compression && !encryption) return;
    yelt_response_record* record = connection.pending.at(0);
    if (!record) return;
    if (compression) {
        copy_view(record->compression, method_of(text));
        return;
    }
    const Parameters given = parameters_of(text);
    copy_view(record->algorithm, method_of(text));
    record->key_version = given.version;
    if (given.has_key) copy_view(record->key, given.key);
}

vorn_result append_body(yelt_response_record& record, const void* data, uint64_t size) {
    if (record.length + size + 1 > record.capacity) {
        const uint64_t wanted = std::max(record.capacity * 2, record.length + size + 1024);
        if (!resize(record.body, wanted)) return VORN_FAIL(out_of_memory);
        record.capacity = wanted;
    }
    vorn_memory_copy(record.body.get() + record.length, data, size);
    record.length += size;
    record.body.get()[record.length] = '\0';
    return ok;
}

vorn_result decipher(const Connection& connection, yelt_response_record& record) {
    const char* key = connection.cipher->client_private_key;
    void* plain = nullptr;
    uint64_t plain_length = 0;
    VORN_TRY(vorn_crypt_decrypt(record.algorithm.get(), record.key_version, key, vorn_string_length(key),
                                record.body.get(), record.length, &plain, &plain_length));
    record.body.reset(static_cast<char*>(plain));
    record.length = record.capacity = plain_length;
    return ok;
}

void on_body(void* context, const void* data, uint64_t size, uint64_t offset, uint64_t total, uint8_t* abort) {
    Connection& connection = *static_cast<Connection*>(context);
    yelt_response_record* record = connection.pending.at(0);
    if (!record) return;
    if (record->length + size > settings::query_answer_limit) return refuse_too_large(connection, abort);
    if (const vorn_result appended = append_body(*record, data, size); appended != ok) {
        connection.answer_failure = appended;
        *abort = 1;
        return;
    }
    if (offset + size < total) return;

    Guarded<yelt_response_record, yelt_response_record_release> done = connection.pending.take_at(0);
    if (const vorn_result read = done->key ? decipher(connection, *done) : ok; read != ok) {
        // An answer that cannot be read does not replace the last one, and ends as aborted; one that finds no memory
        // to be read fails with that.
        if (message_of(read) == Message::out_of_memory) connection.answer_failure = read;
        *abort = 1;
        return;
    }
    done->complete = true;
    yelt_response_record* handed = done.take();
    handed->completion(handed->completion_data, handed, abort);
}

// ---- Sending ----

void put_header(StringMap& headers, const char* name, const char* format, auto... arguments) {
    char value[header_size];
    vorn_string_snprintf(value, sizeof value, format, arguments...);
    headers.insert(name, value);
}

vorn_result write_headers(Connection& connection, uint32_t flags, bool compress, bool encrypt) {
    StringMap& headers = connection.headers;
    const yelt_cipher_state& state = *connection.cipher;
    put_header(headers, "User-Agent", "%s", user_agent);
    put_header(
        headers, "Content-Type", "%s",
        (flags & send::leave_multipart) ? "application/x-vx-message;multipart/related" : "application/x-vx-message");
    put_header(headers, "X-VX-Protocol", "%s; %s=%s", "yelt", "version", "2");
    if (compress) {
        put_header(headers, "X-VX-Compression", "%s", vx_zip_method);
    } else {
        headers.remove("X-VX-Compression");
    }
    const uint32_t version = state.client_version == 0 ? 1 : state.client_version;
    if (encrypt && state.client_algorithm) {
        if (state.server_public_key) {
            put_header(headers, "X-VX-Encryption", "%s; %s=%u; %s=%s", state.client_algorithm, "version", version,
                       "key", state.server_public_key);
        } else {
            put_header(headers, "X-VX-Encryption", "%s; %s=%u", state.client_algorithm, "version",
                       state.client_version);
        }
    } else {
        headers.remove("X-VX-Encryption");
    }
    if (encrypt && state.client_public_key) {
        put_header(headers, "X-VX-Encryption-Accept", "%s; %s=%u; %s=%s", state.client_algorithm, "version", version,
                   "key", state.client_public_key);
    } else {
        headers.remove("X-VX-Encryption-Accept");
    }
    return headers.size() == 0 ? VORN_FAIL(out_of_memory) : ok;
}

vorn_result build_url(const Connection& connection, const char* path, Block<char>& url) {
    const char* override_url = connection.options.find(yelt_option_override_url);
    TextBuilder<512> text;
    if (!vorn_string_is_empty(override_url)) {
        if (!path) return copy_view(url, override_url);
        char host[256];
        uint16_t port = 0;
        if (vorn_http_parse_url(override_url, host, sizeof host, &port, nullptr) == ok) {
            text.printf("%s:%d/%s", host, static_cast<int32_t>(port), path[0] == '/' ? path + 1 : path);
            return text.detach(url.out());
        }
    }
    const bool balanced = vorn_string_to_bool(connection.options.find(yelt_network_loadbalance));
    const char* services = vorn_string_is_empty(connection.services.get()) ? "nil" : connection.services.get();
    text.printf("http://c%s.%s.%s%s", connection.client_id ? connection.client_id.get() : "", services,
                balanced ? settings::query_host_balanced : settings::query_host, path ? path : default_path);
    return text.detach(url.out());
}

// Puts the record back on the pending vector after a disconnect took it off, emptied of what the lost answer brought.
vorn_result repost(Connection& connection, yelt_response_record* record) {
    if (!record || connection.pending.index_of(record, nullptr) == ok) return ok;
    record->length = 0;
    record->key_version = 0;
    record->algorithm.reset();
    record->key.reset();
    record->compression.reset();
    record->references.add();
    return connection.pending.add(Guarded<yelt_response_record, yelt_response_record_release>(record));
}

// One request, and its answer when `wait`. A request that went out on a connection kept open from before, and found it
// closed by the service while it was idle, goes once more on a new connection, as long as no byte of an answer came.
// One whose answer had begun reached the service, and is not repeated.
vorn_result post(Connection& connection, const char* method, const char* url, const void* body, uint64_t length,
                 bool wait, yelt_response_record* record = nullptr) {
    for (int attempt = 0;; ++attempt) {
        if (attempt != 0) VORN_TRY(repost(connection, record));
        connection.connected_anew = false;
        connection.answer_begun = false;
        connection.answer_failure = ok;
        vorn_result result =
            vorn_http_request(connection.http.get(), method, url, connection.headers.record(), body, length);
        if (result == ok && wait) result = vorn_http_wait(connection.http.get());
        if (const vorn_result failure = connection.answer_failure; failure != ok) return failure;
        const Message message = message_of(result);
        const bool lost = message == Message::disconnected || message == Message::connection_reset;
        if (result == ok || !lost || connection.connected_anew || connection.answer_begun || attempt == 1) {
            return result;
        }
    }
}

vorn_result key_exchange(Connection& connection, const char* url) {
    VORN_TRY(write_headers(connection, 0, false, true));
    VORN_TRY(post(connection, "POST", url, nullptr, 0, true));
    Ref<yelt_cipher_state> current;
    VORN_TRY(yelt_cipher_state_get(current.out()));
    connection.cipher = std::move(current);
    return ok;
}

// Takes the record off the pending vector, when it is still there.
void forget(Connection& connection, yelt_response_record* record) {
    const auto held = connection.pending.hold();
    uint32_t index = 0;
    if (connection.pending.index_of(record, &index) == ok) static_cast<void>(connection.pending.take_at(index));
}

// One send. `requested` tells whether it came as far as a request of the HTTP client.
vorn_result send_once(Connection& connection, uint32_t flags, const char* path, const char* body, uint64_t length,
                      yelt_response_record::Completion completion, void* data, bool& requested) {
    if ((flags & send::finish_multipart) && connection.multipart_pending) {
        connection.multipart_pending = false;
        VORN_TRY(vorn_http_wait(connection.http.get()));
    }
    if ((flags & send::continue_multipart) && !connection.multipart_pending) return VORN_FAIL(command_error);

    const StringMap& options = connection.options;
    const bool compress = !vorn_string_to_bool(options.find(yelt_option_no_compression));
    const bool encrypt = !vorn_string_to_bool(options.find(yelt_option_no_encryption));
    Block<char> url;
    VORN_TRY(build_url(connection, path, url));

    if (encrypt && !connection.cipher->server_public_key) {
        requested = true;
        VORN_TRY(key_exchange(connection, url.get()));
    }
    VORN_TRY(write_headers(connection, flags, compress, encrypt));
    query_log.log(__LINE__, log_level::debug, "%s\n", body ? body : "");

    // A body that cannot be packed as the headers say is not sent at all: in the clear it would show the user.
    Block<void> compressed, enciphered;
    const void* out = body;
    uint64_t out_length = length;
    if (compress && out_length != 0) {
        void* packed = nullptr;
        VORN_TRY(
            mime.pass_on(__LINE__, vorn_compression_compress(vx_zip_method, out, out_length, &packed, &out_length)));
        compressed.reset(packed);
        out = packed;
    }
    if (encrypt && out_length != 0) {
        const yelt_cipher_state& state = *connection.cipher;
        void* sealed = nullptr;
        VORN_TRY(mime.pass_on(
            __LINE__,
            vorn_crypt_encrypt(state.client_algorithm, state.client_version, state.server_public_key,
                               vorn_string_length(state.server_public_key), out, out_length, &sealed, &out_length)));
        enciphered.reset(sealed);
        out = sealed;
    }

    auto record = create<yelt_response_record>();
    if (!record) return VORN_FAIL(out_of_memory);
    record->completion = completion;
    record->completion_data = data;
    yelt_response_record* posted = record.get();
    record->references.add();  // ours, for as long as this send looks at it
    const Guarded<yelt_response_record, yelt_response_record_release> ours(posted);
    if (connection.pending.add(Guarded<yelt_response_record, yelt_response_record_release>(record.take())) != ok) {
        return VORN_FAIL(out_of_memory);
    }

    const char* method = (flags & send::continue_multipart) ? "PUT-MP" : "POST";
    const bool wait = (flags & send::wait) != 0;
    requested = true;
    const vorn_result result = post(connection, method, url.get(), out, out_length, wait, posted);
    if (result != ok) {
        forget(connection, posted);
        return vorn_source.pass_on(__LINE__, result);
    }
    if (flags & send::leave_multipart) connection.multipart_pending = true;
    if (wait && !posted->complete) {
        forget(connection, posted);
        return VORN_FAIL(server_error);
    }
    return ok;
}

}  // namespace

vorn_result connection_create(Owned<Connection>& connection, const char* client_id, yelt_progress_callback progress,
                              void* progress_data) {
    auto made = create<Connection>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->progress = progress;
    made->progress_data = progress_data;
    if (client_id) {
        made->client_id.reset(vorn_string_dup(client_id));
        if (!made->client_id) return VORN_FAIL(out_of_memory);
    }
    VORN_TRY(made->pending.create());
    VORN_TRY(made->headers.create());
    VORN_TRY(yelt_cipher_state_get(made->cipher.out()));
    connection = std::move(made);
    return ok;
}

vorn_result connection_prepare(Connection& connection) {
    if (connection.http) return ok;
    const StringMap& options = connection.options;
    const char* proxy = options.find(yelt_option_proxy_host);
    const char* timeout = options.record() ? options.find(yelt_option_timeout) : "0";
    const bool pipelining = vorn_string_to_bool(options.find(yelt_option_pipelining));
    VORN_TRY(vorn_http_create(connection.http.out(), proxy, vorn_string_to_uint(timeout ? timeout : default_timeout),
                              on_status, on_header, on_body, &connection, pipelining));
    if (const char* local = options.find(yelt_network_interface)) {
        VORN_TRY(vorn_http_option_set(connection.http.get(), vorn_http_option_netintf, local));
    }
    const char* user = options.find(yelt_option_proxy_user);
    if (!vorn_string_is_empty(proxy) && !vorn_string_is_empty(user)) {
        VORN_TRY(vorn_http_proxy_credentials_set(connection.http.get(), user, options.find(yelt_option_proxy_pass)));
    }
    return ok;
}

vorn_result connection_send(Connection& connection, uint32_t flags, const char* path, const char* body, uint64_t length,
                            yelt_response_record::Completion completion, void* data) {
    if (!connection.http) return VORN_FAIL(invalid_argument);
    bool requested = false;
    const vorn_result result = send_once(connection, flags, path, body, length, completion, data, requested);
    // What the HTTP client said of an earlier attempt does not hold for one that never reached it.
    if (result != ok && !requested) vorn_http_retry_clear(connection.http.get());
    return result;
}

}  // namespace vorn::yelt
