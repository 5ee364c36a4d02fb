// The statistics store and its worker: ended records wait in a queue, the worker writes them into vx_stats.vxdb and,
// asked for a user, uploads that user's stored records as one submit look-up and deletes what it sent.
#include <atomic>

#include "datatree/hdo2/hdo2.h"
#include "manager/errors/errors.h"
#include "manager/statistics/layout_table.h"
#include "manager/statistics/statistics.h"
#include "manager/storage/interface.h"
#include "manager/users/user.h"
#include "manager/users/userinfo.h"
#include "mervo/keys.h"
#include "runtime/codec/blob.h"
#include "runtime/codec/identifiers.h"
#include "runtime/codec/md5.h"
#include "runtime/containers/queue.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/vector.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "settings.h"

VORN_SOURCE(manager, "sdkmgr_intf_stats");

namespace {

using sdkmgr::storage::Handle;
using Node = vorn::Ref<vorn_hdo2_node>;
using Row = Handle<mervo_storage_record_s>;
using vorn::container::locked;

constexpr vorn_result incorrect_usage = vorn::failure(vorn::Package::manager, vorn::Message::incorrect_usage);
constexpr vorn_result nothing_to_upload = vorn::status(vorn::Package::manager, vorn::Message::not_found);

using sdkmgr::stats::event_table;
using sdkmgr::stats::FieldLayout;
using sdkmgr::stats::occurrence_table;
using sdkmgr::stats::scenario_table;
using sdkmgr::stats::store_name;
using sdkmgr::stats::table_count;
using sdkmgr::stats::table_layouts;
using sdkmgr::stats::TableIndex;
using sdkmgr::stats::TableLayout;

// The stored XML that one upload takes, tested before each scenario and each event.
constexpr uint64_t upload_limit_bytes = 300000;
constexpr uint64_t upload_interval_ms = 300000;
// The worker only stores and uploads, so it gives way to everything else.
constexpr int32_t worker_priority = -5;

// What the look-up of an upload is asked.
constexpr const char* submit_id = "SBMT_STATS";
constexpr const char* submit_source = "acr-stats";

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

constinit vorn::container::BasicStringMap options{locked};
constinit Line<QueuedRecord> records{locked};
constinit Line<vorn::Owned<QueuedUser>> users{locked};

// Opening the store and starting the worker. Never held by a caller who waits for the store or the service.
constinit std::atomic<vorn_critsec*> module_lock{nullptr};
// One upload or drain at a time; begin, end and queueing never take it.
constinit std::atomic<vorn_critsec*> upload_lock{nullptr};

constinit std::atomic<bool> store_open{false};
constinit const mervo_storage_interface* storage = nullptr;  // set before store_open, kept to the shutdown
constinit mervo_storage_table_handle tables[table_count] = {};
constinit const mervo_lookup_interface* lookup = nullptr;  // under the upload lock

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

// A tree as the store keeps it: XML without declaration, with line breaks.
struct Xml {
    vorn::Guard<char, vorn::ReleaseBy<vorn_hdo2_free>> text;
    uint64_t length = 0;

