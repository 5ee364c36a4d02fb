#include "manager/storage/maintenance.h"

#include <algorithm>
#include <iterator>

#include "manager/errors/errors.h"
#include "manager/storage/interface.h"
#include "manager/users/user.h"
#include "manager/version.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/core/atomic.h"
#include "runtime/core/bytes.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_storage_common");

namespace sdkmgr::storage {
namespace {

enum class Task : uint8_t { cleanup, compact, flush };

struct Slot {
    const uint32_t id;
    const char* const table;  // of a cache; NULL for the list store
    const char* const store;

    char* location = nullptr;  // the running task's copy
    vorn_thread_record* worker = nullptr;
    sdkmgr_storage_audit* audit = nullptr;
    std::atomic<uint32_t> busy{0};
    uint8_t force = 0;
    std::atomic<uint8_t> cancel{0};
    Task task = Task::cleanup;

    bool cancelled() const { return cancel.load(std::memory_order_acquire) != 0; }
    const char* audit_name(const char* fallback) const { return audit ? audit->name : fallback; }
};

constinit Slot slots[store_count] = {
    {.id = 0, .table = "mervo_queries", .store = "vx_cachq.vxdb"},
    {.id = 1, .table = "mervo_content", .store = "vx_cachc.vxdb"},
    {.id = 2, .table = nullptr, .store = nullptr},
};

constinit std::atomic<const StoreHooks*> hooks[store_count] = {};

constinit std::atomic<uint64_t> next_due{0};

// The module, made by its first reference. `start_lock` keeps a start and a stop apart.
constinit uint32_t start_lock = 0;
constinit std::atomic<uint32_t> references{0};
constinit std::atomic<vorn_critsec*> module_lock{nullptr};
constinit std::atomic<vorn_hashtable_record*> audits{nullptr};
// The reference that the exports keep from their first call to the teardown.
constinit std::atomic<bool> kept_for_exports{false};

const StoreHooks* hooks_of(const Slot& slot) { return hooks[slot.id].load(std::memory_order_acquire); }

void count(std::atomic<uint32_t> sdkmgr_storage_audit::*counter, sdkmgr_storage_audit* audit) {
    if (audit) (audit->*counter).fetch_add(1, std::memory_order_relaxed);
}

// ---- Clean-up ----

// The oldest records that a forced clean-up removes when nothing has expired.
constexpr uint32_t oldest_kept = 20;
// Deletions in one transaction.
constexpr uint32_t deletions_per_transaction = 100;
// Maintenance is never urgent: its workers give way to everything else.
constexpr int32_t worker_priority = -5;

// The default user's expiry in milliseconds; a negative one counts as unset.
int64_t expiry_ms() {
    const char* value = nullptr;
    int64_t seconds = default_expiry_seconds;
    if (_sdkmgr_user_option_lookup(nullptr, mervo_useroption_cache_expiration, &value) == vorn::ok && value) {
        seconds = vorn_string_to_long(value, nullptr, 10);
        if (seconds < 0) seconds = default_expiry_seconds;
    }
    return seconds > INT64_MAX / 1000 ? INT64_MAX : seconds * 1000;
}

// The oldest records seen, oldest first.
class Oldest {
public:
    void add(const char* key, uint64_t timestamp) {
        const auto place = std::upper_bound(entries_, entries_ + count_, timestamp,
                                            [](uint64_t time, const Entry& entry) { return time < entry.timestamp; });
        if (place == entries_ + oldest_kept) return;
        vorn::Block<char> copy(vorn_string_dup(key));
        if (!copy) return;
        if (count_ == oldest_kept) entries_[oldest_kept - 1].key.reset();
        std::move_backward(place, entries_ + std::min(count_, oldest_kept - 1),
                           entries_ + std::min(count_ + 1, oldest_kept));
        *place = {std::move(copy), timestamp};
        count_ = std::min(count_ + 1, oldest_kept);
    }

