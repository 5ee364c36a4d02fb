// Whether the query protocol's package is running, for the operations that answer 0x90160007 without it.
#pragma once

namespace vorn::yelt {

bool running();

}  // namespace vorn::yelt