    vorn_result render(const vorn_hdo2_node* node) {
        return vorn_hdo2_render_xml(node, text.out(), &length, false, true);
    }
};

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

// Writes the queued records into the store. The caller holds the upload lock.
vorn_result queue_drain() {
    if (!store_open.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    if (records.empty()) return vorn::ok;
    mervo_storage_transaction_handle transaction = nullptr;
    VORN_TRY(storage->transaction_begin(storage, &transaction));
    vorn_result result = vorn::ok;
    while (result == vorn::ok && !stopping.load(std::memory_order_acquire)) {
        const QueuedRecord record = records.pop();
        if (!record) break;
        result = record_store(transaction, *record);
        if (result != vorn::ok) VORN_LOG(error, "A statistics record could not be stored: 0x%08X", result);
    }
    const vorn_result ended = storage->transaction_end(transaction);
    return result != vorn::ok ? result : ended;
}

// ---- Uploading ----

using RowList = vorn::Vector<Row>;

struct Payload {
    Node stats;
    uint64_t total = 0;
    RowList sent[table_count];
};

bool is_end(vorn_result result) { return vorn::message_of(result) == vorn::Message::end_of_records; }

// Walks the rows that `key` selects; a query that matches nothing is an empty walk. `each` answers false to stop.
vorn_result walk(TableIndex index, mervo_storage_record_handle key, auto each) {
    Handle<mervo_storage_cursor_s> cursor;
    const vorn_result queried = storage->table_query(tables[index], key, cursor.out());
    if (vorn_not_found(queried) && !vorn_failed(queried)) return vorn::ok;
    VORN_TRY(queried);
    for (;;) {
        Row row;
        const vorn_result next = storage->cursor_next(cursor.get(), row.out());
        if (is_end(next)) return vorn::ok;
        VORN_TRY(next);
        VORN_TRY(each(std::move(row)));
    }
}

// A stored tree, or NULL when its text cannot be read.
Node parse(const char* text, uint64_t length) {
    Node tree;
    if (!text || length == 0 || vorn_hdo2_from_xml(text, length, tree.out()) != vorn::ok) return {};
    return tree;
}

vorn_result sdk_info(mervo_user_handle user, vorn_hdo2_node* stats) {
    Node info;
    VORN_TRY(vorn_hdo2_create("SDK_INFO", info.out()));
    const struct {
        const char* option;
        const char* attribute;
    } attributes[] = {
        {mervo_useroption_info_sdk, "sdk"},
        {mervo_useroption_info_mfg, "mfg"},
        {mervo_useroption_info_os, "os"},
    };
    for (const auto& [option, attribute] : attributes) {
        const char* value = nullptr;
        if (_sdkmgr_user_option_lookup(nullptr, option, &value) == vorn::ok && value) {
            VORN_TRY(vorn_hdo2_attr_set(info.get(), attribute, value));
        }
    }
    const char* uid = nullptr;
    char device[32] = {};
    if (_sdkmgr_user_option_lookup(nullptr, mervo_useroption_info_uid, &uid) != vorn::ok || !uid) {
        const char* field = nullptr;
        if (_sdkmgr_userinfo_field_get(user, "uid", &field) == vorn::ok && field) {
            VORN_TRY(vorn_deviceid_generate(field, vorn_string_length(field) + 1, device, sizeof device));
            uid = device;
        }
    }
    if (uid) VORN_TRY(vorn_hdo2_attr_set(info.get(), "uid", uid));
    return vorn_hdo2_child_add(stats, info.get());
}

vorn_result text_child(vorn_hdo2_node* parent, const char* name, const char* text) {
    Node child;
    VORN_TRY(vorn_hdo2_create(name, child.out()));
    VORN_TRY(vorn_hdo2_value_set_string(child.get(), text));
    return vorn_hdo2_child_add(parent, child.get());
}

vorn_result add_scenarios(Payload& payload, mervo_storage_record_handle key) {
    return walk(scenario_table, key, [&](Row row) -> vorn_result {
        if (payload.total >= upload_limit_bytes) return vorn::ok;
        const char* text = nullptr;
        storage->get_text(row.get(), "scenario_blob", &text);
        const uint64_t length = vorn_string_length(text);
        const Node tree = parse(text, length);
        if (!tree) {
            VORN_LOG(warning, "A stored statistics scenario cannot be read; it is left out");
            return vorn::ok;
        }
        VORN_TRY(vorn_hdo2_child_add(payload.stats.get(), tree.get()));
        VORN_TRY(payload.sent[scenario_table].add(std::move(row)));
        payload.total += length + 1;
        return vorn::ok;
    });
}

// An event's tree with its occurrences, or NULL when its row cannot be read.
vorn_result add_event(Payload& payload, Row row) {
    const void* blob = nullptr;
    uint64_t blob_size = 0;
    const char* hash = nullptr;
    vorn::Guard<void, vorn::ReleaseBy<vorn_dataencode_free>> decoded;
    uint64_t decoded_size = 0;
    Node event;
    if (storage->get_binary(row.get(), "event_blob", &blob, &blob_size) == vorn::ok &&
        storage->get_text(row.get(), "event_hash", &hash) == vorn::ok &&
        vorn_dataencode_decode(blob, blob_size, decoded.out(), &decoded_size, vorn::settings::stats_key.data(),
                               vorn::settings::stats_key.size()) == vorn::ok) {
        event = parse(static_cast<const char*>(decoded.get()), decoded_size);
    }
    if (!event) {
        VORN_LOG(warning, "A stored statistics event cannot be read; it is left out");
        return vorn::ok;
    }
    Row key;
    VORN_TRY(storage->record_create(storage, key.out()));
    VORN_TRY(storage->set_text(key.get(), "event_hash", hash));
    // A walk that fails abandons the whole build, so its rows can be kept at once.
    uint64_t occurrence_bytes = 0;
    const vorn_result walked = walk(occurrence_table, key.get(), [&](Row occurrence) -> vorn_result {
        const char* text = nullptr;
        storage->get_text(occurrence.get(), "occurrence_blob", &text);
        const uint64_t length = vorn_string_length(text);
        const Node tree = parse(text, length);
        if (!tree) {
            VORN_LOG(warning, "A stored statistics occurrence cannot be read; it is left out");
            return vorn::ok;
        }
        VORN_TRY(vorn_hdo2_child_add(event.get(), tree.get()));
        VORN_TRY(payload.sent[occurrence_table].add(std::move(occurrence)));
        occurrence_bytes += length + 1;
        return vorn::ok;
    });
    if (walked != vorn::ok) return walked;
    VORN_TRY(vorn_hdo2_child_add(payload.stats.get(), event.get()));
    VORN_TRY(payload.sent[event_table].add(std::move(row)));
    payload.total += occurrence_bytes + decoded_size;
    return vorn::ok;
}

vorn_result payload_build(mervo_user_handle user, Payload& payload, Xml* document) {
    if (!store_open.load(std::memory_order_acquire)) return VORN_REPORT(incorrect_usage);
    const char *client_id = nullptr, *client_tag = nullptr;
    VORN_TRY(_sdkmgr_userinfo_client_info_get(user, &client_id, &client_tag, nullptr));
    VORN_TRY(vorn_hdo2_create("STATS", payload.stats.out()));
    VORN_TRY(sdk_info(user, payload.stats.get()));
    vorn::Block<char> client(
        vorn_string_printf_alloc("%s-%s", client_id ? client_id : "", client_tag ? client_tag : ""));
    if (!client) return VORN_FAIL(out_of_memory);
    VORN_TRY(text_child(payload.stats.get(), "CLIENT_ID", client.get()));

    Row key;
    VORN_TRY(storage->record_create(storage, key.out()));
    VORN_TRY(storage->set_text(key.get(), "client_id", client_id ? client_id : ""));
    const vorn_result walked = [&]() -> vorn_result {
        VORN_TRY(add_scenarios(payload, key.get()));
        return walk(event_table, key.get(), [&](Row row) -> vorn_result {
            if (payload.total >= upload_limit_bytes) return vorn::ok;
            return add_event(payload, std::move(row));
        });
    }();
    if (walked != vorn::ok || payload.total == 0) return nothing_to_upload;
    return document->render(payload.stats.get());
}

vorn_result submit(mervo_user_handle user, const char* document, mervo_lookup_status_callback status, void* data) {
    if (!lookup) {
        void* got = nullptr;
        VORN_TRY(_sdkmgr_interfaces_query(MERVO_LOOKUP_INTERFACE, 0, 0, &got));
        lookup = static_cast<const mervo_lookup_interface*>(got);
    }
    auto* instance = const_cast<mervo_lookup_interface*>(lookup);
    mervo_lookup_handle search = nullptr;
    VORN_TRY(lookup->create(instance, status, data, &search));
    const vorn::Finally release([&] { lookup->release_lookup(search); });
    VORN_TRY(lookup->request_add(search, mervo_lookup_type_submit, submit_id, submit_source, 1));
    VORN_TRY(lookup->request_data_set(search, submit_id, mervo_lookup_data_opaque_data, document, 1));
    VORN_TRY(lookup->request_data_set(search, submit_id, mervo_lookup_data_encoding, "PREDEF-ENTITY", 1));
    VORN_TRY(lookup->request_data_set(search, submit_id, mervo_lookup_data_type, "CLIENTSTATS", 1));
    if (const char* url = options.find(mervo_queryopt_service_url)) {
        VORN_TRY(lookup->option_set(search, mervo_lookup_option_serviceurl, url));
    }
    if (const char* interface_name = options.find(mervo_queryopt_network_intf)) {
        VORN_TRY(lookup->option_set(search, mervo_lookup_option_networkintf, interface_name));
    }
    return lookup->execute(search, user, nullptr);
}

vorn_result sent_rows_delete(Payload& payload) {
    mervo_storage_transaction_handle transaction = nullptr;
    VORN_TRY(storage->transaction_begin(storage, &transaction));
    vorn_result first_failure = vorn::ok;
    for (uint32_t index = 0; index < table_count; ++index) {
        for (mervo_storage_record_s* row : payload.sent[index]) {
            const vorn_result result = storage->record_delete(tables[index], row, transaction);
            if (result == vorn::ok) continue;
            if (first_failure == vorn::ok) first_failure = result;
            break;
        }
    }
    const vorn_result ended = storage->transaction_end(transaction);
    return first_failure != vorn::ok ? first_failure : ended;
}

// A user who looks up locally or from the cache alone sends nothing; the rows wait.
bool sends(mervo_user_handle user) {
    const char* mode = nullptr;
    if (_sdkmgr_userinfo_option_get(user, mervo_useroption_lookup_mode, &mode) != vorn::ok || !mode) return true;
    return !vorn_string_equal(mode, mervo_lookupmode_local, false) &&
           !vorn_string_equal(mode, mervo_lookupmode_online_cacheonly, false);
}

// Builds, submits and deletes what was sent. The caller holds the upload lock.
vorn_result user_upload(mervo_user_handle user, mervo_lookup_status_callback status, void* data) {
    if (!sends(user)) return VORN_REPORT(incorrect_usage);
    Payload payload;
    Xml document;
    VORN_TRY(payload_build(user, payload, &document));
    VORN_TRY(VORN_REPORT(submit(user, document.text.get(), status, data)));
    return VORN_REPORT(sent_rows_delete(payload));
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