    uint32_t size() const { return count_; }
    const char* key(uint32_t index) const { return entries_[index].key.get(); }

private:
    struct Entry {
        vorn::Block<char> key;
        uint64_t timestamp = 0;
    };
    Entry entries_[oldest_kept];
    uint32_t count_ = 0;
};

// Removes the records of these keys, a hundred to a transaction. Answers how many went.
template <class Keys>
uint32_t delete_keys(const mervo_storage_interface& storage, mervo_storage_table_handle table, uint32_t total,
                     Keys key_at, sdkmgr_storage_audit* audit) {
    Handle<mervo_storage_record_s> key;
    if (storage.record_create(&storage, key.out()) != vorn::ok) return 0;
    mervo_storage_transaction_handle transaction = nullptr;
    uint32_t deleted = 0;
    for (uint32_t index = 0; index < total; ++index) {
        if (deleted % deletions_per_transaction == 0) {
            if (transaction) storage.transaction_end(transaction);
            transaction = nullptr;
            storage.transaction_begin(&storage, &transaction);
        }
        if (storage.set_text(key.get(), "key", key_at(index)) != vorn::ok) continue;
        if (storage.record_delete(table, key.get(), transaction) != vorn::ok) continue;
        count(&sdkmgr_storage_audit::expire, audit);
        count(&sdkmgr_storage_audit::deleted, audit);
        ++deleted;
    }
    if (transaction) storage.transaction_end(transaction);
    return deleted;
}

struct Walked {
    uint32_t deleted = 0;
    uint32_t remaining = 0;
};

// Walks a cache's table and removes what has expired; a forced clean-up with nothing expired removes the oldest.
Walked clean_table(Slot& slot, const mervo_storage_interface& storage, mervo_storage_table_handle table) {
    const int64_t expiry = expiry_ms();
    int64_t least_life = expiry;
    const uint64_t now_ms = vorn_time_now_ms();
    uint32_t now_packed = 0;
    vorn_time_local_packed(&now_packed);

    vorn::Vector<vorn::Block<char>> expired;
    Oldest oldest;
    Walked walked;
    Handle<mervo_storage_cursor_s> cursor;
    if (storage.table_query(table, nullptr, cursor.out()) == vorn::ok) {
        for (;;) {
            Handle<mervo_storage_record_s> record;
            if (slot.cancelled() || storage.cursor_next(cursor.get(), record.out()) != vorn::ok) break;
            count(&sdkmgr_storage_audit::total, slot.audit);
            const char* key = nullptr;
            uint64_t timestamp = 0;
            if (storage.get_text(record.get(), "key", &key) != vorn::ok ||
                storage.get_u64(record.get(), "timestamp", &timestamp) != vorn::ok) {
                break;
            }
            const int64_t age = age_ms(timestamp, now_ms, now_packed);
            if (age > expiry) {
                if (expired.add(vorn::Block<char>(vorn_string_dup(key))) != vorn::ok) break;
            } else if (slot.force) {
                oldest.add(key, timestamp);
                ++walked.remaining;
                least_life = std::min(least_life, expiry - age);
            }
        }
    }
    cursor.reset();

    if (expired.size() > 0) {
        walked.deleted = delete_keys(
            storage, table, expired.size(), [&](uint32_t i) { return expired[i]; }, slot.audit);
    } else {
        walked.deleted = delete_keys(
            storage, table, oldest.size(), [&](uint32_t i) { return oldest.key(i); }, slot.audit);
    }
    next_due.store(now_ms + static_cast<uint64_t>(least_life), std::memory_order_release);
    return walked;
}

void run_cleanup(Slot& slot) {
    if (slot.cancelled()) return;
    const char* name = slot.audit_name(slot.store);
    VORN_LOG(info, "Storage cleanup for '%s' initiated", name);
    Walked walked;
    if (slot.id == static_cast<uint32_t>(StoreId::list_store)) {
        if (const StoreHooks* store = hooks_of(slot); store && store->compact) store->compact();
    } else {
        Interface storage;
        Handle<mervo_storage_table_s> table;
        if (fetch(&storage) == vorn::ok && storage->table_open(storage.get(), slot.store, slot.table, slot.location,
                                                               MERVO_STORAGE_OPEN_EXISTING, table.out()) == vorn::ok) {
            walked = clean_table(slot, *storage, table.get());
        }
    }
    VORN_LOG(info, "Storage cleanup for '%s' removed %d expired records (%d remain)", name, walked.deleted,
             walked.remaining);
}

// ---- Compact and flush ----

void run_compact(Slot& slot) {
    if (slot.cancelled()) return;
    const char* name = slot.audit_name(slot.store);
    VORN_LOG(info, "Storage compact for '%s' initiated", name);
    if (slot.id == static_cast<uint32_t>(StoreId::list_store)) {
        if (const StoreHooks* store = hooks_of(slot); store && store->compact) store->compact();
    } else if (Interface storage; fetch(&storage) == vorn::ok) {
        storage->compact(storage.get(), slot.store, slot.location);
    }
    VORN_LOG(info, "Storage compact for '%s' completed", name);
}

void run_flush(Slot& slot) {
    if (slot.cancelled()) return;
    const char* name = slot.audit_name(slot.store);
    VORN_LOG(info, "Storage flush for '%s' initiated", name);
    if (slot.id == static_cast<uint32_t>(StoreId::list_store)) {
        if (const StoreHooks* store = hooks_of(slot); store && store->flush) store->flush();
    } else if (Interface storage; fetch(&storage) == vorn::ok) {
        Handle<mervo_storage_table_s> table;
        if (storage->table_open(storage.get(), slot.store, slot.table, slot.location, MERVO_STORAGE_OPEN_EXISTING,
                                table.out()) == vorn::ok) {
            storage->table_flush(table.get());
        }
    }
    VORN_LOG(info, "Storage flush for '%s' completed", name);
}

// The body of a task, here or on its worker. It ends the task's count.
void run(void* argument) {
    Slot& slot = *static_cast<Slot*>(argument);
    switch (slot.task) {
        case Task::cleanup: run_cleanup(slot); break;
        case Task::compact: run_compact(slot); break;
        case Task::flush: run_flush(slot); break;
    }
    slot.busy.fetch_sub(1, std::memory_order_acq_rel);
}

// ---- Starting a task ----

vorn_result slot_of(uint32_t id, Slot** slot) {
    if (id >= store_count) return VORN_FAIL(invalid_argument);
    *slot = &slots[id];
    return vorn::ok;
}

// Claims the store for one task and joins the worker of the one before. 0x90800006 while another runs.
vorn_result claim(Slot& slot) {
    if (slot.busy.fetch_add(1, std::memory_order_acq_rel) + 1 > 1) {
        slot.busy.fetch_sub(1, std::memory_order_acq_rel);
        return VORN_FAIL(busy);
    }
    if (vorn_thread_record* worker = std::exchange(slot.worker, nullptr)) vorn_thread_join(worker, vorn::forever);
    return vorn::ok;
}

vorn_result start(Task task, uint32_t id, const char* location, const char* name, uint8_t on_thread, uint8_t force) {
    Slot* found = nullptr;
    VORN_TRY(slot_of(id, &found));
    Slot& slot = *found;
    VORN_TRY(claim(slot));
    const vorn::Finally done([&] { slot.busy.fetch_sub(1, std::memory_order_acq_rel); });

    if (task == Task::cleanup) {
        if (!force && vorn_time_now_ms() < next_due.load(std::memory_order_acquire)) return vorn::ok;
        VORN_LOG(info, "Starting storage cleanup for '%s'", name);
    }
    // The task before has been joined: nobody reads the old copy.
    vorn_memory_free(std::exchange(slot.location, nullptr));
    if (location) {
        slot.location = vorn_string_dup(location);
        if (!slot.location) return VORN_FAIL(out_of_memory);
    }
    slot.task = task;
    slot.force = task == Task::cleanup ? force : 0;
    slot.cancel.store(0, std::memory_order_release);
    slot.audit = nullptr;
    _sdkmgr_storage_audit_get(name, &slot.audit);

    // The count for the body is raised first, so that no second task takes the slot while the worker starts.
    slot.busy.fetch_add(1, std::memory_order_acq_rel);
    if (!on_thread) {
        run(&slot);
        return vorn::ok;
    }
    if (const vorn_result started = vorn_thread_create(run, 0, &slot, &slot.worker)) {
        slot.busy.fetch_sub(1, std::memory_order_acq_rel);
        slot.worker = nullptr;
        return VORN_REPORT(_sdkmgr_error_map(started));
    }
    vorn_thread_set_priority(slot.worker, worker_priority);
    return vorn::ok;
}

// ---- The audit table ----

constexpr uint64_t audit_line_size = 256;

void write_audit_line(vorn::Package package, const char* line) {
    if (const auto listener = vorn::log_listener(package, vorn::log_level::info)) {
        listener(__LINE__, vorn_source.name, vorn::log_level::info, vorn::package_bits(package), "%s", line);
    }
}

// The table's delete callback: the record's line, then the record.
void audit_ended(void* data, uint64_t size) {
    if (!data || size != vorn::size_of<sdkmgr_storage_audit*>) return;
    sdkmgr_storage_audit* audit = *static_cast<sdkmgr_storage_audit**>(data);
    char line[audit_line_size];
    vorn_string_snprintf(line, sizeof line,
                         "CACHE AUDIT: %s: total=%d hits=%d miss=%d contend=%d write=%d expire=%d delete=%d revchk=%d",
                         audit->name, audit->total.load(), audit->hits.load(), audit->miss.load(),
                         audit->contend.load(), audit->write.load(), audit->expire.load(), audit->deleted.load(),
                         audit->revchk.load());
    write_audit_line(vorn::Package::validation, line);
    write_audit_line(vorn::Package::manager, line);
    vorn::destroy(audit);
}

vorn_result audit_find(vorn_hashtable_record* table, const char* name, sdkmgr_storage_audit** audit) {
    void* data = nullptr;
    VORN_TRY(vorn_hashtable_lookup(table, name, 0, &data, nullptr));
    *audit = *static_cast<sdkmgr_storage_audit**>(data);
    return vorn::ok;
}

// Cancels and joins every worker, and frees what the tasks kept.
void stop_workers() {
    for (Slot& slot : slots) {
        slot.cancel.store(1, std::memory_order_release);
        if (vorn_thread_record* worker = std::exchange(slot.worker, nullptr)) vorn_thread_join(worker, vorn::forever);
        vorn_memory_free(std::exchange(slot.location, nullptr));
        slot.audit = nullptr;
    }
}

}  // namespace

int64_t age_ms(uint64_t timestamp, uint64_t now_ms, uint32_t now_packed) {
    if (timestamp >= first_millisecond_timestamp) return static_cast<int64_t>(now_ms - timestamp);
    uint64_t seconds = 0;
    vorn_time_packed_diff(static_cast<uint32_t>(timestamp), now_packed, &seconds);
    return seconds > static_cast<uint64_t>(INT64_MAX / 1000) ? INT64_MAX : static_cast<int64_t>(seconds * 1000);
}

void hooks_set(StoreId store, const StoreHooks* given) {
    hooks[static_cast<uint32_t>(store)].store(given, std::memory_order_release);
}

const StoreHooks* hooks_get(StoreId store) {
    return hooks[static_cast<uint32_t>(store)].load(std::memory_order_acquire);
}

uint64_t next_due_ms() { return next_due.load(std::memory_order_acquire); }

void next_due_set(uint64_t ms) { next_due.store(ms, std::memory_order_release); }

}  // namespace sdkmgr::storage

