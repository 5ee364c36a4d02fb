#include "lookup/cache/store.h"

#include <iterator>

#include "runtime/core/memory.h"
#include "runtime/core/time.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_cache_store");

namespace sdkmgr::cache {
namespace {

using storage::Handle;

constexpr const char* format_version = "1.0.0";
constexpr int64_t shortest_lifetime_seconds = 3600;
// What a folder that cannot be kept answers, in the code family of the look-up engine's caches.
constexpr vorn_result location_refused = vorn::failure(vorn::Package::manager_support, vorn::Message::out_of_memory);

struct Field {
    const char* name;
    uint32_t type;
    uint32_t flags;
};
constexpr Field fields[] = {
    {"key", MERVO_STORAGE_FIELD_TEXT, MERVO_STORAGE_FLAG_KEY | MERVO_STORAGE_FLAG_UNIQUE},
    {"value", MERVO_STORAGE_FIELD_BINARY, 0},
    {"timestamp", MERVO_STORAGE_FIELD_INTEGER, 0},
};

// The lock of the word, made by the first that needs it. NULL when no memory is left.
vorn_critsec* lock_of(std::atomic<vorn_critsec*>& word) {
    vorn_critsec* lock = word.load(std::memory_order_acquire);
    if (lock) return lock;
    vorn_critsec* made = nullptr;
    if (vorn_critsec_create(&made) != vorn::ok) return nullptr;
    if (word.compare_exchange_strong(lock, made, std::memory_order_acq_rel)) return made;
    vorn_critsec_delete(made);
    return lock;
}

void delete_lock(std::atomic<vorn_critsec*>& word) {
    if (vorn_critsec* lock = word.exchange(nullptr, std::memory_order_acq_rel)) vorn_critsec_delete(lock);
}

bool has_layout(const Store& store, const mervo_storage_interface& storage, mervo_storage_table_handle table) {
    Handle<mervo_storage_schema_s> schema;
    if (storage.table_schema_get(table, schema.out()) != vorn::ok) return false;
    uint32_t total = 0;
    if (storage.field_count(schema.get(), &total) != vorn::ok || total != std::size(fields)) return false;
    for (uint32_t index = 0; index < total; ++index) {
        const char* name = nullptr;
        uint32_t type = 0;
        uint32_t flags = 0;
        if (storage.field_get(schema.get(), index, &name, &type, &flags) != vorn::ok) return false;
        if (!vorn_string_equal(name, fields[index].name, false)) return false;
        if (index < store.checked_fields && (type != fields[index].type || flags != fields[index].flags)) return false;
    }
    return true;
}

vorn_result create_table(const Store& store, const mervo_storage_interface& storage,
                         mervo_storage_table_handle* table) {
    Handle<mervo_storage_schema_s> schema;
    VORN_TRY(storage.schema_create(&storage, schema.out()));
    for (const Field& field : fields) VORN_TRY(storage.field_add(schema.get(), field.name, field.type, field.flags));
    VORN_TRY(storage.table_create(&storage, store.store_name, store.table_name, store.opened_at, schema.get(), table));
    return _sdkmgr_storage_version_table_write(&storage, store.store_name, store.opened_at, format_version);
}

vorn_result open_table(Store& store) {
    vorn_memory_free(store.opened_at);
    store.opened_at = nullptr;
    VORN_TRY(location_copy(store, &store.opened_at));
    storage::Interface storage;
    VORN_TRY(storage::fetch(&storage));
    Handle<mervo_storage_table_s> table;
    if (storage->table_open(storage.get(), store.store_name, store.table_name, store.opened_at,
                            MERVO_STORAGE_OPEN_CACHE, table.out()) == vorn::ok &&
        !has_layout(store, *storage, table.get())) {
        // A table of another layout is replaced, not read.
        table.reset();
        storage->table_drop(storage.get(), store.store_name, store.table_name, store.opened_at);
    }
    if (!table) VORN_TRY(create_table(store, *storage, table.out()));
    if (!lock_of(store.inflight_lock)) return VORN_FAIL(out_of_memory);

    _sdkmgr_storage_maintenance_init();
    store.storage = storage.take();
    store.table = table.take();
    return vorn::ok;
}

}  // namespace

void inflight_end(sdkmgr_storage_inflight* inflight) {
    if (inflight->event) vorn_event_signal(inflight->event);
    _sdkmgr_storage_inflight_release(inflight);
}

vorn_result location_set(Store& store, const char* path) {
    vorn_critsec* lock = lock_of(store.location_lock);
    char* copy = path ? vorn_string_dup(path) : nullptr;
    if (!lock || !copy) {
        vorn_memory_free(copy);
        return VORN_REPORT(location_refused);
    }
    const vorn::Lock held(lock);
    vorn_memory_free(store.location);
    store.location = copy;
    return vorn::ok;
}

void location_forget(Store& store) {
    const vorn::Lock held(lock_of(store.location_lock));
    vorn_memory_free(store.location);
    store.location = nullptr;
}

vorn_result location_copy(Store& store, char** folder) {
    if (!folder) return VORN_FAIL(invalid_argument);
    *folder = nullptr;
    vorn_critsec* lock = lock_of(store.location_lock);
    if (!lock) return VORN_FAIL(out_of_memory);
    const vorn::Lock held(lock);
    if (store.location && !(*folder = vorn_string_dup(store.location))) return VORN_FAIL(out_of_memory);
    return vorn::ok;
}

vorn_result open(Store& store, void (*opened)()) {
    if (store.opened.load(std::memory_order_acquire)) return vorn::ok;
    vorn_critsec* lock = lock_of(store.open_lock);
    if (!lock) return VORN_FAIL(out_of_memory);
    const vorn::Lock held(lock);
    if (store.opened.load(std::memory_order_relaxed)) return vorn::ok;
    VORN_TRY(open_table(store));
    if (opened) opened();
    store.opened.store(true, std::memory_order_release);
    return vorn::ok;
}

void close(Store& store) {
    const vorn::Lock held(lock_of(store.open_lock));
    if (store.opened.exchange(false, std::memory_order_acq_rel)) {
        {
            const vorn::Lock inflight_held(store.inflight_lock.load(std::memory_order_acquire));
            store.inflight.reset();
        }
        store.storage->table_close(store.table);
        store.storage->release(store.storage);
        store.table = nullptr;
        store.storage = nullptr;
        _sdkmgr_storage_maintenance_shutdown();
    }
    vorn_memory_free(store.opened_at);
    store.opened_at = nullptr;
    location_forget(store);
}

void retire(Store& store) {
    close(store);
    delete_lock(store.inflight_lock);
    delete_lock(store.location_lock);
    delete_lock(store.open_lock);
}

vorn_result key_record(const Store& store, const char* key, Handle<mervo_storage_record_s>* record) {
    VORN_TRY(store.storage->record_create(store.storage, record->out()));
    return store.storage->set_text(record->get(), "key", key);
}

vorn_result find(const Store& store, const char* key, Handle<mervo_storage_record_s>* probe,
                 Handle<mervo_storage_record_s>* record) {
    const mervo_storage_interface& storage = *store.storage;
    VORN_TRY(key_record(store, key, probe));
    Handle<mervo_storage_cursor_s> cursor;
    if (storage.table_query(store.table, probe->get(), cursor.out()) != vorn::ok ||
        storage.cursor_next(cursor.get(), record->out()) != vorn::ok) {
        return VORN_STATUS(not_found);
    }
    return vorn::ok;
}

bool drop(const Store& store, mervo_storage_record_handle probe) {
    return store.storage->record_delete(store.table, probe, nullptr) == vorn::ok;
}

int64_t lifetime_ms(int64_t asked_seconds, int64_t longest_seconds) {
    int64_t seconds = asked_seconds;
    if (seconds < 0 || seconds > longest_seconds) {
        seconds = longest_seconds;
    } else if (seconds < shortest_lifetime_seconds) {
        seconds = shortest_lifetime_seconds;
    }
    return seconds * 1000;
}

bool expired(uint64_t timestamp, int64_t lifetime_ms) {
    uint32_t now_packed = 0;
    vorn_time_local_packed(&now_packed);
    return storage::age_ms(timestamp, vorn_time_now_ms(), now_packed) >= lifetime_ms;
}

vorn_result claim(Store& store, const char* key, const void* owner, bool may_wait, Claim* claim) {
    *claim = {};
    const vorn::Lock held(store.inflight_lock.load(std::memory_order_acquire));
    sdkmgr_storage_inflight* inflight = store.inflight.find(key);
    if (!inflight) {
        auto made = vorn::create<sdkmgr_storage_inflight>();
        if (!made) return VORN_FAIL(out_of_memory);
        made->references.store(1, std::memory_order_relaxed);
        made->event = nullptr;
        made->owner = const_cast<void*>(owner);
        VORN_TRY(store.inflight.insert(key, Inflight(made.take())));
        claim->became_owner = true;
        return vorn::ok;
    }
    if (inflight->owner == owner || !may_wait) return vorn::ok;
    if (!inflight->event) VORN_TRY(vorn_event_create(&inflight->event, false, true));
    inflight->references.fetch_add(1, std::memory_order_relaxed);
    claim->turn = Turn::wait;
    claim->waited = inflight;
    return vorn::ok;
}

void wait_for(sdkmgr_storage_inflight* inflight) {
    vorn_event_wait(inflight->event, vorn::forever);
    _sdkmgr_storage_inflight_release(inflight);
}

void release(Store& store, const char* key, const void* owner) {
    if (!store.opened.load(std::memory_order_acquire)) return;
    const vorn::Lock held(store.inflight_lock.load(std::memory_order_acquire));
    const sdkmgr_storage_inflight* inflight = store.inflight.find(key);
    if (inflight && inflight->owner == owner) store.inflight.remove(key);
}

}  // namespace sdkmgr::cache
