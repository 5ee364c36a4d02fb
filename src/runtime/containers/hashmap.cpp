/*
 * Keeps pointers under 64-bit keys in a block of slots, with key 0 held apart in the record. The
 * public functions check the record first; put and take then change the map under the Changing
 * guard, while get and next hold a read lock. Single keys are reached through find, and next and
 * destroy share the walk in advance. The count covers key 0 as well as the slots.
 */
#include "runtime/containers/hashmap.h"

#include "runtime/containers/hash.h"
#include "runtime/containers/slots.h"

VORN_SOURCE(datatypes, "vorn_hashmap");

namespace {

using namespace vorn::container;

// The hash must agree with the one that find computes from a bare key.
struct Slot {
    uint64_t key = 0;
    void* value = nullptr;

    bool empty() const { return key == 0; }
    uint64_t hash() const { return hash_word(key); }
};

}  // namespace

struct vorn_hashmap_record {
    static constexpr uint32_t type_value = 0x6ABCDEF6;

    uint32_t type = 0;
    uint32_t flags = 0;
    vorn::Ref<vorn_rwlock> lock;
    vorn_hashmap_delete on_delete = nullptr;

    Slots<Slot> slots;
    uint64_t count = 0;

    // Key 0 marks an empty slot, so it cannot live among them.
    bool has_zero_key = false;
    // Mutable because find takes a const map, yet answers with a Slot that put writes to. Its
    // value counts only while has_zero_key is set, as take leaves the old one in it.
    mutable Slot zero_slot;
};

namespace {

using Map = vorn_hashmap_record;

vorn_result check(const Map* map) { return VORN_REPORT(check_record(map)); }

Slot* find(const Map& map, uint64_t key) {
    if (key == 0) return map.has_zero_key ? &map.zero_slot : nullptr;
    return map.slots.find(hash_word(key), [key](const Slot& slot) { return slot.key == key; });
}

vorn_result put(Map& map, uint64_t key, void* value) {
    const Changing changing(map.lock.get());
    if (Slot* slot = find(map, key)) {
        if (map.flags & unique) return key_taken;
        void* old = std::exchange(slot->value, value);
        if (old && map.on_delete) map.on_delete(key, old);
        return vorn::ok;
    }

    if (key == 0) {
        map.has_zero_key = true;
        map.zero_slot.value = value;
    } else {
        // The count includes key 0, so this may ask for one place more than the slots need, never
        // for fewer.
        if (!map.slots.make_room(map.count + 1)) return no_memory;
        map.slots.add({key, value});
    }
    ++map.count;
    return vorn::ok;
}

vorn_result take(Map& map, uint64_t key, void*& value) {
    const Changing changing(map.lock.get());
    Slot* slot = find(map, key);
    if (!slot) return absent;

    // Read before the removal, after which the slot may no longer hold this key.
    value = slot->value;
    if (key == 0) {
        map.has_zero_key = false;
    } else {
        map.slots.remove(*slot);
    }
    --map.count;
    return vorn::ok;
}

// The cursor counts the places passed: that of key 0, then the slots.
const Slot* advance(const Map& map, uint64_t& cursor) {
    // Cursor n leads to slot n - 1. Without key 0 and with slots 0 and 1 empty, the first call
    // goes from 0 to 1, skips two places, answers slot 2 and leaves the cursor at 4.
    if (cursor == 0) {
        cursor = 1;
        if (map.has_zero_key) return &map.zero_slot;
    }
    // Testing against the present size also ends a walk whose cursor was saved before the slots
    // became fewer.
    while (cursor <= map.slots.all().size()) {
        const Slot& slot = map.slots.all()[cursor++ - 1];
        if (!slot.empty()) return &slot;
    }
    cursor = 0;
    return nullptr;
}

}  // namespace

vorn_result vorn_hashmap_create(Map** map, uint32_t flags, vorn_hashmap_delete on_delete) {
    if (const vorn_result result = create_record(map, flags)) return VORN_REPORT(result);
    (*map)->on_delete = on_delete;
    return vorn::ok;
}

vorn_result vorn_hashmap_destroy(Map* map) {
    if (!map) return vorn::ok;
    VORN_TRY(check(map));

    if (map->on_delete) {
        for (uint64_t cursor = 0; const Slot* slot = advance(*map, cursor);) map->on_delete(slot->key, slot->value);
    }
    vorn::destroy(map);
    return vorn::ok;
}

vorn_result vorn_hashmap_put(Map* map, uint64_t key, void* value) {
    VORN_TRY(check(map));
    return VORN_REPORT(put(*map, key, value));
}

vorn_result vorn_hashmap_get(const Map* map, uint64_t key, void** value) {
    VORN_TRY(check(map));

    const vorn::ReadLock reading(map->lock.get());
    const Slot* slot = find(*map, key);
    if (!slot) return absent;
    vorn::set_if_wanted(value, slot->value);
    return vorn::ok;
}

vorn_result vorn_hashmap_remove(Map* map, uint64_t key, void** value) {
    VORN_TRY(check(map));

    void* removed = nullptr;
    VORN_TRY(take(*map, key, removed));
    vorn::set_if_wanted(value, removed);
    // The guard in take has ended by now. A NULL value reaches the callback too, unlike in put.
    if (!value && map->on_delete) map->on_delete(key, removed);
    return vorn::ok;
}

vorn_result vorn_hashmap_next(const Map* map, uint64_t* cursor, uint64_t* key, void** value) {
    if (!cursor) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(map));

    const vorn::ReadLock reading(map->lock.get());
    const Slot* slot = advance(*map, *cursor);
    if (!slot) return absent;
    vorn::set_if_wanted(key, slot->key);
    vorn::set_if_wanted(value, slot->value);
    return vorn::ok;
}
