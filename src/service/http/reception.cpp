// Receiving: the response parser, the receive step and the worker that runs it for an asynchronous handle.
#include <charconv>
#include <string_view>

#include "runtime/core/memory.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/http/handle.h"
#include "service/http/hosts.h"

VORN_SOURCE(http, "vorn_http");

namespace {

using vorn::http::Parser;

constexpr uint64_t line_limit = uint64_t{64} * 1024;
constexpr uint32_t worker_wake_ms = 1000;
constexpr std::string_view status_marker = "HTTP";
constexpr vorn::Source traffic{vorn::Package::http_traffic, VORN_SOURCE_NAME("vorn_http")};

// The bytes of a line without those up to 0x20 at either end, terminated in place.
char* trimmed(char* begin, char* end) {
    while (begin < end && vorn::is_blank_or_control(*begin)) ++begin;
    while (end > begin && vorn::is_blank_or_control(end[-1])) --end;
    *end = '\0';
    return begin;
}

template <class Number>
bool read_decimal(std::string_view text, Number* number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *number);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

class Reader {
public:
    explicit Reader(vorn_http_handle& handle) : handle_(handle), parser_(handle.parser) {}

    // Takes the bytes and hands on what they complete.
    vorn_result feed(const char* bytes, uint64_t n) {
        if (n != 0) {
            VORN_TRY(make_room(n));
            vorn_memory_copy(parser_.buffer.get() + parser_.filled, bytes, n);
            parser_.filled += n;
        }

        while (handle_.outstanding() && parser_.consumed < parser_.filled) {
            bool more = false;
            switch (parser_.phase) {
                case Parser::status_line: VORN_TRY(status_line(more)); break;
                case Parser::headers: VORN_TRY(header_line(more)); break;
                case Parser::body: VORN_TRY(body(more)); break;
            }
            if (!more) break;
        }
        return vorn::ok;
    }

private:
    vorn_result make_room(uint64_t n) {
        if (parser_.filled + n <= parser_.capacity) return vorn::ok;
        if (parser_.consumed != 0) {
            const uint64_t kept = parser_.filled - parser_.consumed;
            vorn_memory_move(parser_.buffer.get(), parser_.buffer.get() + parser_.consumed, kept);
            parser_.scanned = parser_.scanned > parser_.consumed ? parser_.scanned - parser_.consumed : 0;
            parser_.filled = kept;
            parser_.consumed = 0;
        }
        if (parser_.filled + n <= parser_.capacity) return vorn::ok;
        // One byte more, for the NUL that a header line may need at its very end.
        const uint64_t capacity = 2 * (parser_.capacity + n) + 1;
        if (!vorn::resize(parser_.buffer, capacity)) return VORN_FAIL(out_of_memory);
        parser_.capacity = capacity - 1;
        return vorn::ok;
    }

    // The next whole line, without its LF; NULL when it has not all come yet.
    vorn_result next_line(char** begin, char** end) {
        *begin = nullptr;
        char* const data = parser_.buffer.get();
        const uint64_t from = std::max(parser_.scanned, parser_.consumed);
        const void* found = from < parser_.filled ? memchr(data + from, '\n', parser_.filled - from) : nullptr;
        if (!found) {
            parser_.scanned = parser_.filled;
            return parser_.filled - parser_.consumed > line_limit ? VORN_FAIL(invalid_http_header) : vorn::ok;
        }
        *begin = data + parser_.consumed;
        *end = static_cast<char*>(const_cast<void*>(found));
        parser_.consumed = parser_.scanned = static_cast<uint64_t>(*end - data) + 1;
        return vorn::ok;
    }

    vorn_result deliver_header(const char* name, const char* value) {
        uint8_t abort = 0;
        if (handle_.on_header) handle_.on_header(handle_.context, name, value, &abort);
        return abort ? VORN_STATUS(aborted) : vorn::ok;
    }

