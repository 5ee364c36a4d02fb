// The process-wide cache of resolved host names, and the triage list of addresses that failed lately.
#pragma once

#include <cstdint>

#include "mervo/http.h"
#include "runtime/core/result.h"

namespace vorn::http {

inline constexpr uint64_t address_size = 300;

vorn_result hosts_start();
vorn_result hosts_stop();

// The process-wide transport table, which handles copy when they are made.
vorn_http_provider current_transport();
void install_transport(const vorn_http_provider& transport);

// The host's next address that is not in the triage list: cached ones in turn while they live, else those that the
// transport's resolve finds, which leave the list. Without resolve, or when it fails, the host name itself.
vorn_result resolve_host(const vorn_http_provider& transport, const char* host, uint32_t lifetime_minutes,
                         char (&address)[address_size]);

// Unreachable, refused, disconnected and reset: failures after which another address may do better.
bool is_triage_code(vorn_result result);

void triage_add(const char* address);

// Whether the cached entry of the host has more addresses than the triage list holds, for all hosts together.
bool retry_allowed(const char* host);

}  // namespace vorn::http
