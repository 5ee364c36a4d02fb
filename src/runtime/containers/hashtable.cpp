/*
 * Keeps byte values under text keys and settles who owns the bytes of each value. A changing
 * function checks its arguments, sets up a Leaving where values may go, enters the Changing guard
 * and finds the entry by key or by running index. An Offer describes the caller's value, and
 * Pending makes any copy that needs its own block before the contents change, so a failed
 * allocation leaves them as they were. What is taken out moves into the Leaving, whose destructor
 * runs the delete callback and frees memory.
 */
#include "runtime/containers/hashtable.h"

#include <algorithm>
#include <string_view>

#include "runtime/containers/hashtable_record.h"
#include "runtime/text/string.h"

VORN_SOURCE(datatypes, "vorn_hashtable");

namespace {

using namespace vorn::container;

using Table = vorn_hashtable_record;
using Entry = vorn_hashtable_entry;
using Value = vorn_hashtable_value;
using Storage = Value::Storage;

vorn_result check(const Table* table) { return VORN_REPORT(check_record(table)); }
// The key is tested first: NULL and an empty text are invalid arguments, whatever the table is.
vorn_result check(const Table* table, const char* key) {
    return key && *key ? check(table) : VORN_FAIL(invalid_argument);
}

// A value as a caller offers it.
struct Offer {
    const void* data;
    uint64_t size;
    bool copy;

    bool valid() const { return (data != nullptr) == (size != 0); }
    // Sizes for which no block could be had are all alike, and must not wrap around.
    uint64_t copy_size() const { return copy && data ? std::min<uint64_t>(size, INT64_MAX) + 1 : 0; }

    Value borrowed() const { return {const_cast<void*>(data), size}; }
    Value copied_to(char* room, Storage storage) const {
        return {vorn::copy_terminated(room, {static_cast<const char*>(data), size}), size, storage};
    }
};

// A new value that needs no entry. Unless it is kept, its copy is freed without the delete callback.
class Pending {
public:
    explicit Pending(const Offer& offer) : value_(offer.borrowed()) {
        // Size 0 means that there is nothing to copy. Five bytes give 6, with the closing 0; the
        // largest sizes give 2^63, to which add_key can still add the room for the key without
        // wrapping.
        if (offer.copy_size() == 0) return;
        copy_ = vorn::allocate<char>(offer.copy_size());
        failed_ = !copy_;
        if (copy_) value_ = offer.copied_to(copy_.get(), Storage::own_block);
    }

    bool failed() const { return failed_; }
    const Value& value() const { return value_; }
    // Gives up the block, which from here on belongs to the stored value and is freed by
    // Leaving::release.
    void keep() { static_cast<void>(copy_.take()); }

private:
    Value value_;
    vorn::Block<char> copy_;
    bool failed_ = false;
};

// What has left the table. Declared ahead of the lock's guard, it is released after the lock.
struct Leaving {
    vorn_hashtable_delete on_delete;
    Elements parked{sizeof(Value)};
    Table::Entries entries;
    Value value;

    // The single value goes first, because its bytes may lie in the tail of an entry that is
    // leaving too: remove_value hands over a key's last value and then the entry. Destroying the
    // entry first would give the callback freed memory.
    ~Leaving() {
        release(value);
        for (const Value& each : parked.as<Value>()) release(each);
        while (Entry* entry = entries.pop_front()) {
            for (const Value& each : entry->values()) release(each);
            vorn::destroy(entry);
        }
    }

