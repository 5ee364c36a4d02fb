// The transport that the HTTP client has until an application installs its own: the library's TCP sockets.
#pragma once

#include "mervo/http.h"

namespace vorn::http {

// A head and a body that fit together in this many bytes go out in one send.
inline constexpr uint64_t joined_send_size = 1152;

extern const vorn_http_provider builtin_transport;

}  // namespace vorn::http
