// Store maintenance: clean-up of expired cache records, compaction, flush and validation of the query-response cache,
// the content cache and the list store, each store one task at a time; their audit counters; the version table that
// each store carries.
#pragma once

#include <atomic>
#include <cstdint>

#include "mervo/storage.h"
#include "runtime/core/result.h"
#include "runtime/core/sync.h"

namespace sdkmgr::storage {

// The stores, by their slot.
enum class StoreId : uint32_t { query_cache = 0, content_cache = 1, list_store = 2 };
inline constexpr uint32_t store_count = 3;

// What the owner of a store lends its maintenance. Any of them may be NULL: the caches give open and the location,
// the list store the location and its own compact, flush and validate.
struct StoreHooks {
    vorn_result (*open)();                            // opens the store once for the process
    vorn_result (*location_copy)(char** folder);      // a copy of the current folder, NULL for the default
    vorn_result (*location_set)(const char* folder);  // replaces the folder with a copy
    vorn_result (*compact)();
    vorn_result (*flush)();
    vorn_result (*validate)(mervo_storage_validation* validation);
};

// The longest life of a cache record, in seconds.
inline constexpr int64_t default_expiry_seconds = 604800;
// A stored timestamp at least this large is milliseconds since 1970; a smaller one is a packed local date.
inline constexpr uint64_t first_millisecond_timestamp = 2222222222;

// The age of a record with that stored timestamp, in milliseconds, at these times.
int64_t age_ms(uint64_t timestamp, uint64_t now_ms, uint32_t now_packed);

// Lends the hooks of a store, or takes them back with NULL. The hooks must outlive their use.
void hooks_set(StoreId store, const StoreHooks* hooks);
const StoreHooks* hooks_get(StoreId store);

// The milliseconds since 1970 before which an unforced clean-up does nothing; 0 when the process starts. Tests set it
// back.
uint64_t next_due_ms();
void next_due_set(uint64_t ms);

}  // namespace sdkmgr::storage

// Counters of one task or cache, changed atomically. It lives in the audit table until the module stops.
struct sdkmgr_storage_audit {
    const char* name;
    std::atomic<uint32_t> total{0}, hits{0}, miss{0}, contend{0}, write{0}, full{0}, expire{0}, deleted{0}, revchk{0};
};

// A cache's record of a key being fetched: waiters hold references and wait on the event.
struct sdkmgr_storage_inflight {
    std::atomic<uint32_t> references;
    vorn_event* event;
    void* owner;
};

// The module is counted: the caches and the list store hold a reference while they are open. Both answer 0.
vorn_result _sdkmgr_storage_maintenance_init();
vorn_result _sdkmgr_storage_maintenance_shutdown();

// Keeps one reference from the first export's call to the teardown, so that a worker is never the last holder.
vorn_result _sdkmgr_storage_maintenance_keep();

// The teardown's first step: cancels and joins every worker, and drops the reference that the exports took.
vorn_result _sdkmgr_storage_maintenance_stop();

// Start a task on the store `id`, here or on a worker. 0x90800006 while a task of the store runs; the outcome of the
// task itself is not answered.
vorn_result _sdkmgr_storage_cleanup_start(uint32_t id, const char* location, const char* task, uint8_t on_thread,
                                          uint8_t force);
vorn_result _sdkmgr_storage_compact_start(uint32_t id, const char* location, const char* task, uint8_t on_thread);
vorn_result _sdkmgr_storage_flush_start(uint32_t id, const char* location, const char* task, uint8_t on_thread);

// Validates on the caller's thread and answers the validation's result.
vorn_result _sdkmgr_storage_validate_task(uint32_t id, const char* location, const char* task,
                                          mervo_storage_validation* validation);

// Calls the setter, when there is one, under the module's lock. 0x90800007 while the module is not started.
vorn_result _sdkmgr_storage_location_set(vorn_result (*setter)(const char* folder), const char* task,
                                         const char* folder);

// The counters of that name, made on first use and owned by the module. 0x10800003 while the module is not started.
vorn_result _sdkmgr_storage_audit_get(const char* name, sdkmgr_storage_audit** audit);

// Writes the version table "vxdb_info" of a store unless it has one.
vorn_result _sdkmgr_storage_version_table_write(const mervo_storage_interface* storage, const char* store,
                                                const char* location, const char* format);

// Drops one reference; the last deletes the event and frees the record.
void _sdkmgr_storage_inflight_release(sdkmgr_storage_inflight* inflight);
