// What constant tables share: groups of rows written once and joined where several tables list them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace vorn {

// The rows of several groups, one after another.
template <class Row, size_t... sizes>
constexpr auto join(const Row (&... groups)[sizes]) {
    std::array<Row, (sizes + ... + 0)> joined{};
    auto at = joined.begin();
    ((at = std::copy(std::begin(groups), std::end(groups), at)), ...);
    return joined;
}

}  // namespace vorn
