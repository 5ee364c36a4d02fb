// The pick that both models make among the elements of one display text: the nearest to the wanted level.
#pragma once

#include <cstdint>

namespace vorn::lists {

// Of the candidates, one of exactly `level`, else the one of the nearest level; of two as near, the shallower one.
// NULL when there are none.
template <class Element, class Candidates>
Element* nearest_level(Candidates&& candidates, uint32_t level) {
    Element* kept = nullptr;
    int64_t kept_distance = 255;
    for (Element* element : candidates) {
        const int64_t distance = int64_t{element->level} - int64_t{level};
        if (distance == 0) return element;
        const int64_t size = distance < 0 ? -distance : distance;
        const int64_t kept_size = kept_distance < 0 ? -kept_distance : kept_distance;
        if (size < kept_size || (size == kept_size && distance < kept_distance)) {
            kept = element;
            kept_distance = distance;
        }
    }
    return kept;
}

}  // namespace vorn::lists
