// The inside of the hash table: its entries, their buckets and their order. Locks and results are in hashtable.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "runtime/containers/elements.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/chain.h"

struct vorn_hashtable_value {
    enum class Storage : uint8_t { borrowed, in_entry, own_block };

    void* data = nullptr;
    uint64_t size = 0;
    Storage storage = Storage::borrowed;
    bool accessed = false;  // readers set it atomically
};

// One key. Behind it lie the copy of its first value and the copy of the key, where those are made.
struct vorn_hashtable_entry {
    vorn_hashtable_entry* next_in_bucket = nullptr;
    const char* key = nullptr;
    uint32_t hash = 0;
    // The number of values before this entry. It holds only for the entry that the table's cursor is on.
    std::atomic<uint32_t> base{0};
    vorn_hashtable_value first_value;
    vorn::container::Elements list{sizeof first_value, &first_value, 1, false};
    vorn::Link<vorn_hashtable_entry> link;
    uint64_t serial = 0;  // rises along the order

    std::span<vorn_hashtable_value> values() const { return list.as<vorn_hashtable_value>(); }
};

struct vorn_hashtable_record {
    using Entry = vorn_hashtable_entry;
    using Entries = vorn::Chain<Entry, &Entry::link>;

    struct Place {
        Entry* entry;
        uint32_t base;
    };

    static constexpr uint32_t type_value = 0x12ABCDEF;

    uint32_t type = 0;
    uint32_t flags = 0;
    vorn::Ref<vorn_rwlock> lock;
    vorn_hashtable_delete on_delete = nullptr;

    vorn::Block<Entry*> buckets;
    uint32_t bucket_count = 0;
    uint32_t key_count = 0;
    uint32_t value_count = 0;
    Entries entries;
    uint64_t changes = 1;  // a walk's place holds while this stays the same
    mutable std::atomic<Entry*> cursor{nullptr};
    vorn::container::Elements parked{sizeof(vorn_hashtable_value)};

    uint32_t hash_of(std::string_view key) const;
    Entry* find(const char* key, uint32_t hash) const;
    Entry* find(const char* key) const { return find(key, hash_of(key)); }

    // The entry of an index below the count: from a known place, and from the cursor, which readers may move at once.
    Place seek(uint32_t index, Place from) const;
    Place seek(uint32_t index) const;

    // False when memory runs out.
    [[nodiscard]] bool make_room_for_key();
    void link(Entry& entry);
    void unlink(Entry& entry);
    Entries unlink_all();

    // To be called when an entry has gained or lost values.
    void recount(const Entry& entry, int64_t difference);

private:
    Entry*& bucket_of(uint32_t hash) const { return buckets.get()[hash & (bucket_count - 1)]; }
    void file(Entry& entry) { entry.next_in_bucket = std::exchange(bucket_of(entry.hash), &entry); }
    void move_cursor(Place to) const;
};
