// The string map: a hash table whose values are texts, or NULL. Keys, order and lifetimes are as in hashtable.h.
#pragma once

#include <cstdint>

#include "runtime/containers/hashtable.h"

struct vorn_stringmap_record;

// Flags: those of the hash table, and borrowed_values.
vorn_result vorn_stringmap_create(vorn_stringmap_record** map, uint32_t flags);
vorn_result vorn_stringmap_copy(const vorn_stringmap_record* map, vorn_stringmap_record** copy);
vorn_result vorn_stringmap_destroy(vorn_stringmap_record* map);
inline void vorn_dispose(vorn_stringmap_record* map) { vorn_stringmap_destroy(map); }

vorn_result vorn_stringmap_insert(vorn_stringmap_record* map, const char* key, const char* value);
vorn_result vorn_stringmap_remove(vorn_stringmap_record* map, const char* key);

// Keys and values may be left NULL. A borrowed value that has lost its NUL is corrupt data.
vorn_result vorn_stringmap_lookup(const vorn_stringmap_record* map, const char* key, uint32_t index,
                                  const char** value);
vorn_result vorn_stringmap_get_by_index(const vorn_stringmap_record* map, uint32_t index, const char** key,
                                        const char** value);
vorn_result vorn_stringmap_next(const vorn_stringmap_record* map, vorn_hashtable_walk* walk, const char** key,
                                const char** value);

// An absent key counts 0.
vorn_result vorn_stringmap_value_count(const vorn_stringmap_record* map, const char* key, uint32_t* count);
vorn_result vorn_stringmap_count(const vorn_stringmap_record* map, uint32_t* count);

namespace vorn::container {

class BasicStringMap : public View<vorn_stringmap_record> {
public:
    using Entry = Pair<const char*, const char*>;
    using View::View;

    vorn_result create() { return make(vorn_stringmap_create); }

    // Takes on the other map's options too.
    vorn_result copy_from(const BasicStringMap& other) {
        vorn_stringmap_record* copy = nullptr;
        if (const vorn_result result = other.record() ? vorn_stringmap_copy(other.record(), &copy) : ok) return result;
        flags_ = other.flags_;
        reset(copy);
        return ok;
    }

    vorn_result insert(const char* key, const char* value) {
        const vorn_result result = create();
        return result != ok ? result : vorn_stringmap_insert(record(), key, value);
    }

    vorn_result remove(const char* key) { return record() ? vorn_stringmap_remove(record(), key) : absent; }

    uint32_t size() const { return counted(vorn_stringmap_count); }
    uint32_t count(const char* key) const { return counted(vorn_stringmap_value_count, key); }
    bool empty() const { return size() == 0; }

    // For a caller that passes the result on, or tells a NULL value from none.
    vorn_result lookup(const char* key, const char** value, uint32_t index = 0) const {
        return record() ? vorn_stringmap_lookup(record(), key, index, value) : absent;
    }

    // NULL when the key has no such value.
    const char* find(const char* key, uint32_t index = 0) const {
        const char* value = nullptr;
        lookup(key, &value, index);
        return value;
    }

    // Key and value are NULL past the end.
    Entry at(uint32_t index) const {
        Entry entry{};
        if (record()) vorn_stringmap_get_by_index(record(), index, &entry.key, &entry.value);
        return entry;
    }

    // `for (auto [key, value] : map)`
    auto begin() const {
        return walk<Entry>([map = record(), place = vorn_hashtable_walk{}](Entry& entry) mutable {
            return vorn_stringmap_next(map, &place, &entry.key, &entry.value) == ok;
        });
    }
    std::default_sentinel_t end() const { return {}; }

    // `for (const char* value : map.values(key))`
    auto values(const char* key) const {
        return walk<const char*>(
            [map = key ? record() : nullptr, place = vorn_hashtable_walk{key}](const char*& value) mutable {
                return vorn_stringmap_next(map, &place, nullptr, &value) == ok;
            });
    }
};

}  // namespace vorn::container

namespace vorn {

using StringMap = container::Scoped<container::BasicStringMap>;

}  // namespace vorn
