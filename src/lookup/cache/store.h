// What the query cache and the content cache share: a store of one table of keys, encoded values and timestamps that
// opens once for the process (a table of another layout is dropped and made anew), the folder it lives in, and the
// keys being fetched, whose other askers wait until the fetch ends and then read the store.
//
// A Store is a global: it is declared constinit and needs no start. Its locks are made on first use and deleted by
// `retire`, which runs when its owner stops, while nothing else uses the cache.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/storage/interface.h"
#include "manager/storage/maintenance.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/result.h"
#include "runtime/core/sync.h"

namespace sdkmgr::cache {

// Ends an in-flight entry when it leaves the table: wakes its waiters and drops the table's reference.
void inflight_end(sdkmgr_storage_inflight* inflight);
using Inflight = vorn::Guarded<sdkmgr_storage_inflight, inflight_end>;

// Lock order: the open lock, then the store maintenance's module lock, then the location lock. The in-flight lock is
// never held while a store call runs.
struct Store {
    constexpr Store(const char* file, const char* name, uint32_t checked)
        : store_name(file), table_name(name), checked_fields(checked) {}

    const char* const store_name;
    const char* const table_name;
    const uint32_t checked_fields;  // the first fields whose type and flags must match; the names always must

    std::atomic<bool> opened{false};  // read without a lock; set and cleared under the open lock
    std::atomic<vorn_critsec*> open_lock{nullptr};
    std::atomic<vorn_critsec*> location_lock{nullptr};
    std::atomic<vorn_critsec*> inflight_lock{nullptr};
    char* location = nullptr;   // the folder for the next opening
    char* opened_at = nullptr;  // the folder of the open store
    const mervo_storage_interface* storage = nullptr;
    mervo_storage_table_handle table = nullptr;
    vorn::Global<vorn::Table<Inflight>> inflight{vorn::container::case_sensitive};
};

// ---- Folder ----

// Replaces the folder with a copy. NULL, or no memory for the copy, leaves it as it is and answers 0x90A50002.
vorn_result location_set(Store& store, const char* path);
// Goes back to the provider's default folder.
void location_forget(Store& store);
// A copy of the folder (NULL for the provider's default), to free with vorn_memory_free.
vorn_result location_copy(Store& store, char** folder);

// ---- Opening ----

// Opens the table once for the process; `opened` (may be NULL) runs under the open lock after a first opening
// succeeded. A failure leaves the store closed, and the next call tries again.
vorn_result open(Store& store, void (*opened)() = nullptr);
// Closes the table, ends every in-flight entry and forgets the folder, also when the store was not open.
void close(Store& store);
// `close`, and deletes the locks.
void retire(Store& store);

// ---- Records ----

// A record that names a key: a probe for queries and deletes, or the start of a record to write.
vorn_result key_record(const Store& store, const char* key, storage::Handle<mervo_storage_record_s>* record);
// The stored record of the key, and the probe that found it. Nothing stored: a not-found status.
vorn_result find(const Store& store, const char* key, storage::Handle<mervo_storage_record_s>* probe,
                 storage::Handle<mervo_storage_record_s>* record);
// Deletes the record of the probe's key; true when it went.
bool drop(const Store& store, mervo_storage_record_handle probe);

// The longest age of an answer: the asked seconds when they are 0 or more and at most `longest`, but never below an
// hour; `longest` otherwise.
int64_t lifetime_ms(int64_t asked_seconds, int64_t longest_seconds);
// Whether a record with that stored timestamp is at least that old now.
bool expired(uint64_t timestamp, int64_t lifetime_ms);

// ---- In flight ----

enum class Turn : uint8_t {
    fetch,  // the owner fetches the key
    wait,   // another owner does: wait for it with `wait_for`
};

struct Claim {
    Turn turn = Turn::fetch;
    bool became_owner = false;                  // this call made the entry
    sdkmgr_storage_inflight* waited = nullptr;  // with a reference, for Turn::wait
};

// Who fetches the key. A key nobody fetches becomes the owner's; one that another owner fetches is waited for unless
// `may_wait` is false, and then the asker fetches it too, without owning it.
vorn_result claim(Store& store, const char* key, const void* owner, bool may_wait, Claim* claim);
// Waits until the entry ends, without time limit, and drops the reference.
void wait_for(sdkmgr_storage_inflight* inflight);
// Ends the key's entry when `owner` owns it; another owner's entry stays.
void release(Store& store, const char* key, const void* owner);

}  // namespace sdkmgr::cache