using namespace sdkmgr::storage;

vorn_result _sdkmgr_storage_maintenance_init() {
    const vorn::SpinLock held(start_lock);
    if (references.fetch_add(1, std::memory_order_acq_rel) > 0) return vorn::ok;
    vorn_critsec* lock = nullptr;
    if (vorn_critsec_create(&lock) == vorn::ok) module_lock.store(lock, std::memory_order_release);
    vorn_hashtable_record* table = nullptr;
    if (vorn_hashtable_create(&table, vorn::container::locked, audit_ended) == vorn::ok) {
        audits.store(table, std::memory_order_release);
    }
    return vorn::ok;
}

vorn_result _sdkmgr_storage_maintenance_shutdown() {
    const vorn::SpinLock held(start_lock);
    const uint32_t before = references.load(std::memory_order_acquire);
    if (before == 0) return vorn::ok;
    references.store(before - 1, std::memory_order_release);
    if (before > 1) return vorn::ok;
    stop_workers();
    if (vorn_critsec* lock = module_lock.exchange(nullptr)) vorn_critsec_delete(lock);
    if (vorn_hashtable_record* table = audits.exchange(nullptr)) vorn_hashtable_destroy(table);
    return vorn::ok;
}

vorn_result _sdkmgr_storage_maintenance_keep() {
    if (!kept_for_exports.exchange(true, std::memory_order_acq_rel)) _sdkmgr_storage_maintenance_init();
    return vorn::ok;
}