    // The callback sees the bytes before they are freed. Bytes stored in_entry go with their
    // entry, and borrowed ones are left to the callback or their owner.
    void release(const Value& leaving) const {
        if (on_delete && leaving.data) on_delete(leaving.data, leaving.size);
        if (leaving.storage == Storage::own_block) vorn_memory_free(leaving.data);
    }
};

// True for locked without no_parking: both bits are masked out of the flags, and locked alone must
// remain.
bool parks(const Table& table) { return (table.flags & (locked | no_parking)) == locked; }

vorn_result hand_out(const Table& table, const Entry& entry, uint32_t index, const char** key, void** data,
                     uint64_t* size) {
    Value& value = entry.values()[index];
    // Readers share the lock, so several threads may mark one value at once, which calls for an
    // atomic access. Testing first spares later reads the write. The mark tells replace_value to
    // park the value.
    const std::atomic_ref accessed(value.accessed);
    if (parks(table) && !accessed.load(std::memory_order_relaxed)) accessed.store(true, std::memory_order_relaxed);

    vorn::set_if_wanted(key, entry.key);
    vorn::set_if_wanted(data, value.data);
    vorn::set_if_wanted(size, value.size);
    return vorn::ok;
}

// NULL unless the key has a value at that index.
Entry* entry_with(const Table& table, const char* key, uint32_t index) {
    Entry* entry = table.find(key);
    return entry && index < entry->list.count() ? entry : nullptr;
}

// The key must be absent. An unlocked table puts a copied value and the key in the entry's tail: 5
// bytes under the key ab take 6 and then 3, so the key starts at offset 6.
vorn_result add_key(Table& table, std::string_view key, uint32_t hash, const Offer& offer) {
    // A value of a locked table can outlive its key, parked or on its way to the callback, so it lies apart.
    const uint64_t data_room = table.lock ? 0 : offer.copy_size();
    const uint64_t key_room = (table.flags & borrowed_keys) ? 0 : key.size() + 1;
    // When the copy is bound for the tail, this gets an empty offer and allocates nothing.
    // Borrowed values have a data_room of 0 as well and pass through unchanged.
    Pending apart(data_room != 0 ? Offer{} : offer);
    auto entry = vorn::create_with_tail<Entry>(data_room + key_room);
    // The last point of failure. Until link, the entry and the copy still have local owners, which
    // free them on this return.
    if (apart.failed() || !entry || !table.make_room_for_key()) return no_memory;

    char* room = vorn::tail(entry.get());
    entry->first_value = data_room != 0 ? offer.copied_to(room, Storage::in_entry) : apart.value();
    // Either way the key ends in a 0 byte, which the strcmp in find needs.
    entry->key = key_room != 0 ? vorn::copy_terminated(room + data_room, key) : key.data();
    entry->hash = hash;
    apart.keep();
    table.link(*entry.take());
    return vorn::ok;
}

// The block may be kept only once append has stored the value; before that, a failure must still
// free it.
vorn_result add_value(Table& table, Entry& entry, const Offer& offer) {
    Pending pending(offer);
    if (pending.failed() || !entry.list.append(&pending.value())) return no_memory;
    pending.keep();
    table.recount(entry, 1);
    return vorn::ok;
}

// A value marked as accessed may still be in use by readers, so it is parked; an unmarked one goes
// to leaving. The new value takes over the place in the list, so no index shifts and no recount is
// needed. The old value stays untouched until nothing more can fail.
vorn_result replace_value(Table& table, Value& value, const Offer& offer, Leaving& leaving) {
    Pending pending(offer);
    if (pending.failed() || (value.accessed && !table.parked.append(&value))) return no_memory;
    if (!value.accessed) leaving.value = value;
    value = pending.value();
    pending.keep();
    return vorn::ok;
}

vorn_result insert(Table& table, const char* key, const Offer& offer) {
    const std::string_view name = key;
    // Depends on the key and the flags alone, so it needs no lock.
    const uint32_t hash = table.hash_of(name);

    Leaving leaving{table.on_delete};
    const Changing changing(table.lock.get());
    Entry* entry = table.find(key, hash);
    if (!entry) return add_key(table, name, hash, offer);
    // The order of the tests matters: unique wins over multi_value, and with neither the key's one
    // value is replaced.
    if (table.flags & unique) return key_taken;
    if (table.flags & multi_value) return add_value(table, *entry, offer);
    return replace_value(table, entry->values().front(), offer, leaving);
}

vorn_result replace(Table& table, const char* key, uint32_t index, const Offer& offer) {
    Leaving leaving{table.on_delete};
    const Changing changing(table.lock.get());
    Entry* entry = entry_with(table, key, index);
    return entry ? replace_value(table, entry->values()[index], offer, leaving) : absent;
}

void remove_key(Table& table, Entry& entry, Leaving& leaving) {
    table.unlink(entry);
    leaving.entries.push_back(entry);
}

// The value is copied out before erase gives up its place. When the list is then empty the key
// goes too, and the recount in unlink subtracts 0, as this one has already counted the value.
void remove_value(Table& table, Entry& entry, uint32_t index, Leaving& leaving) {
    leaving.value = entry.values()[index];
    entry.list.erase(index);
    table.recount(entry, -1);
    if (entry.list.count() == 0) remove_key(table, entry, leaving);
}

// The result is built while the guard still holds, and destroyed by the caller after it has ended.
// This is the only way out for parked values.
Leaving remove_all(Table& table) {
    const Changing changing(table.lock.get());
    return {table.on_delete, std::move(table.parked), table.unlink_all()};
}

// The new table is not yet known to other threads, so only the original is locked. Both must have
// the same flags, or the stored hashes would not fit the copy. Values that the original had copied
// are copied again, and borrowed ones share their pointer.
vorn_result copy_entries(Table& table, const Table& original) {
    const auto offer = [](const Value& value) {
        return Offer{value.data, value.size, value.storage != Storage::borrowed};
    };

    const vorn::PostponeMemoryWarning no_warning;
    const vorn::ReadLock reading(original.lock.get());
    for (const Entry& source : original.entries) {
        // add_key files the entry with its first value only, so the entry is looked up again to
        // take the others.
        VORN_TRY(add_key(table, source.key, source.hash, offer(source.values().front())));
        Entry& entry = *table.find(source.key, source.hash);
        for (const Value& value : source.values().subspan(1)) VORN_TRY(add_value(table, entry, offer(value)));
    }
    return vorn::ok;
}

}  // namespace

