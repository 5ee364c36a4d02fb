#include "lookup/content/cache.h"

#include <atomic>

#include "manager/storage/interface.h"
#include "manager/storage/maintenance.h"
#include "runtime/codec/md5.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/memory.h"
#include "runtime/core/sync.h"
#include "runtime/core/time.h"
#include "runtime/text/string.h"
#include "service/content/content.h"

VORN_SOURCE(manager, "sdkmgr_content_cache");

namespace {

using sdkmgr::content::Status;
using sdkmgr::storage::Handle;

constexpr const char* store_name = "vx_cachc.vxdb";
constexpr const char* table_name = "mervo_content";
constexpr const char* format_version = "1.0.0";
constexpr const char* audit_name = "mervo_content_cache";
constexpr int64_t shortest_lifetime_seconds = 3600;
constexpr uint64_t key_size = 33;
// What a folder that cannot be kept answers, in the code family of the look-up engine's caches.
constexpr vorn_result location_refused = vorn::failure(static_cast<vorn::Package>(0xA5), vorn::Message::out_of_memory);

// The data keys that name the content, in the order the key is made of them. The tag is not among them.
constexpr const char* keyed_data[] = {mervo_content_data_id, mervo_content_data_origin, mervo_content_data_size,
                                      mervo_content_data_type};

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

// `opened` is read without the lock; opening and closing take it. The location has a lock of its own, which the store
// maintenance takes inside its module lock; the opening takes that module lock inside the open lock. The in-flight
// table has a lock of its own too, which is never held while a store call runs.
struct Cache {
    std::atomic<bool> opened{false};
    vorn_critsec* open_lock = nullptr;
    vorn_critsec* location_lock = nullptr;
    char* location = nullptr;   // the folder for the next opening
    char* opened_at = nullptr;  // the folder of the open store
    const mervo_storage_interface* storage = nullptr;
    mervo_storage_table_handle table = nullptr;
    vorn_critsec* inflight_lock = nullptr;
    vorn::Global<vorn::Table<sdkmgr_storage_inflight>> inflight{vorn::container::case_sensitive};
    sdkmgr_storage_audit* audit = nullptr;
};

constinit Cache cache;

void count(std::atomic<uint32_t> sdkmgr_storage_audit::*counter) {
    if (cache.audit) (cache.audit->*counter).fetch_add(1, std::memory_order_relaxed);
}

constexpr sdkmgr::storage::StoreHooks hooks{
    .open = _sdkmgr_content_cache_open,
    .location_copy = _sdkmgr_content_cache_location_copy,
    .location_set = _sdkmgr_content_cache_location_set,
    .compact = nullptr,
    .flush = nullptr,
    .validate = nullptr,
};

// ---- Opening ----

bool has_layout(const mervo_storage_interface& storage, mervo_storage_table_handle table) {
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
        // The timestamp's type and flags are not checked: older stores differ there.
        if (index < 2 && (type != fields[index].type || flags != fields[index].flags)) return false;
    }
    return true;
}

vorn_result create_table(const mervo_storage_interface& storage, mervo_storage_table_handle* table) {
    Handle<mervo_storage_schema_s> schema;
    VORN_TRY(storage.schema_create(&storage, schema.out()));
    for (const Field& field : fields) VORN_TRY(storage.field_add(schema.get(), field.name, field.type, field.flags));
    VORN_TRY(storage.table_create(&storage, store_name, table_name, cache.opened_at, schema.get(), table));
    return _sdkmgr_storage_version_table_write(&storage, store_name, cache.opened_at, format_version);
}

vorn_result open_store() {
    vorn_memory_free(cache.opened_at);
    cache.opened_at = nullptr;
    VORN_TRY(_sdkmgr_content_cache_location_copy(&cache.opened_at));
    sdkmgr::storage::Interface storage;
    VORN_TRY(sdkmgr::storage::fetch(&storage));
    Handle<mervo_storage_table_s> table;
    if (storage->table_open(storage.get(), store_name, table_name, cache.opened_at, MERVO_STORAGE_OPEN_CACHE,
                            table.out()) == vorn::ok &&
        !has_layout(*storage, table.get())) {
        table.reset();
        storage->table_drop(storage.get(), store_name, table_name, cache.opened_at);
    }
    if (!table) VORN_TRY(create_table(*storage, table.out()));

    vorn::Owned<vorn_critsec> lock;
    VORN_TRY(vorn_critsec_create(lock.out()));
    _sdkmgr_storage_maintenance_init();
    _sdkmgr_storage_audit_get(audit_name, &cache.audit);
    cache.inflight_lock = lock.take();
    cache.storage = storage.take();
    cache.table = table.take();
    return vorn::ok;
}

// ---- Records ----

vorn_result key_of(const sdkmgr_content_request& request, char (&key)[key_size]) {
    vorn_md5_context md5;
    VORN_TRY(vorn_md5_init(&md5));
    const char* kind = request.content_kind.get();
    VORN_TRY(vorn_md5_update(&md5, kind, vorn_string_length(kind)));
    for (const char* data_key : keyed_data) {
        if (const char* value = request.data.find(data_key)) {
            VORN_TRY(vorn_md5_update(&md5, value, vorn_string_length(value)));
        }
    }
    VORN_TRY(vorn_md5_final(&md5));
    vorn_memory_copy(key, md5.hex, key_size);
    return vorn::ok;
}

