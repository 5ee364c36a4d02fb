// The map from 64-bit keys to pointers. It allocates nothing for a single key.
#pragma once

#include <cstdint>

#include "runtime/containers/view.h"

struct vorn_hashmap_record;

// Gets a replaced value that is not NULL, inside the lock, and every value that is removed or destroyed, outside it.
using vorn_hashmap_delete = void (*)(uint64_t key, void* value);

// Flags: locked, unique. The callback may be NULL.
vorn_result vorn_hashmap_create(vorn_hashmap_record** map, uint32_t flags, vorn_hashmap_delete on_delete);
// Takes no lock.
vorn_result vorn_hashmap_destroy(vorn_hashmap_record* map);
inline void vorn_dispose(vorn_hashmap_record* map) { vorn_hashmap_destroy(map); }

vorn_result vorn_hashmap_put(vorn_hashmap_record* map, uint64_t key, void* value);
// `value` may be NULL.
vorn_result vorn_hashmap_get(const vorn_hashmap_record* map, uint64_t key, void** value);
// Hands the value back or, when `value` is NULL, gives it to the delete callback.
vorn_result vorn_hashmap_remove(vorn_hashmap_record* map, uint64_t key, void** value);

// Walks the keys in no useful order, except that key 0 comes first. The cursor starts at 0, and is 0 again when the
// answer is absent. A change between two steps is safe, but the walk may then miss or repeat keys. `key` and `value`
// may be NULL.
vorn_result vorn_hashmap_next(const vorn_hashmap_record* map, uint64_t* cursor, uint64_t* key, void** value);

namespace vorn::container {

template <class T>
class BasicMap64 : public View<vorn_hashmap_record> {
    using Pointer = typename Items<T>::Pointer;
    using Taken = typename Items<T>::Taken;

public:
    using Entry = Pair<uint64_t, Pointer>;
    using View::View;

    vorn_result create() { return make(vorn_hashmap_create, release); }

    vorn_result insert(uint64_t key, typename Items<T>::Given item) {
        if (const vorn_result result = create()) return result;
        return Items<T>::give(item, [&](void* value) { return vorn_hashmap_put(record(), key, value); });
    }

    // NULL when the key is absent.
    Pointer find(uint64_t key) const {
        void* value = nullptr;
        if (record()) vorn_hashmap_get(record(), key, &value);
        return static_cast<Pointer>(value);
    }

    Taken take(uint64_t key) {
        void* value = nullptr;
        if (record()) vorn_hashmap_remove(record(), key, &value);
        return Taken(static_cast<Pointer>(value));
    }

    vorn_result remove(uint64_t key) { return record() ? vorn_hashmap_remove(record(), key, nullptr) : absent; }

    // `for (auto [key, value] : map)`. After a change it may miss or repeat keys.
    auto begin() const {
        return walk<Entry>([map = record(), cursor = uint64_t{0}](Entry& entry) mutable {
            void* value = nullptr;
            const bool found = map && vorn_hashmap_next(map, &cursor, &entry.key, &value) == ok;
            entry.value = static_cast<Pointer>(value);
            return found;
        });
    }
    std::default_sentinel_t end() const { return {}; }

private:
    static void release(uint64_t /* key */, void* value) { Items<T>::release(value); }
};

}  // namespace vorn::container

namespace vorn {

template <class T>
using Map64 = container::Scoped<container::BasicMap64<T>>;

// The key of a record that is filed under its address.
inline uint64_t address_key(const void* address) { return reinterpret_cast<uintptr_t>(address); }

}  // namespace vorn
