// The statistics upload: a user's stored records built into one document, sent as a submit look-up, and the rows
// that it sent deleted.
#include "datatree/hdo2/hdo2.h"
#include "manager/errors/errors.h"
#include "manager/statistics/layout_table.h"
#include "manager/statistics/statistics.h"
#include "manager/statistics/store.h"
#include "manager/storage/interface.h"
#include "manager/users/user.h"
#include "manager/users/userinfo.h"
#include "mervo/keys.h"
#include "runtime/codec/blob.h"
#include "runtime/codec/identifiers.h"
#include "runtime/containers/stringmap.h"
#include "runtime/containers/vector.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "settings.h"

VORN_SOURCE(manager, "sdkmgr_intf_stats");

using namespace sdkmgr::stats;

namespace {

using sdkmgr::storage::Handle;
using Node = vorn::Ref<vorn_hdo2_node>;
using Row = Handle<mervo_storage_record_s>;

constexpr vorn_result nothing_to_upload = vorn::status(vorn::Package::manager, vorn::Message::not_found);

// The stored XML that one upload takes, tested before each scenario and each event.
constexpr uint64_t upload_limit_bytes = 300000;

// What the look-up of an upload is asked.
constexpr const char* submit_id = "SBMT_STATS";
constexpr const char* submit_source = "acr-stats";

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

// Adds the tree that a row of the table keeps as text in `field` below `parent`, keeps the row as sent and counts
// its bytes; a text that cannot be read is left out, with a warning that names `what`.
vorn_result add_text_row(Payload& payload, TableIndex index, Row row, const char* field, const char* what,
                         vorn_hdo2_node* parent, uint64_t* bytes) {
    const char* text = nullptr;
    storage->get_text(row.get(), field, &text);
    const uint64_t length = vorn_string_length(text);
    const Node tree = parse(text, length);
    if (!tree) {
        VORN_LOG(warning, "A stored statistics %s cannot be read; it is left out", what);
        return vorn::ok;
    }
    VORN_TRY(vorn_hdo2_child_add(parent, tree.get()));
    VORN_TRY(payload.sent[index].add(std::move(row)));
    *bytes += length + 1;
    return vorn::ok;
}

vorn_result add_scenarios(Payload& payload, mervo_storage_record_handle key) {
    return walk(scenario_table, key, [&](Row row) -> vorn_result {
        if (payload.total >= upload_limit_bytes) return vorn::ok;
        return add_text_row(payload, scenario_table, std::move(row), "scenario_blob", "scenario", payload.stats.get(),
                            &payload.total);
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
        return add_text_row(payload, occurrence_table, std::move(occurrence), "occurrence_blob", "occurrence",
                            event.get(), &occurrence_bytes);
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

}  // namespace

vorn_result sdkmgr::stats::user_upload(mervo_user_handle user, mervo_lookup_status_callback status, void* data) {
    if (!sends(user)) return VORN_REPORT(incorrect_usage);
    Payload payload;
    Xml document;
    VORN_TRY(payload_build(user, payload, &document));
    VORN_TRY(VORN_REPORT(submit(user, document.text.get(), status, data)));
    return VORN_REPORT(sent_rows_delete(payload));
}
