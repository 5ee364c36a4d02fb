// What both renderings walk: the items of a store, and the pairs of a set.
#pragma once

#include <cstdint>

#include "lists/correlates/correlates.h"

namespace vorn::lists::correlates {

// Calls `visit(item)` for each item: at each position when the store counts its items, else for every value from its
// lowest to its highest. An item equal to the one before is passed over. The first failure ends the walk.
vorn_result for_each_item(const vorn_lists_correlates_intf& table, vorn_lists_correlates_store* store, auto visit) {
    uint32_t count = 0;
    const vorn_result counted = table.store_item_count_get(store, &count);
    if (counted == status(Package::lists, Message::unsupported)) {
        uint32_t lowest = 0, highest = 0;
        if (const vorn_result result = table.store_range_get(store, &lowest, &highest)) return result;
        // Counted in 64 bits, so that a highest item of 2^32 - 1 ends the walk.
        for (uint64_t item = lowest; item <= highest; ++item) {
            if (const vorn_result result = visit(static_cast<uint32_t>(item))) return result;
        }
        return ok;
    }
    if (counted != ok) return counted;
    uint64_t before = UINT64_MAX;
    for (uint32_t position = 0; position < count; ++position) {
        uint32_t item = 0;
        if (const vorn_result result = table.store_item_get(store, position, &item)) return result;
        if (item == before) continue;
        before = item;
        if (const vorn_result result = visit(item)) return result;
    }
    return ok;
}

// The set of an item, which goes back to its store at the end of the scope.
class HeldSet {
public:
    HeldSet(const vorn_lists_correlates_intf& table, vorn_lists_correlates_store* store)
        : table_(table), store_(store) {}
    ~HeldSet() {
        if (set_) table_.store_set_release(store_, set_);
    }
    HeldSet(const HeldSet&) = delete;
    HeldSet& operator=(const HeldSet&) = delete;

    vorn_result get(void* source_data, uint32_t item) { return table_.store_set_get(store_, source_data, item, &set_); }

    // Whether the set has pairs to walk: a set of an item without record has none, and is left out.
    vorn_result count(uint32_t* pairs) const { return table_.store_set_count_get(store_, set_, pairs); }

    // Calls `visit(pair)` for each whole pair, in the set's order; pairs that lack a field are passed over.
    vorn_result for_each_pair(uint32_t pairs, auto visit) const {
        for (uint32_t position = 0; position < pairs; ++position) {
            Pair pair{};
            const vorn_result result = table_.store_set_entry_get(store_, set_, position, &pair.id, &pair.weight);
            if (vorn_not_found(result)) continue;
            if (result != ok) return result;
            if (const vorn_result visited = visit(pair)) return visited;
        }
        return ok;
    }

private:
    const vorn_lists_correlates_intf& table_;
    vorn_lists_correlates_store* store_;
    vorn_lists_correlate_set* set_ = nullptr;
};

// Whether a rendering writes a pair: never one of weight 0, nor one below a minimum that is not 0.
constexpr bool weighty(const Pair& pair, uint32_t minimum_weight) {
    return pair.weight != 0 && pair.weight >= minimum_weight;
}

}  // namespace vorn::lists::correlates
