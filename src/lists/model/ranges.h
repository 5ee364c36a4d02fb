// The search among leaves with ranges that both models make, and the index of runs in which the partial model keeps
// the leaves of the groups it has loaded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "runtime/containers/vector2.h"

namespace vorn::lists {

// Of the ranges that hold the value, the one with the highest low bound; of equal low bounds, the one that a walk down
// from the top meets first. `ranges` rise by low bound, and `reach[at]` is the highest high bound up to `at`. NULL when
// none holds the value.
template <class Element>
Element* containing(std::span<Element* const> ranges, const uint32_t* reach, uint32_t value) {
    const auto above =
        std::upper_bound(ranges.begin(), ranges.end(), value, [](uint32_t v, const Element* e) { return v < e->low; });
    for (auto at = static_cast<size_t>(above - ranges.begin()); at-- > 0;) {
        if (reach[at] < value) break;
        if (ranges[at]->high >= value) return ranges[at];
    }
    return nullptr;
}

// Leaves that arrive a group at a time, kept in runs of 1, 2, 4, ... elements, each in the order that `containing`
// searches by halving. A new leaf merges with the runs that it fills up, so that each leaf is moved a logarithmic
// number of times and a search halves a logarithmic number of runs. Of two leaves with one low bound, the one with the
// smaller id wins, in each run and between runs, as in the full model.
template <class Element>
class RangeRuns {
public:
    vorn_result add(Element* leaf) {
        uint32_t filled = 0;
        while (filled < most_runs && !runs_[filled].leaves.empty()) ++filled;
        if (filled == most_runs) return failure(Package::datatypes, Message::out_of_memory);
        // Merged into a run of its own first, so that a failure leaves every run as it was.
        Run merged;
        if (const vorn_result result = merged.leaves.add(leaf)) return result;
        if (const vorn_result result = merged.reach.add(leaf->high)) return result;
        for (uint32_t at = 0; at < filled; ++at) {
            Run wider;
            if (const vorn_result result = merge(runs_[at], merged, wider)) return result;
            merged = std::move(wider);
        }
        for (uint32_t at = 0; at < filled; ++at) runs_[at] = Run{};
        runs_[filled] = std::move(merged);
        return ok;
    }

    Element* containing(uint32_t value) const {
        Element* best = nullptr;
        for (const Run& run : runs_) {
            if (run.leaves.empty()) continue;
            Element* found = vorn::lists::containing<Element>(run.leaves.span(), run.reach.begin(), value);
            if (found && (!best || before(found, best))) best = found;
        }
        return best;
    }

private:
    static constexpr uint32_t most_runs = 32;

    struct Run {
        Array<Element*> leaves;  // by low bound; of equal ones, the smaller id last
        Array<uint32_t> reach;
    };

    // Whether a search takes `a` over `b`.
    static bool before(const Element* a, const Element* b) {
        return a->low != b->low ? a->low > b->low : a->id < b->id;
    }

    static vorn_result merge(const Run& a, const Run& b, Run& out) {
        const auto left = a.leaves.span(), right = b.leaves.span();
        if (const vorn_result result = out.leaves.reserve(static_cast<uint32_t>(left.size() + right.size())))
            return result;
        if (const vorn_result result = out.reach.reserve(static_cast<uint32_t>(left.size() + right.size())))
            return result;
        size_t l = 0, r = 0;
        uint32_t reach = 0;
        while (l < left.size() || r < right.size()) {
            // The one that the search takes goes higher up.
            const bool take_left = r == right.size() || (l < left.size() && !before(left[l], right[r]));
            Element* next = take_left ? left[l++] : right[r++];
            reach = std::max(reach, next->high);
            if (const vorn_result result = out.leaves.add(next)) return result;
            if (const vorn_result result = out.reach.add(reach)) return result;
        }
        return ok;
    }

    Run runs_[most_runs];
};

}  // namespace vorn::lists