vorn_result vorn_hashtable_create(Table** table, uint32_t flags, vorn_hashtable_delete on_delete) {
    if (const vorn_result result = create_record(table, flags)) return VORN_REPORT(result);
    (*table)->on_delete = on_delete;
    return vorn::ok;
}

vorn_result vorn_hashtable_destroy(Table* table) {
    if (!table) return vorn::ok;
    // Clearing also checks the record, and when that fails nothing is destroyed.
    VORN_TRY(vorn_hashtable_clear(table));
    vorn::destroy(table);
    return vorn::ok;
}

vorn_result vorn_hashtable_clear(Table* table) {
    VORN_TRY(check(table));
    const Leaving leaving = remove_all(*table);
    return vorn::ok;
}

vorn_result vorn_hashtable_copy(const Table* table, Table** copy) {
    if (!copy) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table));

    // The callback comes last: a copy that fails must not release what the original still holds.
    vorn::Ref<Table> created;
    VORN_TRY(vorn_hashtable_create(created.out(), table->flags, nullptr));
    if (const vorn_result result = copy_entries(*created, *table)) return VORN_REPORT(result);
    created->on_delete = table->on_delete;
    *copy = created.take();
    return vorn::ok;
}

vorn_result vorn_hashtable_insert(Table* table, const char* key, const void* data, uint64_t size, bool copy) {
    const Offer offer{data, size, copy};
    if (!offer.valid()) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table, key));
    return VORN_REPORT(insert(*table, key, offer));
}

vorn_result vorn_hashtable_value_replace(Table* table, const char* key, uint32_t index, const void* data, uint64_t size,
                                         bool copy) {
    const Offer offer{data, size, copy};
    if (!offer.valid()) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table, key));
    return VORN_REPORT(replace(*table, key, index, offer));
}

vorn_result vorn_hashtable_lookup(const Table* table, const char* key, uint32_t index, void** data, uint64_t* size) {
    // Tested ahead of the check, so a NULL table answers absent even for a bad key.
    if (!table) return absent;
    VORN_TRY(check(table, key));

    const vorn::ReadLock reading(table->lock.get());
    const Entry* entry = entry_with(*table, key, index);
    return entry ? hand_out(*table, *entry, index, nullptr, data, size) : absent;
}

