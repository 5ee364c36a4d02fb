// The input as what a server answers to two requests on one connection, handed over in pieces whose sizes the first
// byte sets. Whatever comes, each request ends with a result, and the body never passes its Content-Length.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "service/http/http.h"
#include "support/target.h"

namespace {

std::string_view unread;
size_t piece = 1;

vorn_result connect(void** connection, const char*, uint16_t, uint8_t, uint32_t, const char*) {
    *connection = &unread;
    return 0;
}
void disconnect(void*) {}
vorn_result send_head(void*, const char*, const char*, const char*, uint64_t) { return 0; }
vorn_result send_body(void*, const void*, uint64_t) { return 0; }

vorn_result receive(void*, void* buffer, uint64_t size, uint64_t* received) {
    // A time-out, not a disconnect, which would put the address in the process-wide triage list.
    if (unread.empty()) return 0x10040084;
    *received = std::min<uint64_t>({size, piece, unread.size()});
    std::memcpy(buffer, unread.data(), *received);
    unread.remove_prefix(*received);
    return 0;
}

constexpr vorn_http_provider transport{connect, disconnect, send_head, send_body, receive, nullptr};

struct Seen {
    uint64_t total = 0;
    uint64_t delivered = 0;
};

void on_body(void* context, const void*, uint64_t size, uint64_t offset, uint64_t total, uint8_t*) {
    auto& seen = *static_cast<Seen*>(context);
    FUZZ_CHECK(offset == seen.delivered || offset == 0);
    seen.delivered = offset + size;
    seen.total = total;
    FUZZ_CHECK(seen.delivered <= total);
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::http) {
    if (input.empty()) return;
    piece = static_cast<uint8_t>(input[0]) % 64 + 1;
    unread = input.substr(1);

    FUZZ_CHECK(vorn_http_set_provider(&transport) == 0);
    vorn_http_handle* handle = nullptr;
    Seen seen;
    FUZZ_CHECK(vorn_http_create(&handle, nullptr, 0, nullptr, nullptr, on_body, &seen, false) == 0);
    for (int request = 0; request < 2; ++request) {
        const vorn_result result = vorn_http_request(handle, "GET", "http://fuzz.invalid/", nullptr, nullptr, 0);
        FUZZ_CHECK(result == 0 || vorn_failed(result) || result == 0x101401A0);
    }
    FUZZ_CHECK(vorn_http_delete(handle) == 0);
    FUZZ_CHECK(vorn_http_set_provider(nullptr) == 0);
}
