// A table of rows found by their text key through an order sorted when the library is built.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn::lookup {

template <class Row, size_t count>
struct SortedIndex {
    const Row* rows;
    std::array<uint16_t, count> order;  // row numbers by ascending key
    bool unique;                        // no key occurs twice

    // The row of exactly that key, or NULL.
    const Row* find(std::string_view key) const {
        const auto at = std::lower_bound(order.begin(), order.end(), key, [this](uint16_t row, std::string_view k) {
            return std::string_view(rows[row].key) < k;
        });
        return at != order.end() && rows[*at].key == key ? &rows[*at] : nullptr;
    }
};

template <class Row, size_t count>
constexpr SortedIndex<Row, count> sorted_index(const Row (&rows)[count]) {
    static_assert(count <= UINT16_MAX);
    SortedIndex<Row, count> index{rows, {}, true};
    for (size_t i = 0; i < count; ++i) index.order[i] = static_cast<uint16_t>(i);
    const auto key = [&](uint16_t row) { return std::string_view(rows[row].key); };
    std::sort(index.order.begin(), index.order.end(), [&](uint16_t a, uint16_t b) { return key(a) < key(b); });
    for (size_t i = 1; i < count; ++i) index.unique = index.unique && key(index.order[i - 1]) != key(index.order[i]);
    return index;
}

}  // namespace vorn::lookup
