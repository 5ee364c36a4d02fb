/*
 * Files each entry twice: in a hash bucket, to find its key, and in a linked list, whose order
 * gives the indexes. link and unlink keep the two in step and call recount for the value count,
 * the change number and the cursor. The cursor remembers an entry whose base is the index of its
 * first value, so that seek can start there. make_room_for_key must succeed before link.
 */
#include "runtime/containers/hashtable_record.h"

#include <algorithm>
#include <cstring>

#include "runtime/containers/hash.h"
#include "runtime/text/string.h"

namespace {

using Table = vorn_hashtable_record;
using vorn::container::case_sensitive;

constexpr uint32_t first_bucket_count = 16;

}  // namespace

uint32_t Table::hash_of(std::string_view key) const {
    return vorn::container::hash_text(key, !(flags & case_sensitive));
}

Table::Entry* Table::find(const char* key, uint32_t hash) const {
    for (Entry* entry = buckets ? bucket_of(hash) : nullptr; entry; entry = entry->next_in_bucket) {
        if (entry->hash != hash) continue;
        // Keys mostly come spelled as they were stored, and the exact comparison is the faster one.
        if (std::strcmp(entry->key, key) == 0) return entry;
        if (!(flags & case_sensitive) && vorn_string_equal(entry->key, key, true)) return entry;
    }
    return nullptr;
}

Table::Place Table::seek(uint32_t index, Place from) const {
    // The index must be below value_count. The nearer start is taken: from base 100, index 60 is
    // reached backwards, but index 40 from the front.
    Place at = from.entry && index >= from.base / 2 ? from : Place{entries.first(), 0};
    while (index < at.base) {
        at.entry = at.entry->link.previous;
        at.base -= at.entry->list.count();
    }
    while (index - at.base >= at.entry->list.count()) {
        at.base += at.entry->list.count();
        at.entry = at.entry->link.next;
    }
    return at;
}

Table::Place Table::seek(uint32_t index) const {
    // Pairs with the release in move_cursor: who sees the entry also sees its base.
    Entry* start = cursor.load(std::memory_order_acquire);
    const Place place = seek(index, {start, start ? start->base.load(std::memory_order_relaxed) : 0});
    if (place.entry != start) move_cursor(place);
    return place;
}

// The cursor is one word and cannot tear. Readers that store the base of one entry all store the same number.
void Table::move_cursor(Place to) const {
    if (to.entry) to.entry->base.store(to.base, std::memory_order_relaxed);
    cursor.store(to.entry, std::memory_order_release);
}

bool Table::make_room_for_key() {
    // Grows at three quarters: 16 buckets hold 12 keys, and the 13th doubles them. Without buckets
    // the limit is 0, so the first key allocates 16.
    if (key_count < bucket_count / 4 * 3) return true;
    if (bucket_count > UINT32_MAX / 2) return false;

    const uint32_t count = std::max(2 * bucket_count, first_bucket_count);
    auto larger = vorn::allocate<Entry*>(count);
    if (!larger) return false;
    std::fill_n(larger.get(), count, nullptr);
    buckets = std::move(larger);
    bucket_count = count;
    for (Entry& entry : entries) file(entry);
    return true;
}

void Table::link(Entry& entry) {
    // recount raises changes after each link, so serials rise along the list and tell which of two
    // entries comes first.
    entry.serial = changes;
    file(entry);
    entries.push_back(entry);
    ++key_count;
    recount(entry, entry.list.count());
}

void Table::unlink(Entry& entry) {
    // The entry must still be linked here, as a cursor on it moves to the previous one: base 5
    // behind an entry of 2 values becomes 3.
    recount(entry, -int64_t{entry.list.count()});
    if (cursor.load(std::memory_order_relaxed) == &entry) {
        Entry* previous = entry.link.previous;
        move_cursor({previous, previous ? entry.base.load(std::memory_order_relaxed) - previous->list.count() : 0});
    }

    Entry** reference = &bucket_of(entry.hash);
    while (*reference != &entry) reference = &(*reference)->next_in_bucket;
    *reference = entry.next_in_bucket;
    entries.remove(entry);
    --key_count;
}

Table::Entries Table::unlink_all() {
    std::fill_n(buckets.get(), bucket_count, nullptr);
    key_count = value_count = 0;
    ++changes;
    move_cursor({});
    return std::move(entries);
}

void Table::recount(const Entry& entry, int64_t difference) {
    const auto shifted = [difference](uint32_t count) { return static_cast<uint32_t>(count + difference); };
    value_count = shifted(value_count);
    ++changes;

    // Only a cursor behind the changed entry shifts: when an earlier entry loses a value, base 5
    // becomes 4.
    Entry* at = cursor.load(std::memory_order_relaxed);
    if (at && entry.serial < at->serial) move_cursor({at, shifted(at->base.load(std::memory_order_relaxed))});
}
