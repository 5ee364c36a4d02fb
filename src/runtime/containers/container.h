// What all containers have in common: their options, their two statuses and the way that a record is made and checked.
//
// Each container has operations on untyped items and, in the same header, a typed view (see view.h), which is what the
// library itself uses. A container can be created only while the datatypes package is running. An operation that fails
// has changed nothing, and destroying NULL does nothing.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/sync.h"

namespace vorn::container {

// Every operation takes a lock of the container's own. Without it, threads may share a container only to read it.
inline constexpr uint32_t locked = 0x1;
// Tables and maps refuse a second value under a key; an array leaves out an element that equals one it holds.
inline constexpr uint32_t unique = 0x20;

// For the vectors: every item is added at its place in the order.
inline constexpr uint32_t sorted = 0x10;

// For the hash table and the string map. By default they copy their keys and ignore the case of ASCII letters.
inline constexpr uint32_t case_sensitive = 0x10;
inline constexpr uint32_t multi_value = 0x40;  // a second value under a key joins the first instead of replacing it
inline constexpr uint32_t no_parking = 0x80;   // a replaced value is released at once, even when it has been read
inline constexpr uint32_t borrowed_keys = 0x100;
inline constexpr uint32_t borrowed_values = 0x1000;  // the string map only

inline constexpr vorn_result absent = status(Package::datatypes, Message::not_found);
inline constexpr vorn_result past_the_end = status(Package::datatypes, Message::index_out_of_range);

// ---- For the containers' own sources, which report these results under their own names ----

inline constexpr vorn_result no_memory = failure(Package::datatypes, Message::out_of_memory);
inline constexpr vorn_result key_taken = failure(Package::datatypes, Message::duplicate_value);

// Holds a readers-writer lock (or NULL) for a change. The application's callbacks may use the library and so come back
// to this container, whose lock is not recursive. Hence the memory warning waits, and failures are reported afterwards.
class [[nodiscard]] Changing {
public:
    explicit Changing(vorn_rwlock* lock) : writing_(lock) {
        if (lock) no_warning_.emplace();
    }

private:
    WriteLock writing_;
    std::optional<PostponeMemoryWarning> no_warning_;
};

template <class Record>
vorn_result check_record(const Record* record, Message mismatch = Message::wrong_handle_type) {
    if (!record) return failure(Package::datatypes, Message::invalid_argument);
    return record->type == Record::type_value ? ok : failure(Package::datatypes, mismatch);
}

inline vorn_result create_lock(Ref<vorn_critsec>& lock) { return vorn_critsec_create(lock.out()); }
inline vorn_result create_lock(Ref<vorn_rwlock>& lock) { return vorn_rwlock_create(lock.out()); }

// A record with its type value, its flags and, if it can have one and the flags ask for it, its lock.
template <class Record>
vorn_result create_record(Record** record, uint32_t flags) {
    if (!vorn_datatypes_running()) return failure(Package::datatypes, Message::not_initialized);
    if (!record) return failure(Package::datatypes, Message::invalid_argument);

    auto created = create<Record>();
    if (!created) return no_memory;
    created->type = Record::type_value;
    created->flags = flags;
    if constexpr (requires { created->lock; }) {
        if (const vorn_result result = (flags & locked) ? create_lock(created->lock) : ok) return result;
    }
    *record = created.take();
    return ok;
}

}  // namespace vorn::container