vorn_result _sdkmgr_storage_maintenance_stop() {
    stop_workers();
    if (kept_for_exports.exchange(false, std::memory_order_acq_rel)) _sdkmgr_storage_maintenance_shutdown();
    return vorn::ok;
}

vorn_result _sdkmgr_storage_cleanup_start(uint32_t id, const char* location, const char* task, uint8_t on_thread,
                                          uint8_t force) {
    return start(Task::cleanup, id, location, task, on_thread, force);
}

vorn_result _sdkmgr_storage_compact_start(uint32_t id, const char* location, const char* task, uint8_t on_thread) {
    return start(Task::compact, id, location, task, on_thread, 0);
}

vorn_result _sdkmgr_storage_flush_start(uint32_t id, const char* location, const char* task, uint8_t on_thread) {
    return start(Task::flush, id, location, task, on_thread, 0);
}

vorn_result _sdkmgr_storage_validate_task(uint32_t id, const char* location, const char* task,
                                          mervo_storage_validation* validation) {
    if (!validation) return VORN_FAIL(invalid_argument);
    Slot* found = nullptr;
    VORN_TRY(slot_of(id, &found));
    Slot& slot = *found;
    VORN_TRY(claim(slot));
    const vorn::Finally done([&] { slot.busy.fetch_sub(1, std::memory_order_acq_rel); });
    VORN_LOG(info, "Storage validate for '%s' initiated", task);
    vorn_result result = vorn::ok;
    if (slot.id == static_cast<uint32_t>(StoreId::list_store)) {
        const StoreHooks* store = hooks_of(slot);
        result = store && store->validate ? store->validate(validation) : VORN_FAIL(unsupported);
    } else {
        Interface storage;
        result = fetch(&storage);
        if (result == vorn::ok) result = storage->validate(storage.get(), slot.store, location, validation);
    }
    VORN_LOG(info, "Storage validate for '%s' completed", task);
    return result;
}

