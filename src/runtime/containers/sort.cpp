#include "runtime/containers/sort.h"

#include <algorithm>
#include <bit>
#include <cstring>

VORN_SILENT_SOURCE(utility);

namespace {

constexpr uint64_t longest_for_insertion = 8;

// An introsort over [first, end). It only ever swaps, so it needs no room for an element, and every loop tests its
// bounds instead of trusting the comparison to stop it.
struct Sorter {
    char* array;
    uint64_t size;
    vorn_qsort_compare compare;
    void* context;

    bool less(uint64_t a, uint64_t b) const { return compare(array + a * size, array + b * size, context) < 0; }

    void swap(uint64_t a, uint64_t b) const {
        char *left = array + a * size, *right = array + b * size;
        uint64_t rest = size;
        for (uint64_t word; rest >= sizeof word; rest -= sizeof word, left += sizeof word, right += sizeof word) {
            std::memcpy(&word, left, sizeof word);
            std::memmove(left, right, sizeof word);
            std::memcpy(right, &word, sizeof word);
        }
        std::swap_ranges(left, left + rest, right);
    }

    void insertion_sort(uint64_t first, uint64_t end) const {
        for (uint64_t next = first + 1; next < end; ++next) {
            for (uint64_t at = next; at > first && less(at, at - 1); --at) swap(at, at - 1);
        }
    }

    void sift_down(uint64_t first, uint64_t parent, uint64_t count) const {
        for (uint64_t child; (child = 2 * parent + 1) < count; parent = child) {
            if (child + 1 < count && less(first + child, first + child + 1)) ++child;
            if (!less(first + parent, first + child)) return;
            swap(first + parent, first + child);
        }
    }

    void heap_sort(uint64_t first, uint64_t end) const {
        uint64_t count = end - first;
        for (uint64_t parent = count / 2; parent-- > 0;) sift_down(first, parent, count);
        while (--count > 0) {
            swap(first, first + count);
            sift_down(first, 0, count);
        }
    }

    uint64_t median(uint64_t a, uint64_t b, uint64_t c) const {
        if (less(b, a)) std::swap(a, b);
        if (!less(c, b)) return b;
        return less(c, a) ? a : c;
    }

    // Answers where the pivot ends. Both scans stop at elements equal to it, which splits a run of them evenly.
    uint64_t partition(uint64_t first, uint64_t end) const {
        swap(first, median(first + 1, first + (end - first) / 2, end - 1));
        uint64_t left = first + 1, right = end - 1;
        for (;; swap(left++, right--)) {
            while (left <= right && less(left, first)) ++left;
            while (left <= right && less(first, right)) --right;
            if (left >= right) break;
        }
        swap(first, right);
        return right;
    }

    void sort(uint64_t first, uint64_t end, uint64_t splits_left) const {
        while (end - first > longest_for_insertion) {
            if (splits_left-- == 0) return heap_sort(first, end);
            const uint64_t pivot = partition(first, end);
            sort(pivot + 1, end, splits_left);
            end = pivot;
        }
        insertion_sort(first, end);
    }
};

}  // namespace

vorn_result vorn_qsort(void* array, uint64_t count, uint64_t element_size, vorn_qsort_compare compare, void* context) {
    if (!array || !compare) return VORN_FAIL(invalid_argument);

    const Sorter sorter{static_cast<char*>(array), element_size, compare, context};
    sorter.sort(0, count, 2 * static_cast<uint64_t>(std::bit_width(count)));
    return vorn::ok;
}
