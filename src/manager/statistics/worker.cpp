// The statistics store and its worker: ended records wait in a queue and the worker writes them into vx_stats.vxdb;
// asked for a user, it runs that user's upload (upload.cpp).
#include <atomic>

#include "datatree/hdo2/hdo2.h"
#include "manager/errors/errors.h"
#include "manager/statistics/layout_table.h"
#include "manager/statistics/statistics.h"
#include "manager/statistics/store.h"
#include "manager/storage/interface.h"
#include "manager/users/userinfo.h"
#include "mervo/keys.h"
#include "runtime/codec/blob.h"
#include "runtime/codec/md5.h"
#include "runtime/containers/queue.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "settings.h"

VORN_SOURCE(manager, "sdkmgr_intf_stats");

namespace sdkmgr::stats {

constinit vorn::container::BasicStringMap options{vorn::container::locked};
constinit std::atomic<bool> store_open{false};
constinit const mervo_storage_interface* storage = nullptr;
constinit mervo_storage_table_handle tables[table_count] = {};
constinit const mervo_lookup_interface* lookup = nullptr;

}  // namespace sdkmgr::stats

using namespace sdkmgr::stats;

namespace {

using sdkmgr::storage::Handle;
using Row = Handle<mervo_storage_record_s>;
using vorn::container::locked;

constexpr uint64_t upload_interval_ms = 300000;
// The worker only stores and uploads, so it gives way to everything else.
constexpr int32_t worker_priority = -5;

struct ReleaseRecord {
    void operator()(sdkmgr_stats_record* record) const { _sdkmgr_stats_record_release(record); }
};
using QueuedRecord = vorn::Guard<sdkmgr_stats_record, ReleaseRecord>;

struct QueuedUser {
    QueuedUser() = default;
    QueuedUser(const QueuedUser&) = delete;
    QueuedUser& operator=(const QueuedUser&) = delete;

    mervo_user_handle user = nullptr;  // one reference held
    mervo_lookup_status_callback status = nullptr;
    void* data = nullptr;
    ~QueuedUser() {
        if (user) _sdkmgr_userinfo_release(user);
    }
};

template <class T>
using Line = vorn::container::BasicLine<T, vorn_queue_record, vorn_queue_create, vorn_queue_push, vorn_queue_pop>;

// ---- The module's state, reset by each start ----

constinit Line<QueuedRecord> records{locked};
constinit Line<vorn::Owned<QueuedUser>> users{locked};

// Opening the store and starting the worker. Never held by a caller who waits for the store or the service.
constinit std::atomic<vorn_critsec*> module_lock{nullptr};
// One upload or drain at a time; begin, end and queueing never take it.
constinit std::atomic<vorn_critsec*> upload_lock{nullptr};

constinit vorn_thread_record* worker = nullptr;
constinit vorn_event* wake = nullptr;
constinit std::atomic<bool> running{false};
constinit std::atomic<bool> stopping{false};
constinit uint64_t last_upload_ms = 0;  // the worker's own
constinit std::atomic<uint32_t> wait_ms{60000};

vorn_critsec* lock_of(const std::atomic<vorn_critsec*>& lock) { return lock.load(std::memory_order_acquire); }

// ---- Opening the store ----

bool same_layout(mervo_storage_table_handle table, const TableLayout& wanted) {
    Handle<mervo_storage_schema_s> schema;
    if (storage->table_schema_get(table, schema.out()) != vorn::ok) return false;
    uint32_t count = 0;
    if (storage->field_count(schema.get(), &count) != vorn::ok || count != wanted.count) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        uint32_t type = 0, flags = 0;
        if (storage->field_get(schema.get(), i, &name, &type, &flags) != vorn::ok) return false;
        const FieldLayout& field = wanted.fields[i];
        if (!vorn_string_equal(name, field.name, true) || type != field.type || flags != field.flags) return false;
    }
    return true;
}

// Opens a table of the layout, dropping one of another and making it anew.
vorn_result table_open(const TableLayout& wanted, mervo_storage_table_handle* out) {
    Handle<mervo_storage_table_s> table;
    if (storage->table_open(storage, store_name, wanted.name, nullptr, MERVO_STORAGE_OPEN_EXISTING, table.out()) ==
        vorn::ok) {
        if (same_layout(table.get(), wanted)) {
            *out = table.take();
            return vorn::ok;
        }
        table.reset();
        storage->table_drop(storage, store_name, wanted.name, nullptr);
    }
    Handle<mervo_storage_schema_s> schema;
    VORN_TRY(storage->schema_create(storage, schema.out()));
    for (uint32_t i = 0; i < wanted.count; ++i) {
        VORN_TRY(
            storage->field_add(schema.get(), wanted.fields[i].name, wanted.fields[i].type, wanted.fields[i].flags));
    }
    VORN_TRY(storage->table_create(storage, store_name, wanted.name, nullptr, schema.get(), table.out()));
    *out = table.take();
    return vorn::ok;
}

void store_close() {
    store_open.store(false, std::memory_order_release);
    for (mervo_storage_table_handle& table : tables) {
        if (table) storage->table_close(std::exchange(table, nullptr));
    }
    if (storage) storage->release(std::exchange(storage, nullptr));
}

