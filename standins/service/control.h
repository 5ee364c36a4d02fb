// Stand-ins served to other processes: each connection to the control port opens a Service of its own, which the
// connection drives (wire.h) and which stops when it closes.
#pragma once

#include <cstdint>
#include <string>

namespace mervo::standin {

// Listens on 127.0.0.1 at the port (any free one for 0) and answers the address it listens at, "" when it cannot.
std::string control_listen(uint16_t port);
// Serves connections until the process ends.
[[noreturn]] void control_serve();

}  // namespace mervo::standin
