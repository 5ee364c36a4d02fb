// Rows that compare a hostile shape of document (those of support/growth.h) at one size with ten times it.
#pragma once

#include <string>

#include "comparison.h"
#include "support/growth.h"

namespace bench {

// A row that runs `body` over the shape at 100,000 against the same at 10,000, at most 15 times as long.
inline bool compare_tenfold(const char* title, void (*body)(benchmark::State&, const std::string&),
                            std::string (*shape)(int)) {
    return compare({
        .title = title,
        .library = [body, shape](benchmark::State& state) { body(state, shape(100000)); },
        .reference_title = "10,000",
        .reference = [body, shape](benchmark::State& state) { body(state, shape(10000)); },
        .at_most = 15,
    });
}

}  // namespace bench