// ---- Storing records ----

vorn_result write_row(TableIndex index, mervo_storage_transaction_handle transaction, auto fill) {
    Row row;
    VORN_TRY(storage->record_create(storage, row.out()));
    VORN_TRY(fill(row.get()));
    return storage->record_write(tables[index], row.get(), transaction);
}

vorn_result record_store(mervo_storage_transaction_handle transaction, const sdkmgr_stats_record& record) {
    if (!store_open.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    if (record.scenario) {
        Xml xml;
        VORN_TRY(xml.render(record.scenario));
        const auto fill = [&](mervo_storage_record_handle row) {
            VORN_TRY(storage->set_text(row, "client_id", record.client_id));
            VORN_TRY(storage->set_text(row, "scenario_id", record.scenario_id));
            return storage->set_text(row, "scenario_blob", xml.text.get());
        };
        VORN_TRY(write_row(scenario_table, transaction, fill));
    }
    vorn_md5_context digest{};
    if (record.event) {
        Xml xml;
        VORN_TRY(xml.render(record.event));
        vorn_md5_init(&digest);
        vorn_md5_update(&digest, xml.text.get(), xml.length);
        vorn_md5_final(&digest);
        vorn::Guard<void, vorn::ReleaseBy<vorn_dataencode_free>> blob;
        uint64_t blob_size = 0;
        VORN_TRY(vorn_dataencode_encode(xml.text.get(), xml.length, blob.out(), &blob_size,
                                        vorn::blob_flag::enciphered | vorn::blob_flag::compressed,
                                        vorn::settings::stats_key.data(), vorn::settings::stats_key.size()));
        const auto fill = [&](mervo_storage_record_handle row) {
            VORN_TRY(storage->set_text(row, "client_id", record.client_id));
            VORN_TRY(storage->set_binary(row, "event_blob", blob.get(), blob_size));
            return storage->set_text(row, "event_hash", digest.hex);
        };
        VORN_TRY(write_row(event_table, transaction, fill));
    }
    if (record.occurrence) {
        Xml xml;
        VORN_TRY(xml.render(record.occurrence));
        const auto fill = [&](mervo_storage_record_handle row) {
            VORN_TRY(storage->set_text(row, "event_hash", digest.hex));
            return storage->set_text(row, "occurrence_blob", xml.text.get());
        };
        VORN_TRY(write_row(occurrence_table, transaction, fill));
    }
    return vorn::ok;
}

// How far a drain goes: the worker's gives way to the stop, the stop's own takes the whole queue.
enum class Drain { until_stop, whole };

// Writes the queued records into the store. The caller holds the upload lock.
vorn_result queue_drain(Drain extent = Drain::until_stop) {
    if (!store_open.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    if (records.empty()) return vorn::ok;
    mervo_storage_transaction_handle transaction = nullptr;
    VORN_TRY(storage->transaction_begin(storage, &transaction));
    vorn_result result = vorn::ok;
    while (result == vorn::ok && (extent == Drain::whole || !stopping.load(std::memory_order_acquire))) {
        const QueuedRecord record = records.pop();
        if (!record) break;
        result = record_store(transaction, *record);
        if (result != vorn::ok) VORN_LOG(error, "A statistics record could not be stored: 0x%08X", result);
    }
    const vorn_result ended = storage->transaction_end(transaction);
    return result != vorn::ok ? result : ended;
}

// ---- The worker ----

void work(void*) {
    while (!stopping.load(std::memory_order_acquire)) {
        const vorn_result waited = vorn_event_wait(wake, wait_ms.load(std::memory_order_relaxed));
        if (stopping.load(std::memory_order_acquire)) break;
        // The interval runs from the moment an upload is begun.
        const uint64_t now = vorn_time_now_ms();
        if (vorn::message_of(waited) == vorn::Message::timed_out) {
            const vorn::Lock held(lock_of(upload_lock));
            queue_drain();
        } else if (waited == vorn::ok && now - last_upload_ms >= upload_interval_ms) {
            const vorn::Owned<QueuedUser> item = users.pop();
            if (!item) continue;
            const vorn::Lock held(lock_of(upload_lock));
            queue_drain();
            if (stopping.load(std::memory_order_acquire)) break;
            if (const vorn_result uploaded = user_upload(item->user, item->status, item->data)) {
                VORN_LOG(warning, "The statistics upload failed: 0x%08X", uploaded);
            }
            last_upload_ms = now;
        }
    }
}

vorn_result queue_user(mervo_user_handle user, mervo_lookup_status_callback status, void* data) {
    VORN_TRY(VORN_REPORT(_sdkmgr_userinfo_addref(user)));
    auto item = vorn::create<QueuedUser>();
    if (!item) {
        _sdkmgr_userinfo_release(user);
        return VORN_FAIL(out_of_memory);
    }
    // Field by field: a whole QueuedUser assigned would be a temporary that releases the user.
    item->user = user;
    item->status = status;
    item->data = data;
    VORN_TRY(VORN_REPORT(users.push(std::move(item))));
    vorn_event_signal(wake);
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_stats_interface_init() {
    stopping.store(false);
    running.store(false);
    store_open.store(false);
    last_upload_ms = 0;
    vorn_critsec *lock = nullptr, *uploads = nullptr;
    VORN_TRY(vorn_critsec_create(&lock));
    module_lock.store(lock, std::memory_order_release);
    VORN_TRY(vorn_critsec_create(&uploads));
    upload_lock.store(uploads, std::memory_order_release);
    VORN_TRY(records.create());
    VORN_TRY(users.create());
    return _sdkmgr_stats_register();
}

vorn_result _sdkmgr_stats_interface_shutdown() {
    stopping.store(true, std::memory_order_release);
    if (vorn_thread_record* thread = std::exchange(worker, nullptr)) {
        vorn_event_signal(wake);
        vorn_thread_join(thread, vorn::forever);
    }
    running.store(false, std::memory_order_release);
    if (vorn_event* event = std::exchange(wake, nullptr)) vorn_event_delete(event);
    // What was ended before the stop is stored, not uploaded: the next start sends it.
    if (store_open.load(std::memory_order_acquire) && !records.empty()) {
        const vorn::Lock held(lock_of(upload_lock));
        if (const vorn_result stored = queue_drain(Drain::whole)) {
            VORN_LOG(error, "The statistics records ended before the stop could not be stored: 0x%08X", stored);
        }
    }
    records.reset();
    users.reset();
    options.reset();
    if (lookup) lookup->release(std::exchange(lookup, nullptr));
    store_close();
    if (vorn_critsec* lock = module_lock.exchange(nullptr)) vorn_critsec_delete(lock);
    if (vorn_critsec* lock = upload_lock.exchange(nullptr)) vorn_critsec_delete(lock);
    return vorn::ok;
}

vorn_result _sdkmgr_stats_store_open() {
    if (store_open.load(std::memory_order_acquire)) return vorn::ok;
    const vorn::Lock held(lock_of(module_lock));
    if (store_open.load(std::memory_order_acquire)) return vorn::ok;
    sdkmgr::storage::Interface fetched;
    VORN_TRY(sdkmgr::storage::fetch(&fetched));
    storage = fetched.take();
    for (uint32_t index = 0; index < table_count; ++index) {
        if (const vorn_result result = table_open(table_layouts[index], &tables[index])) {
            store_close();
            return VORN_REPORT(result);
        }
    }
    store_open.store(true, std::memory_order_release);
    return vorn::ok;
}

bool _sdkmgr_stats_worker_running() { return running.load(std::memory_order_acquire); }

vorn_result _sdkmgr_stats_worker_start() {
    if (_sdkmgr_stats_worker_running()) return vorn::ok;
    const vorn::Lock held(lock_of(module_lock));
    if (_sdkmgr_stats_worker_running()) return vorn::ok;
    if (!wake) VORN_TRY(VORN_REPORT(vorn_event_create(&wake, false, false)));
    if (!worker) {
        VORN_TRY(VORN_REPORT(_sdkmgr_error_map(vorn_thread_create(work, 0, nullptr, &worker))));
        vorn_thread_set_priority(worker, worker_priority);
    }
    running.store(true, std::memory_order_release);
    return vorn::ok;
}

vorn_result _sdkmgr_stats_enqueue(sdkmgr_stats_record* record) {
    VORN_TRY(_sdkmgr_stats_worker_start());
    uint32_t open = 0;
    if (!record->ended.compare_exchange_strong(open, 1, std::memory_order_acq_rel)) return incorrect_usage;
    record->references.fetch_add(1, std::memory_order_acq_rel);
    if (const vorn_result queued = records.push(QueuedRecord(record))) {
        record->ended.store(0, std::memory_order_release);
        return queued;
    }
    vorn_event_signal(wake);
    return vorn::ok;
}

vorn_result _sdkmgr_stats_upload(mervo_user_handle user, uint8_t now, mervo_lookup_status_callback status, void* data) {
    if (!user) return VORN_FAIL(invalid_argument);
    if (!_sdkmgr_stats_worker_running()) return VORN_REPORT(incorrect_usage);
    if (!now) return queue_user(user, status, data);
    // What the caller has ended goes into this upload.
    const vorn::Lock held(lock_of(upload_lock));
    queue_drain();
    return user_upload(user, status, data);
}

vorn_result _sdkmgr_stats_upload_queue_user(mervo_user_handle user) {
    if (!user) return VORN_FAIL(invalid_argument);
    if (!_sdkmgr_stats_worker_running()) return VORN_REPORT(incorrect_usage);
    return queue_user(user, nullptr, nullptr);
}

vorn_result _sdkmgr_stats_option_set(const char* key, const char* value) {
    const std::string_view name = vorn::view_of(key);
    if ((name != mervo_queryopt_service_url && name != mervo_queryopt_network_intf) || !value) {
        return VORN_FAIL(invalid_argument);
    }
    return VORN_REPORT(options.insert(key, value));
}

void sdkmgr::stats::wait_set(uint32_t milliseconds) { wait_ms.store(milliseconds, std::memory_order_relaxed); }