vorn_result vorn_hashtable_value_count(const Table* table, const char* key, uint32_t* count) {
    if (!count) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table, key));

    const vorn::ReadLock reading(table->lock.get());
    if (const Entry* entry = table->find(key)) *count = entry->list.count();
    return vorn::ok;
}

vorn_result vorn_hashtable_count(const Table* table, uint32_t* count) {
    if (!count) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(table));

    const vorn::ReadLock reading(table->lock.get());
    *count = table->value_count;
    return vorn::ok;
}

vorn_result vorn_hashtable_get_by_index(const Table* table, uint32_t index, const char** key, void** data,
                                        uint64_t* size) {
    VORN_TRY(check(table));

    const vorn::ReadLock reading(table->lock.get());
    // seek does not test its index and would run off the end of the list.
    if (index >= table->value_count) return past_the_end;
    const auto [entry, base] = table->seek(index);
    return hand_out(*table, *entry, index - base, key, data, size);
}

vorn_result vorn_hashtable_next(const Table* table, vorn_hashtable_walk* walk, const char** key, void** data,
                                uint64_t* size) {
    if (!walk) return VORN_FAIL(invalid_argument);
    if (!table) return past_the_end;
    VORN_TRY(check(table));

    const vorn::ReadLock reading(table->lock.get());
    // After a change the entry may be gone, so the pointer is dropped before anything reads it.
    // The index stays, and the place is found again from it.
    if (std::exchange(walk->changes, table->changes) != table->changes) walk->entry = nullptr;
    if (walk->only_key) {
        // The base is left at its initial 0 here, so the index counts within the key.
        if (!walk->entry) walk->entry = table->find(walk->only_key);
        if (!walk->entry || walk->index >= walk->entry->list.count()) return past_the_end;
    } else if (walk->index < table->value_count) {
        // With an entry at hand, the walk seeks from its own place and leaves the table's shared
        // cursor alone. With base 5 and index 7, value 2 of the entry is handed out.
        const auto place = walk->entry ? table->seek(walk->index, {walk->entry, walk->base}) : table->seek(walk->index);
        walk->entry = place.entry;
        walk->base = place.base;
    } else {
        return past_the_end;
    }
    return hand_out(*table, *walk->entry, walk->index++ - walk->base, key, data, size);
}

vorn_result vorn_hashtable_remove(Table* table, const char* key) {
    VORN_TRY(check(table, key));

    Leaving leaving{table->on_delete};
    const Changing changing(table->lock.get());
    Entry* entry = table->find(key);
    if (!entry) return absent;
    // Every value of the key goes to the callback, borrowed ones too, unlike in
    // vorn_hashtable_value_remove.
    remove_key(*table, *entry, leaving);
    return vorn::ok;
}

vorn_result vorn_hashtable_remove_by_index(Table* table, uint32_t index) {
    VORN_TRY(check(table));

    Leaving leaving{table->on_delete};
    const Changing changing(table->lock.get());
    if (index >= table->value_count) return past_the_end;
    const auto [entry, base] = table->seek(index);
    remove_value(*table, *entry, index - base, leaving);
    return vorn::ok;
}

vorn_result vorn_hashtable_value_remove(Table* table, const char* key, uint32_t index, void** data, uint64_t* size) {
    VORN_TRY(check(table, key));

    Leaving leaving{table->on_delete};
    const Changing changing(table->lock.get());
    Entry* entry = entry_with(*table, key, index);
    if (!entry) return absent;
    remove_value(*table, *entry, index, leaving);

    // Swapping in an empty value keeps leaving from giving a borrowed one to the callback as well.
    // A copied value stays in leaving, which frees it, so its pointer must not be handed out.
    const Value handed_back = leaving.value.storage == Storage::borrowed ? std::exchange(leaving.value, {}) : Value{};
    vorn::set_if_wanted(data, handed_back.data);
    vorn::set_if_wanted(size, handed_back.size);
    return vorn::ok;
}