vorn_result key_record(const char* key, Handle<mervo_storage_record_s>* record) {
    VORN_TRY(cache.storage->record_create(cache.storage, record->out()));
    return cache.storage->set_text(record->get(), "key", key);
}

void drop(mervo_storage_record_handle probe) {
    if (cache.storage->record_delete(cache.table, probe, nullptr) == vorn::ok) count(&sdkmgr_storage_audit::deleted);
}

int64_t lifetime_ms(const sdkmgr_content_request& request) {
    int64_t seconds = request.expiration;
    if (seconds < 0 || seconds > sdkmgr::storage::default_expiry_seconds) {
        seconds = sdkmgr::storage::default_expiry_seconds;
    }
    if (seconds < shortest_lifetime_seconds) seconds = shortest_lifetime_seconds;
    return seconds * 1000;
}

vorn_result copy_of(const void* bytes, uint64_t size, void** data, uint64_t* out_size) {
    void* copy = vorn_memory_alloc(size ? size : 1);
    if (!copy) return VORN_FAIL(out_of_memory);
    if (size) vorn_memory_copy(copy, bytes, size);
    *data = copy;
    *out_size = size;
    return vorn::ok;
}

// The stored content of the key while it is fresh; an expired or undecodable record is deleted and answers not found.
vorn_result stored(const sdkmgr_content_request& request, const char* key, uint8_t decode, void** data,
                   uint64_t* size) {
    const mervo_storage_interface& storage = *cache.storage;
    Handle<mervo_storage_record_s> probe;
    VORN_TRY(key_record(key, &probe));
    Handle<mervo_storage_cursor_s> cursor;
    Handle<mervo_storage_record_s> record;
    if (storage.table_query(cache.table, probe.get(), cursor.out()) != vorn::ok ||
        storage.cursor_next(cursor.get(), record.out()) != vorn::ok) {
        return VORN_STATUS(not_found);
    }
    uint64_t timestamp = 0;
    storage.get_u64(record.get(), "timestamp", &timestamp);
    uint32_t now_packed = 0;
    vorn_time_local_packed(&now_packed);
    if (sdkmgr::storage::age_ms(timestamp, vorn_time_now_ms(), now_packed) >= lifetime_ms(request)) {
        count(&sdkmgr_storage_audit::expire);
        drop(probe.get());
        return VORN_STATUS(not_found);
    }

    const void* bytes = nullptr;
    uint64_t stored_size = 0;
    VORN_TRY(storage.get_binary(record.get(), "value", &bytes, &stored_size));
    if (decode) {
        void* decoded = nullptr;
        uint64_t decoded_size = 0;
        if (vorn_cds_decode(const_cast<void*>(bytes), stored_size, &decoded, &decoded_size) != vorn::ok) {
            VORN_LOG(error, "Failed decoding response from CDS content cache. Deleting bad record (key: %s)", key);
            drop(probe.get());
            return VORN_STATUS(not_found);
        }
        if (decoded) {
            *data = decoded;
            *size = decoded_size;
            return vorn::ok;
        }
    }
    return copy_of(bytes, stored_size, data, size);
}

// ---- In flight ----

enum class Turn : uint8_t { download, wait };

// Under the in-flight lock: the request downloads the key, or waits for `waited`, which it then holds a reference to.
vorn_result claim(sdkmgr_content_request& request, const char* key, Turn* turn, sdkmgr_storage_inflight** waited) {
    const vorn::Lock held(cache.inflight_lock);
    sdkmgr_storage_inflight* inflight = cache.inflight.find(key);
    if (!inflight) {
        auto made = vorn::create<sdkmgr_storage_inflight>();
        if (!made) return VORN_FAIL(out_of_memory);
        made->references.store(1, std::memory_order_relaxed);
        made->event = nullptr;
        made->owner = &request;
        VORN_TRY(cache.inflight.insert(key, made.get()));
        static_cast<void>(made.take());
        *turn = Turn::download;
        return vorn::ok;
    }
    if (inflight->owner == &request) {
        *turn = Turn::download;
        return vorn::ok;
    }
    if (!inflight->event) VORN_TRY(vorn_event_create(&inflight->event, false, true));
    inflight->references.fetch_add(1, std::memory_order_relaxed);
    *waited = inflight;
    *turn = Turn::wait;
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_content_cache_init() {
    if (!cache.open_lock) VORN_TRY(vorn_critsec_create(&cache.open_lock));
    if (!cache.location_lock) VORN_TRY(vorn_critsec_create(&cache.location_lock));
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::content_cache, &hooks);
    return vorn::ok;
}

void _sdkmgr_content_cache_shutdown() {
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::content_cache, nullptr);
    _sdkmgr_content_cache_close();
    vorn_critsec_delete(cache.open_lock);
    vorn_critsec_delete(cache.location_lock);
    cache.open_lock = nullptr;
    cache.location_lock = nullptr;
}