    vorn_result status_line(bool& more) {
        // Whatever comes before the first "HTTP" is dropped; a start of it may still be completed.
        const std::string_view unread(parser_.buffer.get() + parser_.consumed, parser_.filled - parser_.consumed);
        if (const size_t marker = unread.find(status_marker); marker != std::string_view::npos) {
            parser_.consumed += marker;
        } else {
            parser_.consumed = parser_.filled - std::min<uint64_t>(unread.size(), status_marker.size() - 1);
            return vorn::ok;
        }

        char *begin = nullptr, *end = nullptr;
        VORN_TRY(next_line(&begin, &end));
        if (!begin) return vorn::ok;

        const std::string_view line = trimmed(begin, end);
        const size_t first_blank = line.find(' ');
        const size_t second_blank =
            line.find(' ', first_blank == std::string_view::npos ? line.size() : first_blank + 1);
        uint32_t code = 0;
        if (second_blank == std::string_view::npos ||
            !read_decimal(line.substr(first_blank + 1, second_blank - first_blank - 1), &code) || code == 0) {
            return VORN_FAIL(invalid_http_header);
        }
        char* const text = const_cast<char*>(line.data());
        text[first_blank] = text[second_blank] = '\0';
        const char* reason = trimmed(text + second_blank + 1, text + line.size());
        if (!*reason) return VORN_FAIL(invalid_http_header);

        char code_text[12];
        vorn_string_from_uint(code, code_text, sizeof code_text);
        VORN_LOG(debug, "HTTP response: %s %s", code_text, reason);
        VORN_TRY(deliver_header("http_version", text));
        VORN_TRY(deliver_header("http_status_code", code_text));
        VORN_TRY(deliver_header("http_status_reason", reason));
        parser_.phase = Parser::headers;
        parser_.content_length = parser_.delivered = 0;
        parser_.has_length = false;
        more = true;
        return vorn::ok;
    }

    vorn_result header_line(bool& more) {
        char *begin = nullptr, *end = nullptr;
        VORN_TRY(next_line(&begin, &end));
        if (!begin) return vorn::ok;
        more = true;

        const char* name = trimmed(begin, end);
        if (!*name) {
            if (parser_.content_length == 0) return complete();
            parser_.phase = Parser::body;
            return vorn::ok;
        }
        const char* value = "";
        if (char* colon = const_cast<char*>(vorn_string_find_char(name, ':'))) {
            value = trimmed(colon + 1, const_cast<char*>(name) + vorn_string_length(name));
            name = trimmed(const_cast<char*>(name), colon);
        }

        if (vorn_string_equal(name, "Content-Length", true)) VORN_TRY(take_length(value));
        if (vorn_string_equal(name, "Connection", true)) handle_.close = vorn_string_equal(value, "close", true);
        return deliver_header(name, value);
    }

    // A length that another Content-Length of the response contradicts leaves the body's end unknown.
    vorn_result take_length(const char* value) {
        uint64_t length = 0;
        if (!read_decimal(vorn::view_of(value), &length) || (parser_.has_length && length != parser_.content_length)) {
            return VORN_FAIL(invalid_http_header);
        }
        parser_.content_length = length;
        parser_.has_length = true;
        return vorn::ok;
    }

    vorn_result body(bool& more) {
        const uint64_t piece = std::min(parser_.filled - parser_.consumed, parser_.content_length - parser_.delivered);
        uint8_t abort = 0;
        if (handle_.on_body) {
            handle_.on_body(handle_.context, parser_.buffer.get() + parser_.consumed, piece, parser_.delivered,
                            parser_.content_length, &abort);
        }
        parser_.consumed += piece;
        parser_.delivered += piece;
        if (abort) return VORN_STATUS(aborted);
        if (parser_.delivered < parser_.content_length) return vorn::ok;
        VORN_LOG(debug, "HTTP recv ctnt: %llu bytes", parser_.content_length);
        more = true;
        return complete();
    }

    vorn_result complete() {
        parser_.phase = Parser::status_line;
        handle_.completed.fetch_add(1);
        return vorn::ok;
    }

