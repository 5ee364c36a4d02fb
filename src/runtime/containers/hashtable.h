// The hash table: from texts that are not empty to blocks of bytes, which it copies or borrows.
//
// Its order is that in which the keys first came, with the values of a key together; a replaced value keeps its place.
// What it hands out is borrowed until the value leaves the table. But a locked table parks a value that was read and is
// then replaced, so that a reader on another thread can go on using it: it lives until the table is cleared.
#pragma once

#include <concepts>
#include <cstdint>

#include "runtime/containers/view.h"

struct vorn_hashtable_record;
struct vorn_hashtable_entry;

// Gets every value with data that leaves the table, copied or borrowed. It runs outside the lock.
using vorn_hashtable_delete = void (*)(void* data, uint64_t size);

// Flags: locked, case_sensitive, unique or multi_value, no_parking, borrowed_keys. The callback may be NULL. A borrowed
// key is the pointer that came with the key's first value, and it must outlive all later ones too.
vorn_result vorn_hashtable_create(vorn_hashtable_record** table, uint32_t flags, vorn_hashtable_delete on_delete);
vorn_result vorn_hashtable_destroy(vorn_hashtable_record* table);
inline void vorn_dispose(vorn_hashtable_record* table) { vorn_hashtable_destroy(table); }

vorn_result vorn_hashtable_clear(vorn_hashtable_record* table);

// Borrowed keys and values are shared, so both tables give those values to the delete callback.
vorn_result vorn_hashtable_copy(const vorn_hashtable_record* table, vorn_hashtable_record** copy);

// Data and size are both there or both absent. A copy is followed by a 0 byte.
vorn_result vorn_hashtable_insert(vorn_hashtable_record* table, const char* key, const void* data, uint64_t size,
                                  bool copy);
vorn_result vorn_hashtable_value_replace(vorn_hashtable_record* table, const char* key, uint32_t index,
                                         const void* data, uint64_t size, bool copy);

// ---- Reading. Out-parameters for keys, data and sizes may be NULL. ----

// `index` counts within the key. Nothing is in a NULL table.
vorn_result vorn_hashtable_lookup(const vorn_hashtable_record* table, const char* key, uint32_t index, void** data,
                                  uint64_t* size);

// For an absent key it answers 0 and leaves `count` as it is.
vorn_result vorn_hashtable_value_count(const vorn_hashtable_record* table, const char* key, uint32_t* count);
// Of values, not of keys.
vorn_result vorn_hashtable_count(const vorn_hashtable_record* table, uint32_t* count);

// Takes time by the distance from the index that was asked for last, in either direction and across changes.
vorn_result vorn_hashtable_get_by_index(const vorn_hashtable_record* table, uint32_t index, const char** key,
                                        void** data, uint64_t* size);

// A walk keeps its own place, so that walks on many threads do not slow each other. The table may change between two
// steps: the walk goes on at its next index.
struct vorn_hashtable_walk {
    const char* only_key = nullptr;  // NULL for all keys
    uint32_t index = 0;

    uint32_t base = 0;
    vorn_hashtable_entry* entry = nullptr;
    uint64_t changes = 0;
};

// Answers past_the_end after the last value, and for a NULL table.
vorn_result vorn_hashtable_next(const vorn_hashtable_record* table, vorn_hashtable_walk* walk, const char** key,
                                void** data, uint64_t* size);

// ---- Removing. A key goes with its last value. ----

vorn_result vorn_hashtable_remove(vorn_hashtable_record* table, const char* key);
vorn_result vorn_hashtable_remove_by_index(vorn_hashtable_record* table, uint32_t index);

// A borrowed value is handed back. A copied one goes to the delete callback, and NULL and 0 are handed back.
vorn_result vorn_hashtable_value_remove(vorn_hashtable_record* table, const char* key, uint32_t index, void** data,
                                        uint64_t* size);

namespace vorn::container {

template <class T>
class BasicTable : public View<vorn_hashtable_record> {
    using Pointer = typename Items<T>::Pointer;
    using Given = typename Items<T>::Given;
    using Taken = typename Items<T>::Taken;

public:
    using Entry = Pair<const char*, Pointer>;
    using View::View;

    vorn_result create() { return make(vorn_hashtable_create, release); }

    vorn_result insert(const char* key, Given item) {
        if (const vorn_result result = create()) return result;
        return Items<T>::give(
            item, [&](void* data) { return vorn_hashtable_insert(record(), key, data, size_for(data), false); });
    }

    // For plain values: the table keeps a copy, and look-ups point to that.
    vorn_result insert_copy(const char* key, const std::same_as<std::remove_const_t<T>> auto& value) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= block_alignment);
        if (const vorn_result result = create()) return result;
        return vorn_hashtable_insert(record(), key, &value, sizeof value, true);
    }

    vorn_result replace(const char* key, uint32_t index, Given item) {
        if (!record()) return absent;
        return Items<T>::give(item, [&](void* data) {
            return vorn_hashtable_value_replace(record(), key, index, data, size_for(data), false);
        });
    }

    uint32_t size() const { return counted(vorn_hashtable_count); }
    uint32_t count(const char* key) const { return counted(vorn_hashtable_value_count, key); }
    bool empty() const { return size() == 0; }

    // NULL when the key has no such value.
    Pointer find(const char* key, uint32_t index = 0) const {
        void* data = nullptr;
        vorn_hashtable_lookup(record(), key, index, &data, nullptr);
        return static_cast<Pointer>(data);
    }

    // Key and value are NULL past the end.
    Entry at(uint32_t index) const {
        const char* key = nullptr;
        void* data = nullptr;
        if (record()) vorn_hashtable_get_by_index(record(), index, &key, &data, nullptr);
        return {key, static_cast<Pointer>(data)};
    }

    // `for (auto [key, value] : table)`
    auto begin() const {
        return walk<Entry>([table = record(), place = vorn_hashtable_walk{}](Entry& entry) mutable {
            return next(table, place, &entry.key, entry.value);
        });
    }
    std::default_sentinel_t end() const { return {}; }

    // `for (T* value : table.values(key))`
    auto values(const char* key) const {
        return walk<Pointer>([table = key ? record() : nullptr, place = vorn_hashtable_walk{key}](
                                 Pointer& value) mutable { return next(table, place, nullptr, value); });
    }

    Taken take(const char* key, uint32_t index = 0) {
        void* data = nullptr;
        if (record()) vorn_hashtable_value_remove(record(), key, index, &data, nullptr);
        return Taken(static_cast<Pointer>(data));
    }

    vorn_result remove(const char* key) { return record() ? vorn_hashtable_remove(record(), key) : absent; }
    vorn_result remove_at(uint32_t index) {
        return record() ? vorn_hashtable_remove_by_index(record(), index) : past_the_end;
    }

    void clear() {
        if (record()) vorn_hashtable_clear(record());
    }

private:
    static void release(void* data, uint64_t /* size */) { Items<T>::release(data); }

    // Nobody reads the size of a pointer's value, and T may be incomplete.
    static uint64_t size_for(const void* data) { return data ? 1 : 0; }

    static bool next(const vorn_hashtable_record* table, vorn_hashtable_walk& place, const char** key, Pointer& value) {
        void* data = nullptr;
        const vorn_result result = vorn_hashtable_next(table, &place, key, &data, nullptr);
        value = static_cast<Pointer>(data);
        return result == ok;
    }
};

}  // namespace vorn::container

namespace vorn {

template <class T>
using Table = container::Scoped<container::BasicTable<T>>;

}  // namespace vorn
