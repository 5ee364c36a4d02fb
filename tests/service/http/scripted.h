// A transport of the tests' own: it answers from a script and writes down every call.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "runtime/containers/stringmap.h"
#include "service/http/http.h"
#include "support/fixture.h"

namespace scripted {

struct Script {
    std::deque<std::string> chunks;  // one for each receive; when none is left, receive times out
    std::set<std::string> refused;   // addresses that connect refuses
    std::set<std::string> silent;    // addresses whose connect times out
    std::string addresses;           // what resolve answers; empty makes it fail
    std::vector<std::string> calls;  // "connect 10.0.0.1:80 proxy=0 timeout=30000", "disconnect", "head ...", ...
    int resolves = 0;
};

inline Script script;

vorn_result connect(void** connection, const char* address, uint16_t port, uint8_t via_proxy, uint32_t timeout_ms,
                    const char* network_interface);
void disconnect(void* connection);
vorn_result send_head(void* connection, const char* method, const char* head, const char* target, uint64_t length);
vorn_result send_body(void* connection, const void* data, uint64_t length);
vorn_result receive(void* connection, void* buffer, uint64_t size, uint64_t* received);
vorn_result resolve(const char* host, char* buffer, uint64_t size);

inline constexpr vorn_http_provider transport{connect, disconnect, send_head, send_body, receive, resolve};

// What the callbacks of a handle saw, one line each: "status 3 12", "header name=value", "body 0+3/9 abc".
struct Seen {
    std::vector<std::string> lines;
    uint32_t abort_at_event = 0;  // the status event that asks to abort, once
    std::string abort_at_header;  // the header name that asks to abort, once
};

void on_status(void* context, uint32_t event, uint64_t bytes, uint8_t* abort);
void on_header(void* context, const char* name, const char* value, uint8_t* abort);
void on_body(void* context, const void* data, uint64_t size, uint64_t offset, uint64_t total, uint8_t* abort);

// The HTTP package with the scripted transport installed.
struct Fixture : support::Fixture {
    Fixture() : support::Fixture({vorn::steps::http}) {
        script = {};
        EXPECT_OK(vorn_http_set_provider(&transport));
    }

    vorn::Ref<vorn_http_handle> handle(Seen& seen, const char* proxy = nullptr, bool asynchronous = false) {
        vorn::Ref<vorn_http_handle> made;
        EXPECT_OK(vorn_http_create(made.out(), proxy, 0, on_status, on_header, on_body, &seen, asynchronous));
        return made;
    }

    static vorn_result get(vorn_http_handle* handle, const char* url = "http://example.invalid/") {
        return vorn_http_request(handle, "GET", url, nullptr, nullptr, 0);
    }
};

// The lines of `seen` that begin with `prefix`.
std::vector<std::string> lines_of(const Seen& seen, const std::string& prefix);

}  // namespace scripted
