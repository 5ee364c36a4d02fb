#include "scripted.h"

#include <cstring>
#include <mutex>

#include "runtime/text/string.h"

namespace scripted {

namespace {

constexpr vorn_result refused = 0x90040088;
constexpr vorn_result timed_out = 0x10040084;
constexpr vorn_result resolve_failed = 0x90040081;

int connection_token;

// The callbacks of an asynchronous handle run on two threads.
std::mutex seen_lock;

}  // namespace

vorn_result connect(void** connection, const char* address, uint16_t port, uint8_t via_proxy, uint32_t timeout_ms,
                    const char* network_interface) {
    script.calls.push_back("connect " + std::string(address) + ":" + std::to_string(port) +
                           " proxy=" + std::to_string(via_proxy) + " timeout=" + std::to_string(timeout_ms) +
                           (network_interface ? " interface=" + std::string(network_interface) : ""));
    if (script.refused.contains(address)) return refused;
    if (script.silent.contains(address)) return timed_out;
    *connection = &connection_token;
    return 0;
}

void disconnect(void* /* connection */) { script.calls.emplace_back("disconnect"); }

vorn_result send_head(void* /* connection */, const char* method, const char* head, const char* target,
                      uint64_t length) {
    script.calls.push_back(std::string(method) + " " + target + " " + std::to_string(length) + "\n" + head);
    return 0;
}

vorn_result send_body(void* /* connection */, const void* data, uint64_t length) {
    script.calls.push_back("body " + std::string(static_cast<const char*>(data), length));
    return 0;
}

vorn_result receive(void* /* connection */, void* buffer, uint64_t size, uint64_t* received) {
    if (script.chunks.empty()) return timed_out;
    std::string& chunk = script.chunks.front();
    *received = std::min<uint64_t>(size, chunk.size());
    std::memcpy(buffer, chunk.data(), *received);
    chunk.erase(0, *received);
    if (chunk.empty()) script.chunks.pop_front();
    return 0;
}

vorn_result resolve(const char* /* host */, char* buffer, uint64_t size) {
    ++script.resolves;
    if (script.addresses.empty()) return resolve_failed;
    vorn_string_copy(buffer, size, script.addresses.c_str());
    return 0;
}

void on_status(void* context, uint32_t event, uint64_t bytes, uint8_t* abort) {
    const std::lock_guard held(seen_lock);
    auto& seen = *static_cast<Seen*>(context);
    seen.lines.push_back("status " + std::to_string(event) + " " + std::to_string(bytes));
    if (event == seen.abort_at_event) {
        *abort = 1;
        seen.abort_at_event = 0;
    }
}

void on_header(void* context, const char* name, const char* value, uint8_t* abort) {
    const std::lock_guard held(seen_lock);
    auto& seen = *static_cast<Seen*>(context);
    seen.lines.push_back("header " + std::string(name) + "=" + value);
    if (seen.abort_at_header == name) {
        *abort = 1;
        seen.abort_at_header.clear();
    }
}

void on_body(void* context, const void* data, uint64_t size, uint64_t offset, uint64_t total, uint8_t* /* abort */) {
    const std::lock_guard held(seen_lock);
    auto& seen = *static_cast<Seen*>(context);
    seen.lines.push_back("body " + std::to_string(offset) + "+" + std::to_string(size) + "/" + std::to_string(total) +
                         " " + std::string(static_cast<const char*>(data), size));
}

std::vector<std::string> lines_of(const Seen& seen, const std::string& prefix) {
    const std::lock_guard held(seen_lock);
    std::vector<std::string> lines;
    for (const std::string& line : seen.lines) {
        if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

}  // namespace scripted