    vorn_http_handle& handle_;
    Parser& parser_;
};

// How the loop of a receive step ended.
struct Ending {
    vorn_result result = vorn::ok;
    bool keep_connection = false;  // an abort at event 3
};

Ending receive_loop(vorn_http_handle& handle) {
    Reader reader(handle);
    Parser& parser = handle.parser;
    // A response that came with the one before it is read first.
    if (parser.consumed < parser.filled) {
        if (const vorn_result fed = reader.feed(nullptr, 0)) return {fed};
        if (!handle.outstanding()) return {};
    }
    char chunk[vorn::http::read_size];
    while (true) {
        uint64_t size = sizeof chunk;
        if (parser.phase == Parser::body) size = std::min(size, parser.content_length - parser.delivered);
        // Another response is due on a connection that the last one closes.
        if (handle.close && parser.phase == Parser::status_line) return {VORN_FAIL(disconnected)};

        uint64_t received = 0;
        vorn_result result = vorn::ok;
        {
            const vorn::ReadLock shared(handle.connection_lock.get());
            if (!handle.connection) return {VORN_FAIL(disconnected)};
            result = handle.transport.receive(handle.connection, chunk, size, &received);
        }
        if (result != vorn::ok) {
            if (vorn::http::is_triage_code(result)) {
                VORN_LOG(error, "Error (0x%08x) receiving from host", result);
                vorn::http::triage(handle, handle.via_proxy ? nullptr : handle.address, handle.host.get());
            }
            return {VORN_REPORT(vorn::failure(vorn::Package::http, vorn::message_of(result)))};
        }
        if (received == 0) {
            if (handle.close) return {VORN_FAIL(disconnected)};
            if (!handle.outstanding()) return {};
            continue;
        }

        if (vorn::log_listener(traffic.package, vorn::log_level::debug)) {
            traffic.log(__LINE__, vorn::log_level::debug, parser.phase == Parser::body ? "%*s" : "\n%*s",
                        static_cast<int32_t>(received), chunk);
        }
        if (vorn::http::notify(handle, vorn::http::receiving, received)) {
            return {.result = VORN_STATUS(aborted), .keep_connection = true};
        }
        if (const vorn_result fed = reader.feed(chunk, received)) return {fed};
        if (!handle.outstanding()) return {};
    }
}

}  // namespace

namespace vorn::http {

// Forgets the buffered bytes and counts the responses still outstanding as abandoned.
void abandon_outstanding(vorn_http_handle& handle) {
    handle.parser.reset();
    uint32_t sent = handle.sent.load();
    uint32_t completed = handle.completed.load();
    while (!handle.completed.compare_exchange_weak(completed, sent)) sent = handle.sent.load();
    handle.abandoned.fetch_add(sent - completed);
}

void end_connection(vorn_http_handle& handle, bool tell) {
    bool closed = false;
    {
        const WriteLock exclusive(handle.connection_lock.get());
        if (handle.connection) {
            handle.transport.disconnect(std::exchange(handle.connection, nullptr));
            closed = true;
        }
    }
    handle.stale = false;
    handle.close = false;
    abandon_outstanding(handle);
    if (closed && tell) notify(handle, disconnected, 0);
}

vorn_result receive_step(vorn_http_handle& handle) {
    const Lock receiving(handle.receive_lock);
    Ending ending;
    if (handle.outstanding()) ending = receive_loop(handle);

    if (ending.keep_connection) {
        // The rest of this response is still on the connection: the next request takes a new one.
        handle.stale = true;
        abandon_outstanding(handle);
    } else {
        if (ending.result != ok) handle.close = true;
        if (handle.close) end_connection(handle, true);
    }

    vorn_result none = ok;
    if (ending.result != ok) handle.receive_result.compare_exchange_strong(none, ending.result);
    vorn_event_signal(handle.response_event.get());
    return ending.result;
}

void worker_main(void* opaque) {
    auto& handle = *static_cast<vorn_http_handle*>(opaque);
    while (!handle.stop) {
        if (vorn_event_wait(handle.worker_event.get(), worker_wake_ms) == ok && !handle.stop) receive_step(handle);
    }
}

}  // namespace vorn::http