vorn_result _sdkmgr_content_cache_location_set(const char* path) {
    char* copy = path ? vorn_string_dup(path) : nullptr;
    if (!copy) return VORN_REPORT(location_refused);
    const vorn::Lock held(cache.location_lock);
    vorn_memory_free(cache.location);
    cache.location = copy;
    return vorn::ok;
}

vorn_result _sdkmgr_content_cache_location_copy(char** folder) {
    if (!folder) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(cache.location_lock);
    *folder = nullptr;
    if (cache.location && !(*folder = vorn_string_dup(cache.location))) return VORN_FAIL(out_of_memory);
    return vorn::ok;
}

vorn_result _sdkmgr_content_cache_open() {
    if (cache.opened.load(std::memory_order_acquire)) return vorn::ok;
    if (!cache.open_lock) return VORN_FAIL(not_initialized);
    const vorn::Lock held(cache.open_lock);
    if (cache.opened.load(std::memory_order_relaxed)) return vorn::ok;
    VORN_TRY(open_store());
    cache.opened.store(true, std::memory_order_release);
    return vorn::ok;
}

void _sdkmgr_content_cache_close() {
    const vorn::Lock held(cache.open_lock);
    if (cache.opened.exchange(false, std::memory_order_acq_rel)) {
        cache.inflight.reset();
        vorn_critsec_delete(cache.inflight_lock);
        cache.inflight_lock = nullptr;
        cache.storage->table_close(cache.table);
        cache.storage->release(cache.storage);
        cache.table = nullptr;
        cache.storage = nullptr;
        cache.audit = nullptr;
        _sdkmgr_storage_maintenance_shutdown();
    }
    vorn_memory_free(cache.opened_at);
    cache.opened_at = nullptr;
    const vorn::Lock location_held(cache.location_lock);
    vorn_memory_free(cache.location);
    cache.location = nullptr;
}

vorn_result _sdkmgr_content_cache_read(sdkmgr_content_request* request, uint8_t decode, void** data, uint64_t* size) {
    if (!request || !data || !size) return VORN_FAIL(invalid_argument);
    if (!cache.opened.load(std::memory_order_acquire)) return VORN_STATUS(not_found);
    sdkmgr::content::report(*request, Status::cache_lookup);
    for (;;) {
        char key[key_size];
        VORN_TRY(key_of(*request, key));
        count(&sdkmgr_storage_audit::total);
        const vorn_result found = stored(*request, key, decode, data, size);
        if (found == vorn::ok) {
            count(&sdkmgr_storage_audit::hits);
            sdkmgr::content::report(*request, Status::cache_hit);
            return vorn::ok;
        }
        if (!vorn_not_found(found)) return found;
        count(&sdkmgr_storage_audit::miss);

        Turn turn = Turn::download;
        sdkmgr_storage_inflight* waited = nullptr;
        VORN_TRY(claim(*request, key, &turn, &waited));
        if (turn == Turn::download) {
            request->inflight_key.reset(vorn_string_dup(key));
            if (!request->inflight_key) return VORN_FAIL(out_of_memory);
            sdkmgr::content::report(*request, Status::cache_miss);
            return VORN_STATUS(not_found);
        }
        count(&sdkmgr_storage_audit::contend);
        vorn_event_wait(waited->event, vorn::forever);
        _sdkmgr_storage_inflight_release(waited);
    }
}

vorn_result _sdkmgr_content_cache_write(sdkmgr_content_request* request, const void* data, uint64_t size) {
    if (!request) return VORN_FAIL(invalid_argument);
    if (!cache.opened.load(std::memory_order_acquire) || request->expiration == 0) return vorn::ok;
    char computed[key_size];
    const char* key = request->inflight_key.get();
    if (!key) {
        VORN_TRY(key_of(*request, computed));
        key = computed;
    }
    Handle<mervo_storage_record_s> record;
    VORN_TRY(key_record(key, &record));
    VORN_TRY(cache.storage->set_binary(record.get(), "value", data, size));
    VORN_TRY(cache.storage->set_u64(record.get(), "timestamp", vorn_time_now_ms()));
    VORN_TRY(cache.storage->record_write(cache.table, record.get(), nullptr));
    count(&sdkmgr_storage_audit::write);
    return vorn::ok;
}

vorn_result _sdkmgr_content_cache_inflight_release(sdkmgr_content_request* request) {
    if (!request) return VORN_FAIL(invalid_argument);
    vorn::Block<char> key(request->inflight_key.take());
    if (!key || !cache.opened.load(std::memory_order_acquire)) return vorn::ok;
    sdkmgr_storage_inflight* ended = nullptr;
    {
        const vorn::Lock held(cache.inflight_lock);
        sdkmgr_storage_inflight* inflight = cache.inflight.find(key.get());
        if (!inflight || inflight->owner != request) return vorn::ok;
        ended = cache.inflight.take(key.get());
        if (ended->event) vorn_event_signal(ended->event);
    }
    _sdkmgr_storage_inflight_release(ended);
    return vorn::ok;
}
