// The storage store: correlates kept in the local store as a header and one record per item. Opening reads the
// header; each set reads its item's record through the source that the correlates were loaded with.
#pragma once

#include <atomic>
#include <cstdint>

#include "lists/correlates/correlates.h"
#include "lists/correlates/records.h"
#include "runtime/containers/vector2.h"

// The instance, registered under the service list name.
struct vorn_correlates_storage_store : vorn_lists_registered {
    static constexpr uint32_t type_value = vorn::lists::magic::correlates_record_store;

    vorn_correlates_storage_store() : vorn_lists_registered(type_value) {}

    uint32_t id = 0;
    vorn::Block<char> tag;
    const sdkmgr_lists_source* source = nullptr;
    // Item records are read with the source data that the correlates were loaded with, never with a later caller's.
    void* source_data = nullptr;
    uint32_t lowest = 0;
    uint32_t highest = 0;
    // The stored items from lowest to highest, when the source lists them: read at the first walk and kept, since the
    // records of an instance's revision do not change. NULL until then.
    std::atomic<vorn::Array<uint32_t>*> items{nullptr};

    ~vorn_correlates_storage_store() { vorn::destroy(items.load()); }
};

// A set of this store: the item's record, and its whole pairs sorted by id. Without record, the item has none stored.
struct vorn_correlates_storage_set : vorn_lists_correlate_set {
    vorn_correlates_storage_set()
        : vorn_lists_correlate_set{.store_magic = vorn::lists::correlates::magic::record_set} {}

    vorn::pb::Unpacked<correlates_local_storage_set> record;
    vorn::Array<vorn::lists::correlates::Pair, &vorn::lists::correlates::Pair::id> index;
};
