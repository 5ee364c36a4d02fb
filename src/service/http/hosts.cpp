#include "service/http/hosts.h"

#include <atomic>
#include <string_view>

#include "runtime/containers/hashtable.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/atomic.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "service/http/transport.h"

VORN_SOURCE(http, "vorn_http");

namespace {

constexpr uint64_t resolve_buffer_size = 1024;
constexpr uint32_t seconds_per_minute = 60;
constexpr vorn::Source information{vorn::Package::validation, VORN_SOURCE_NAME("vorn_http")};

// The addresses lie behind the record, each with its NUL.
struct HostEntry {
    vorn::RefCount references;
    uint32_t count = 0;
    std::atomic<uint32_t> rotation{0};
    uint32_t expiry = 0;  // packed local time

    const char* address(uint32_t index) const {
        const char* text = vorn::tail(this);
        for (uint32_t i = 0; i < index; ++i) text += vorn_string_size(text);
        return text;
    }
};

void release(HostEntry* entry) {
    if (entry && entry->references.drop()) vorn::destroy(entry);
}

using EntryRef = vorn::Guarded<HostEntry, release>;

constinit vorn::Global<vorn::Table<EntryRef>> cache{vorn::container::no_parking};
constinit vorn::Global<vorn::StringMap> triage{vorn::container::locked};
constinit vorn_critsec* cache_lock = nullptr;  // also guards the transport table
constinit vorn_http_provider transport_table{};

uint32_t packed_now() {
    uint32_t now = 0;
    vorn_time_local_packed(&now);
    return now;
}

bool in_triage(const char* address) { return triage.find(address) != nullptr; }

EntryRef find_entry(const char* host) {
    const vorn::Lock held(cache_lock);
    HostEntry* entry = cache.find(host);
    if (entry) entry->references.add();
    return EntryRef(entry);
}

// The entry's next address that has not failed, while the entry lives.
const char* next_cached(HostEntry& entry) {
    for (uint32_t tries = 0; tries < entry.count && packed_now() < entry.expiry; ++tries) {
        uint32_t index = entry.rotation.load();
        while (!entry.rotation.compare_exchange_weak(index, index + 1 == entry.count ? 0 : index + 1)) continue;
        const char* address = entry.address(index + 1 == entry.count ? 0 : index + 1);
        if (!in_triage(address)) return address;
    }
    return nullptr;
}

// The distinct addresses of a list separated by ",", each with its NUL, and their count.
uint32_t split_addresses(std::string_view list, vorn::TextBuilder<resolve_buffer_size>& texts) {
    uint32_t count = 0;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view address = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        if (address.empty()) continue;

        bool seen = false;
        for (std::string_view known = texts.view(); !known.empty() && !seen;
             known.remove_prefix(known.find('\0') + 1)) {
            seen = known.substr(0, known.find('\0')) == address;
        }
        if (seen) continue;
        texts.append(address);
        texts.append('\0');
        ++count;
    }
    return count;
}

vorn_result cache_resolved(const char* host, std::string_view list, uint32_t lifetime_minutes,
                           char (&address)[vorn::http::address_size]) {
    vorn::TextBuilder<resolve_buffer_size> texts;
    const uint32_t count = split_addresses(list, texts);
    if (texts.result() != vorn::ok) return VORN_FAIL(out_of_memory);

    auto entry = vorn::create_with_tail<HostEntry>(texts.view().size());
    if (!entry) return VORN_FAIL(out_of_memory);
    entry->count = count;
    vorn_memory_copy(vorn::tail(entry.get()), texts.c_str(), texts.view().size());
    if (vorn_time_packed_add(packed_now(), uint64_t{lifetime_minutes} * seconds_per_minute, &entry->expiry) != 0) {
        entry->expiry = 0;
    }
    for (uint32_t i = 0; i < count; ++i) triage.remove(entry->address(i));

    vorn_string_copy(address, sizeof address, count != 0 ? entry->address(0) : host);
    const vorn::Lock held(cache_lock);
    return cache.insert(host, EntryRef(entry.take()));
}

}  // namespace

namespace vorn::http {

vorn_result hosts_start() {
    VORN_TRY(vorn_critsec_create(&cache_lock));
    transport_table = builtin_transport;
    return ok;
}

vorn_result hosts_stop() {
    cache.reset();
    triage.reset();
    vorn_critsec_delete(std::exchange(cache_lock, nullptr));
    return ok;
}

vorn_http_provider current_transport() {
    const Lock held(cache_lock);
    return transport_table;
}

void install_transport(const vorn_http_provider& transport) {
    const Lock held(cache_lock);
    transport_table = transport;
}

vorn_result resolve_host(const vorn_http_provider& transport, const char* host, uint32_t lifetime_minutes,
                         char (&address)[address_size]) {
    if (!transport.resolve) {
        vorn_string_copy(address, sizeof address, host);
        return ok;
    }
    if (const EntryRef entry = find_entry(host)) {
        if (const char* cached = next_cached(*entry)) {
            vorn_string_copy(address, sizeof address, cached);
            return ok;
        }
    }

    char resolved[resolve_buffer_size] = "";
    if (transport.resolve(host, resolved, sizeof resolved) != ok) {
        VORN_LOG(warning, "Hostname Resolve: %s -> Failed", host);
        vorn_string_copy(address, sizeof address, host);
        return ok;
    }
    VORN_LOG(debug, "Hostname Resolve: %s -> %s", host, resolved);
    information.log(__LINE__, log_level::info, "Hostname Resolve: %s -> %s", host, resolved);
    return cache_resolved(host, resolved, lifetime_minutes, address);
}

bool is_triage_code(vorn_result result) {
    switch (message_of(result)) {
        case Message::host_unreachable:
        case Message::connection_refused:
        case Message::disconnected:
        case Message::connection_reset: return true;
        default: return false;
    }
}

void triage_add(const char* address) {
    VORN_LOG(warning, "Adding '%s' to hostname triage list", address);
    triage.insert(address, "");
}

bool retry_allowed(const char* host) {
    const EntryRef entry = find_entry(host);
    return entry && entry->count > triage.size();
}

}  // namespace vorn::http
