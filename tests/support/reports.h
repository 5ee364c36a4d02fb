// Listens to what the library reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mervo/runtime.h"

namespace support {

// For its lifetime it sits in the log callback slot, with every level of every package switched on.
class Reports {
public:
    Reports();
    ~Reports();

    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    // What came since the last call: a failure as "vorn_vector.cpp: 0x900D0001", a message as "vorn_vector.cpp: text".
    std::vector<std::string> take();

private:
    vorn_log_callback previous_callback_;
    std::vector<uint32_t> previous_levels_;
};

}  // namespace support
