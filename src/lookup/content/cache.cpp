#include "lookup/content/cache.h"

#include <atomic>

#include "lookup/cache/store.h"
#include "runtime/codec/md5.h"
#include "runtime/core/memory.h"
#include "runtime/core/sync.h"
#include "runtime/core/time.h"
#include "runtime/text/string.h"
#include "service/content/content.h"

VORN_SOURCE(manager, "sdkmgr_content_cache");

namespace {

using sdkmgr::content::Status;
using sdkmgr::storage::Handle;

constexpr const char* audit_name = "mervo_content_cache";
constexpr uint64_t key_size = 33;

// The data keys that name the content, in the order the key is made of them. The tag is not among them.
constexpr const char* keyed_data[] = {mervo_content_data_id, mervo_content_data_origin, mervo_content_data_size,
                                      mervo_content_data_type};

// The timestamp's type and flags are not checked: older stores differ there.
constinit sdkmgr::cache::Store store{"vx_cachc.vxdb", "mervo_content", 2};
constinit std::atomic<sdkmgr_storage_audit*> audit{nullptr};

void count(std::atomic<uint32_t> sdkmgr_storage_audit::*counter) {
    if (sdkmgr_storage_audit* counters = audit.load(std::memory_order_acquire)) {
        (counters->*counter).fetch_add(1, std::memory_order_relaxed);
    }
}

void audit_take() {
    sdkmgr_storage_audit* counters = nullptr;
    _sdkmgr_storage_audit_get(audit_name, &counters);
    audit.store(counters, std::memory_order_release);
}

constexpr sdkmgr::storage::StoreHooks hooks{
    .open = _sdkmgr_content_cache_open,
    .location_copy = _sdkmgr_content_cache_location_copy,
    .location_set = _sdkmgr_content_cache_location_set,
    .compact = nullptr,
    .flush = nullptr,
    .validate = nullptr,
};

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

void drop(mervo_storage_record_handle probe) {
    if (sdkmgr::cache::drop(store, probe)) count(&sdkmgr_storage_audit::deleted);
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
    const mervo_storage_interface& storage = *store.storage;
    Handle<mervo_storage_record_s> probe;
    Handle<mervo_storage_record_s> record;
    VORN_TRY(sdkmgr::cache::find(store, key, &probe, &record));
    uint64_t timestamp = 0;
    storage.get_u64(record.get(), "timestamp", &timestamp);
    if (sdkmgr::cache::expired(
            timestamp, sdkmgr::cache::lifetime_ms(request.expiration, sdkmgr::storage::default_expiry_seconds))) {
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

}  // namespace

vorn_result _sdkmgr_content_cache_init() {
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::content_cache, &hooks);
    return vorn::ok;
}

void _sdkmgr_content_cache_shutdown() {
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::content_cache, nullptr);
    _sdkmgr_content_cache_close();
    sdkmgr::cache::retire(store);
}

vorn_result _sdkmgr_content_cache_location_set(const char* path) { return sdkmgr::cache::location_set(store, path); }

vorn_result _sdkmgr_content_cache_location_copy(char** folder) { return sdkmgr::cache::location_copy(store, folder); }

vorn_result _sdkmgr_content_cache_open() { return sdkmgr::cache::open(store, audit_take); }

void _sdkmgr_content_cache_close() {
    audit.store(nullptr, std::memory_order_release);
    sdkmgr::cache::close(store);
}

vorn_result _sdkmgr_content_cache_read(sdkmgr_content_request* request, uint8_t decode, void** data, uint64_t* size) {
    if (!request || !data || !size) return VORN_FAIL(invalid_argument);
    if (!store.opened.load(std::memory_order_acquire)) return VORN_STATUS(not_found);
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

        sdkmgr::cache::Claim claim;
        VORN_TRY(sdkmgr::cache::claim(store, key, request, true, &claim));
        if (claim.turn == sdkmgr::cache::Turn::fetch) {
            request->inflight_key.reset(vorn_string_dup(key));
            if (!request->inflight_key) return VORN_FAIL(out_of_memory);
            sdkmgr::content::report(*request, Status::cache_miss);
            return VORN_STATUS(not_found);
        }
        count(&sdkmgr_storage_audit::contend);
        sdkmgr::cache::wait_for(claim.waited);
    }
}

vorn_result _sdkmgr_content_cache_write(sdkmgr_content_request* request, const void* data, uint64_t size) {
    if (!request) return VORN_FAIL(invalid_argument);
    if (!store.opened.load(std::memory_order_acquire) || request->expiration == 0) return vorn::ok;
    char computed[key_size];
    const char* key = request->inflight_key.get();
    if (!key) {
        VORN_TRY(key_of(*request, computed));
        key = computed;
    }
    Handle<mervo_storage_record_s> record;
    VORN_TRY(sdkmgr::cache::key_record(store, key, &record));
    VORN_TRY(store.storage->set_binary(record.get(), "value", data, size));
    VORN_TRY(store.storage->set_u64(record.get(), "timestamp", vorn_time_now_ms()));
    VORN_TRY(store.storage->record_write(store.table, record.get(), nullptr));
    count(&sdkmgr_storage_audit::write);
    return vorn::ok;
}

vorn_result _sdkmgr_content_cache_inflight_release(sdkmgr_content_request* request) {
    if (!request) return VORN_FAIL(invalid_argument);
    const vorn::Block<char> key(request->inflight_key.take());
    if (key) sdkmgr::cache::release(store, key.get(), request);
    return vorn::ok;
}