vorn_result _sdkmgr_storage_location_set(vorn_result (*setter)(const char* folder), const char*, const char* folder) {
    const vorn::Lock held(module_lock.load(std::memory_order_acquire));
    if (!module_lock.load(std::memory_order_acquire)) return VORN_FAIL(not_initialized);
    return setter ? setter(folder) : vorn::ok;
}

vorn_result _sdkmgr_storage_audit_get(const char* name, sdkmgr_storage_audit** audit) {
    if (vorn_string_is_empty(name) || !audit) return VORN_FAIL(invalid_argument);
    vorn_hashtable_record* table = audits.load(std::memory_order_acquire);
    if (!table) return VORN_STATUS(not_found);
    if (audit_find(table, name, audit) == vorn::ok) return vorn::ok;

    const vorn::Lock held(module_lock.load(std::memory_order_acquire));
    if (audit_find(table, name, audit) == vorn::ok) return vorn::ok;
    const uint64_t name_size = vorn_string_length(name) + 1;
    auto made = vorn::create_with_tail<sdkmgr_storage_audit>(name_size);
    if (!made) return VORN_FAIL(out_of_memory);
    char* copy = vorn::tail(made.get());
    vorn_memory_copy(copy, name, name_size);
    made->name = copy;
    sdkmgr_storage_audit* record = made.get();
    VORN_TRY(vorn_hashtable_insert(table, name, &record, vorn::size_of<sdkmgr_storage_audit*>, true));
    *audit = made.take();
    return vorn::ok;
}

vorn_result _sdkmgr_storage_version_table_write(const mervo_storage_interface* storage, const char* store,
                                                const char* location, const char* format) {
    if (!storage || vorn_string_is_empty(store) || !format) return VORN_FAIL(invalid_argument);
    constexpr const char* table_name = "vxdb_info";
    Handle<mervo_storage_table_s> table;
    if (storage->table_open(storage, store, table_name, location, MERVO_STORAGE_OPEN_VERSION, table.out()) ==
        vorn::ok) {
        return vorn::ok;
    }
    Handle<mervo_storage_schema_s> schema;
    VORN_TRY(storage->schema_create(storage, schema.out()));
    VORN_TRY(storage->field_add(schema.get(), "param", MERVO_STORAGE_FIELD_TEXT, 0));
    VORN_TRY(storage->field_add(schema.get(), "value", MERVO_STORAGE_FIELD_TEXT, 0));
    VORN_TRY(storage->table_create(storage, store, table_name, location, schema.get(), table.out()));
    Handle<mervo_storage_record_s> row;
    VORN_TRY(storage->record_create(storage, row.out()));

    const struct {
        const char* param;
        const char* value;
    } rows[] = {
        {"mervo_product_version", sdkmgr::version::full},
        {"mervo_library_version", sdkmgr::version::full},
        {"mervo_vxdb_format", format},
    };
    mervo_storage_transaction_handle transaction = nullptr;
    VORN_TRY(storage->transaction_begin(storage, &transaction));
    vorn_result first_failure = vorn::ok;
    for (const auto& [param, value] : rows) {
        vorn_result result = storage->set_text(row.get(), "param", param);
        if (result == vorn::ok) result = storage->set_text(row.get(), "value", value);
        if (result == vorn::ok) result = storage->record_write(table.get(), row.get(), transaction);
        if (result != vorn::ok && first_failure == vorn::ok) first_failure = result;
    }
    const vorn_result ended = storage->transaction_end(transaction);
    return first_failure != vorn::ok ? first_failure : ended;
}

void _sdkmgr_storage_inflight_release(sdkmgr_storage_inflight* inflight) {
    if (!inflight || inflight->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    vorn_event_delete(inflight->event);
    vorn::destroy(inflight);
}
