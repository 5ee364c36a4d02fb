// The query-response cache: which answers it keeps by the policy table, their keys, reading an answer for a request
// (chained requests included), and writing the answers of a look-up.
#include "lookup/cache/query_cache.h"

#include <atomic>

#include "datatree/hdo/hdo.h"
#include "lookup/cache/policy_table.h"
#include "lookup/cache/store.h"
#include "lookup/engine/engine.h"
#include "runtime/codec/blob.h"
#include "runtime/codec/md5.h"
#include "runtime/core/memory.h"
#include "runtime/core/time.h"
#include "runtime/io/stream.h"
#include "runtime/log/log.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "runtime/xml/parser.h"
#include "service/query/query.h"
#include "service/query/response_codes.h"
#include "settings.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt_cache");

namespace {

namespace policy = sdkmgr::lookup::cache_policy;
namespace status = sdkmgr::lookup::status;
namespace mode = sdkmgr::lookup::mode;
using sdkmgr::storage::Handle;
using Audit = std::atomic<uint32_t> sdkmgr_storage_audit::*;

constexpr uint64_t key_size = 33;
constexpr uint8_t encode_flags = vorn::blob_flag::enciphered | vorn::blob_flag::compressed;
constexpr const char* cleanup_task = "mervo_query_cache_cleanup";

// The answer to a chained request whose input request has no match to chain from.
constexpr char chained_input_not_found[] =
    "<RESPONSE CODE=\"50002\" SCOPE=\"REQUEST\"><ERROR><RETRY>N</RETRY><MESSAGE>YELT: Chained input not "
    "found</MESSAGE><CODE>50002</CODE></ERROR></RESPONSE>";

// Every field is checked: a store whose timestamp has another type is replaced.
constinit sdkmgr::cache::Store store{"vx_cachq.vxdb", "mervo_queries", 3};

constexpr sdkmgr::storage::StoreHooks hooks{
    .open = _sdkmgr_lookup_yelt_cache_open,
    .location_copy = [](char** folder) { return sdkmgr::cache::location_copy(store, folder); },
    .location_set = _sdkmgr_lookup_yelt_cache_location_set,
    .compact = nullptr,
    .flush = nullptr,
    .validate = nullptr,
};

bool is_open() { return store.opened.load(std::memory_order_acquire); }

// The counters of a request type, by its code in eight hexadecimal digits.
void count(uint32_t type_code, Audit counter) {
    char name[9];
    vorn_string_snprintf(name, sizeof name, "%08x", type_code);
    sdkmgr_storage_audit* audit = nullptr;
    if (_sdkmgr_storage_audit_get(name, &audit) == vorn::ok && audit) {
        (audit->*counter).fetch_add(1, std::memory_order_relaxed);
    }
}

// The callback hears {size 8, status}; what it leaves in the abort byte is not read.
void report(const sdkmgr_lookup_yelt_context& context, uint32_t status) {
    if (!context.status) return;
    const uint32_t record[2] = {8, status};
    uint8_t abort = 0;
    context.status(context.status_data, record, &abort);
}

bool is_chained(uint32_t type_code) { return vorn::yelt::class_of(type_code) == vorn::yelt::input_class::chained; }

// A chained request's type once its input is known: it takes a TUI, and the kinds 19 and 20 become 11.
uint32_t direct_form(uint32_t type_code) {
    uint32_t kind = vorn::yelt::kind_of(type_code);
    if (kind == 19 || kind == 20) kind = 11;
    return (type_code & ~0xFFFFu) | (vorn::yelt::input_class::tui << 8) | kind;
}

// ---- Keys ----

// The text that names a request: the text at the row's ident path, or the whole REQUEST without its IDENT.
vorn_result base_text(vorn_hdo_node* request, const policy::Row& row, vorn::Block<char>* text) {
    if (row.ident_path) {
        const char* found = nullptr;
        VORN_TRY(vorn_hdo_vxpath_get_string(request, row.ident_path, nullptr, 0, &found));
        text->reset(vorn_string_dup(found ? found : ""));
        return *text ? vorn::ok : VORN_FAIL(out_of_memory);
    }
    vorn::Block<char> ident;
    const char* current = nullptr;
    if (vorn_hdo_attr_get(request, "IDENT", &current) == vorn::ok && current) {
        ident.reset(vorn_string_dup(current));
        if (!ident) return VORN_FAIL(out_of_memory);
        VORN_TRY(vorn_hdo_attr_remove(request, "IDENT"));
    }
    char* rendered = nullptr;
    const vorn_result result = vorn_hdo_render_xml(request, "REQUEST", 0, 1, &rendered);
    if (ident) vorn_hdo_attr_set(request, "IDENT", ident.get());
    VORN_TRY(result);
    text->reset(vorn_string_dup(rendered));
    vorn_hdo_free(rendered);
    return *text ? vorn::ok : VORN_FAIL(out_of_memory);
}

// The digest of the base text, the type code and the language, each with its NUL, and the client text without. Stored
// records are filed under these bytes.
vorn_result key_of(uint32_t type_code, const char* language, const char* client, vorn_hdo_node* request,
                   char (&key)[key_size]) {
    const policy::Row* row = policy::find(type_code);
    if (!row) return VORN_STATUS(not_found);
    vorn::Block<char> base;
    VORN_TRY(base_text(request, *row, &base));
    char code[9];
    vorn_string_snprintf(code, sizeof code, "%08x", type_code);

    vorn_md5_context md5;
    VORN_TRY(vorn_md5_init(&md5));
    VORN_TRY(vorn_md5_update(&md5, base.get(), vorn_string_length(base.get()) + 1));
    VORN_TRY(vorn_md5_update(&md5, code, sizeof code));
    if (language) VORN_TRY(vorn_md5_update(&md5, language, vorn_string_length(language) + 1));
    // Every row keys by the client.
    VORN_TRY(vorn_md5_update(&md5, client, vorn_string_length(client)));
    VORN_TRY(vorn_md5_final(&md5));
    vorn_memory_copy(key, md5.hex, key_size);
    return vorn::ok;
}

const char* language_of(const sdkmgr_lookup_yelt_context& context) {
    const char* language = nullptr;
    vorn_yelt_transaction_get_format(context.transaction.get(), &language, nullptr, nullptr);
    return language;
}

// ---- Reading ----

vorn_result decode(const void* blob, uint64_t size, vorn::Guarded<void, vorn_dataencode_free>* data,
                   uint64_t* data_size) {
    const auto& key = vorn::settings::query_cache_key;
    void* plain = nullptr;
    VORN_TRY(vorn_dataencode_decode(blob, size, &plain, data_size, key.data(), key.size()));
    data->reset(plain);
    return vorn::ok;
}

void free_decoded(void* data) { vorn_dataencode_free(data); }

// A stream that reads the decoded block and frees it at its last release.
vorn_result stream_over(vorn::Guarded<void, vorn_dataencode_free>& data, uint64_t size,
                        vorn::Ref<vorn_stream_record>* stream) {
    VORN_TRY(vorn_stream_create_memory(stream->out(), data.get(), size, free_decoded, data.get()));
    static_cast<void>(data.take());
    return vorn::ok;
}

// Sets the stored answer's revision on the REQUEST. Without one, or where the request takes none, the REQUEST is left
// as it was and the answer cannot be checked.
vorn_result revision_set(const char* answer, const char* revision_path, vorn_hdo_node* request) {
    vorn::Ref<vorn_hdo_node> root;
    char* root_name = nullptr;
    VORN_TRY(vorn_hdo_from_xml(answer, root.out(), &root_name));
    vorn_hdo_free(root_name);
    vorn::Ref<vorn_hdo_node> revision;
    VORN_TRY(vorn_hdo_vxpath_get_node(root.get(), revision_path, nullptr, 0, revision.out()));
    const char* level = nullptr;
    const char* tag = nullptr;
    VORN_TRY(vorn_hdo_vxpath_get_string(revision.get(), "LEVEL", nullptr, 0, &level));
    VORN_TRY(vorn_hdo_vxpath_get_string(revision.get(), "TAG", nullptr, 0, &tag));
    if (!level || !tag) return VORN_STATUS(not_found);
    vorn_result set = vorn_yelt_request_set_data(request, "yelt_lookup_data_rev", level, 0);
    if (set == vorn::ok) set = vorn_yelt_request_set_data(request, "yelt_lookup_data_rev_tag", tag, 0);
    if (set != vorn::ok) {
        vorn_hdo_child_remove(request, "REV", 0, nullptr);
        return vorn_failed(set) ? set : VORN_STATUS(not_found);
    }
    return vorn::ok;
}

// One request being checked.
struct Asked {
    sdkmgr_lookup_yelt_context& context;
    const char* ident;
    sdkmgr_lookup_yelt_slot& slot;
    const policy::Row& row;
    vorn_hdo_node* request;
};

void drop(const Asked& asked, mervo_storage_record_handle probe) {
    if (sdkmgr::cache::drop(store, probe)) count(asked.slot.type_code, &sdkmgr_storage_audit::deleted);
}

// Answers the request from its stored record when there is a usable one; `answered` says whether it did. An expired
// record is kept for a revision check when the request can carry the revision, and deleted otherwise, as is one that
// cannot be decoded.
vorn_result answer_from_store(const Asked& asked, bool* answered) {
    *answered = false;
    sdkmgr_lookup_yelt_context& context = asked.context;
    const uint32_t type_code = asked.slot.type_code;
    const mervo_storage_interface& storage = *store.storage;
    Handle<mervo_storage_record_s> probe;
    Handle<mervo_storage_record_s> record;
    if (sdkmgr::cache::find(store, asked.slot.cache_key, &probe, &record) != vorn::ok) return vorn::ok;

    uint64_t timestamp = 0;
    storage.get_u64(record.get(), "timestamp", &timestamp);
    const bool is_expired = sdkmgr::cache::expired(
        timestamp, sdkmgr::cache::lifetime_ms(context.cache_expiration, asked.row.lifetime_seconds));
    const bool check_revision = is_expired && asked.row.revision_path && context.cache_expiration != 0;
    if (is_expired) {
        count(type_code, &sdkmgr_storage_audit::expire);
        VORN_LOG(debug, "Expired cache record found.");
        if (!check_revision) {
            drop(asked, probe.get());
            return vorn::ok;
        }
    }

    const void* blob = nullptr;
    uint64_t blob_size = 0;
    vorn::Guarded<void, vorn_dataencode_free> plain;
    uint64_t plain_size = 0;
    if (storage.get_binary(record.get(), "value", &blob, &blob_size) != vorn::ok ||
        decode(blob, blob_size, &plain, &plain_size) != vorn::ok) {
        VORN_LOG(error, "Failed decoding response from YELT query cache. Deleting bad record (key: %s)",
                 asked.slot.cache_key);
        drop(asked, probe.get());
        return vorn::ok;
    }
    if (check_revision &&
        revision_set(static_cast<const char*>(plain.get()), asked.row.revision_path, asked.request) != vorn::ok) {
        // An answer whose revision cannot be asked for would never be renewed.
        drop(asked, probe.get());
        return vorn::ok;
    }

    vorn::Ref<vorn_stream_record> stream;
    VORN_TRY(stream_over(plain, plain_size, &stream));
    VORN_TRY(context.raw.insert(asked.ident, std::move(stream)));
    if (check_revision) {
        auto kept = vorn::create<sdkmgr_query_cache_record>();
        if (!kept) return VORN_FAIL(out_of_memory);
        kept->storage = store.storage;
        kept->record = record.take();
        VORN_TRY(context.expired.insert(asked.ident, std::move(kept)));
        count(type_code, &sdkmgr_storage_audit::revchk);
    } else {
        VORN_TRY(vorn_yelt_transaction_remove_request(context.transaction.get(), asked.ident, nullptr));
        if (context.pending > 0) --context.pending;
    }
    count(type_code, &sdkmgr_storage_audit::hits);
    report(context, status::cache_hit);
    *answered = true;
    return vorn::ok;
}

// The walk over one context's requests. A context that owns an in-flight key never waits for another's: two contexts
// that asked the same keys in another order would wait for each other.
struct Walk {
    sdkmgr_lookup_yelt_context& context;
    bool owns_inflight = false;
};

// 0 when the request was answered, 0x10800003 when it is to be sent.
vorn_result check_request(Walk& walk, const char* ident, const policy::Row& row) {
    sdkmgr_lookup_yelt_context& context = walk.context;
    for (;;) {
        sdkmgr_lookup_yelt_slot* slot = context.slots.find(ident);
        if (!slot) return vorn::ok;
        count(slot->type_code, &sdkmgr_storage_audit::total);
        vorn::Ref<vorn_hdo_node> request;
        VORN_TRY(vorn_yelt_transaction_get_request(context.transaction.get(), ident, request.out()));
        report(context, status::cache_check);

        slot->cache_key[0] = '\0';
        VORN_TRY(key_of(slot->type_code, language_of(context), context.client, request.get(), slot->cache_key));
        const Asked asked{context, ident, *slot, row, request.get()};
        bool answered = false;
        VORN_TRY(answer_from_store(asked, &answered));
        if (answered) return vorn::ok;
        count(slot->type_code, &sdkmgr_storage_audit::miss);

        sdkmgr::cache::Claim claim;
        VORN_TRY(sdkmgr::cache::claim(store, slot->cache_key, &context, !walk.owns_inflight, &claim));
        if (claim.turn == sdkmgr::cache::Turn::fetch) {
            if (claim.became_owner) {
                walk.owns_inflight = true;
                // The answer may have been written between the miss and the claim.
                VORN_TRY(answer_from_store(asked, &answered));
                if (answered) {
                    sdkmgr::cache::release(store, slot->cache_key, &context);
                    return vorn::ok;
                }
            }
            report(context, status::cache_miss);
            return VORN_STATUS(not_found);
        }
        count(slot->type_code, &sdkmgr_storage_audit::contend);
        request.reset();
        sdkmgr::cache::wait_for(claim.waited);
    }
}

vorn_result respond_chained_input_not_found(sdkmgr_lookup_yelt_context& context, const char* ident) {
    vorn::Ref<vorn_stream_record> stream;
    VORN_TRY(vorn_stream_create_memory(stream.out(), chained_input_not_found, sizeof chained_input_not_found - 1,
                                       nullptr, nullptr));
    VORN_TRY(context.raw.insert(ident, std::move(stream)));
    VORN_TRY(vorn_yelt_transaction_remove_request(context.transaction.get(), ident, nullptr));
    if (context.pending > 0) --context.pending;
    return vorn::ok;
}

// The parsed answer of the request that a chained REQUEST takes its input from.
vorn_result chained_input(sdkmgr_lookup_yelt_context& context, vorn_hdo_node* request, vorn::Ref<vorn_hdo_node>* input,
                          uint32_t* code) {
    const char* input_ident = nullptr;
    VORN_TRY(vorn_hdo_vxpath_get_string(request, "INPUT_LOCATOR/$IDENT", nullptr, 0, &input_ident));
    if (!input_ident) return VORN_STATUS(not_found);
    return _sdkmgr_lookup_yelt_response_get(&context, input_ident, input->out(), code);
}

// A chained request whose input request has an answer takes its TUI and is checked like a direct one; one whose input
// has no match is answered with CODE 50002. One whose input request has no answer yet is sent as it is.
vorn_result resolve_chained(Walk& walk, const char* ident, sdkmgr_lookup_yelt_slot& slot) {
    sdkmgr_lookup_yelt_context& context = walk.context;
    vorn::Ref<vorn_hdo_node> request;
    VORN_TRY(vorn_yelt_transaction_get_request(context.transaction.get(), ident, request.out()));
    vorn::Ref<vorn_hdo_node> input;
    uint32_t code = 0;
    const vorn_result found = chained_input(context, request.get(), &input, &code);
    if (vorn_not_found(found)) return vorn::ok;
    VORN_TRY(found);

    vorn_result located = VORN_STATUS(not_found);
    if (code == vorn::yelt::code::success || code == vorn::yelt::code::single_match) {
        located = vorn_yelt_request_set_input_locator(request.get(), input.get());
        if (vorn_failed(located) && !vorn_not_found(located)) return located;
    }
    if (located != vorn::ok) return respond_chained_input_not_found(context, ident);

    slot.type_code = direct_form(slot.type_code);
    const policy::Row* row = policy::find(slot.type_code);
    if (!row || row->use == policy::not_cached) return vorn::ok;
    request.reset();
    return check_request(walk, ident, *row);
}

// ---- Writing ----

// Writes the record. A full store starts its clean-up and tells the caller; the look-up goes on.
vorn_result put(const sdkmgr_lookup_yelt_context& context, uint32_t type_code, const char* key, const void* blob,
                uint64_t size, mervo_storage_transaction_handle transaction) {
    const mervo_storage_interface& storage = *store.storage;
    Handle<mervo_storage_record_s> record;
    VORN_TRY(sdkmgr::cache::key_record(store, key, &record));
    VORN_TRY(storage.set_binary(record.get(), "value", blob, size));
    VORN_TRY(storage.set_u64(record.get(), "timestamp", vorn_time_now_ms()));
    const vorn_result written = storage.record_write(store.table, record.get(), transaction);
    if (vorn::message_of(written) == vorn::Message::file_too_large) {
        report(context, status::cache_full);
        _sdkmgr_storage_cleanup_start(static_cast<uint32_t>(sdkmgr::storage::StoreId::query_cache), store.opened_at,
                                      cleanup_task, 1, 1);
        count(type_code, &sdkmgr_storage_audit::full);
        return vorn::ok;
    }
    count(type_code, &sdkmgr_storage_audit::write);
    return written;
}

// Renews a record kept for a revision check: the service has no newer answer.
vorn_result renew(sdkmgr_lookup_yelt_context& context, const char* ident,
                  mervo_storage_transaction_handle transaction) {
    const vorn::Owned<sdkmgr_query_cache_record> kept = context.expired.take(ident);
    if (!kept || !kept->record) return vorn::ok;
    VORN_TRY(store.storage->set_u64(kept->record, "timestamp", vorn_time_now_ms()));
    return store.storage->record_write(store.table, kept->record, transaction);
}

// The key of a slot after the send. A chained request that went out unresolved is filed under its direct form, with
// the input that its input request's answer gives.
vorn_result written_key(sdkmgr_lookup_yelt_context& context, const char* ident, const sdkmgr_lookup_yelt_slot& slot,
                        uint32_t type_code, char (&key)[key_size]) {
    if (!is_chained(slot.type_code) && slot.cache_key[0]) {
        vorn_memory_copy(key, slot.cache_key, key_size);
        return vorn::ok;
    }
    vorn::Ref<vorn_hdo_node> request;
    VORN_TRY(vorn_yelt_transaction_get_request(context.transaction.get(), ident, request.out()));
    if (is_chained(slot.type_code)) {
        vorn::Ref<vorn_hdo_node> input;
        uint32_t code = 0;
        VORN_TRY(chained_input(context, request.get(), &input, &code));
        vorn::Ref<vorn_hdo_node> resolved;
        VORN_TRY(vorn_hdo_copy(request.get(), resolved.out(), 1));
        VORN_TRY(vorn_yelt_request_set_input_locator(resolved.get(), input.get()));
        request = std::move(resolved);
    }
    return key_of(type_code, language_of(context), context.client, request.get(), key);
}

// Whether the text holds a whole element: the answer may end inside its RESPONSE.
bool ends_its_root(const char* text, uint64_t length) {
    struct Depth {
        uint32_t open = 0;
        bool closed = false;
    } depth;
    const auto on_event = [](vorn::xml::Event event, void* context, const char*, uint64_t, const char*,
                             uint64_t) -> vorn_result {
        Depth& seen = *static_cast<Depth*>(context);
        if (event == vorn::xml::Event::start) ++seen.open;
        if (event == vorn::xml::Event::end && seen.open > 0 && --seen.open == 0) seen.closed = true;
        return vorn::ok;
    };
    return length > 0 && vorn_xml_parse_buffer(text, length, on_event, &depth) == vorn::ok && depth.closed;
}

// The transaction's answer of one slot, stored unless it is a failure or cut short.
vorn_result write_slot(sdkmgr_lookup_yelt_context& context, const char* ident, const sdkmgr_lookup_yelt_slot& slot,
                       mervo_storage_transaction_handle transaction) {
    const uint32_t type_code = is_chained(slot.type_code) ? direct_form(slot.type_code) : slot.type_code;
    const policy::Row* row = policy::find(type_code);
    if (!row || row->use == policy::not_cached) return vorn::ok;
    vorn::Ref<vorn_stream_record> stream;
    uint32_t code = 0;
    if (vorn_yelt_transaction_get_response(context.transaction.get(), ident, stream.out(), &code) != vorn::ok) {
        return vorn::ok;
    }
    uint32_t mapped = vorn::ok;
    if (vorn_yelt_response_code_to_error(code, &mapped) != vorn::ok || vorn_failed(mapped)) return vorn::ok;

    char key[key_size];
    VORN_TRY(written_key(context, ident, slot, type_code, key));
    if (code == vorn::yelt::code::no_new_revision) return renew(context, ident, transaction);

    vorn::Block<char> text;
    uint64_t length = 0;
    VORN_TRY(vorn_stream_read_all(stream.get(), reinterpret_cast<void**>(text.out()), &length));
    if (!ends_its_root(text.get(), length)) {
        VORN_LOG(debug, "Response of %s not stored: the answer cut it short", ident);
        return vorn::ok;
    }
    const auto& cipher_key = vorn::settings::query_cache_key;
    void* encoded = nullptr;
    uint64_t size = 0;
    VORN_TRY(vorn_dataencode_encode(text.get(), length, &encoded, &size, encode_flags, cipher_key.data(),
                                    cipher_key.size()));
    const vorn::Guarded<void, vorn_dataencode_free> blob(encoded);
    return put(context, type_code, key, blob.get(), size, transaction);
}

// The service's answer replaces what the context kept of the ident, unless it says that nothing changed: a failure
// reaches the caller as it would without a stored record, and the stored record waits for the next try.
void forget_answered(sdkmgr_lookup_yelt_context& context) {
    for (auto [ident, slot] : context.slots) {
        uint32_t code = 0;
        vorn::Ref<vorn_stream_record> stream;
        if (vorn_yelt_transaction_get_response(context.transaction.get(), ident, stream.out(), &code) != vorn::ok ||
            code == vorn::yelt::code::no_new_revision) {
            continue;
        }
        _sdkmgr_lookup_yelt_response_forget(&context, ident);
    }
}

bool writes(const sdkmgr_lookup_yelt_context& context) {
    return is_open() && !(context.mode & mode::no_cache_write) && context.cache_expiration != 0;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_cache_init() {
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::query_cache, &hooks);
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_cache_location_set(const char* path) {
    const vorn_result set = sdkmgr::cache::location_set(store, path);
    if (set != vorn::ok) sdkmgr::cache::location_forget(store);
    return set;
}

vorn_result _sdkmgr_lookup_yelt_cache_open() { return sdkmgr::cache::open(store); }

vorn_result _sdkmgr_lookup_yelt_cache_release() {
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::query_cache, nullptr);
    sdkmgr::cache::retire(store);
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_cache_check(sdkmgr_lookup_yelt_context* context) {
    if (!context) return VORN_FAIL(invalid_argument);
    if (!is_open() || (context->mode & mode::no_cache_read) || !context->transaction) return vorn::ok;

    Walk walk{*context};
    vorn_result result = vorn::ok;
    for (auto [ident, slot] : context->slots) {
        if (is_chained(slot->type_code)) continue;
        const policy::Row* row = policy::find(slot->type_code);
        if (!row) {
            // Checking stops at a type without row: the requests after it are sent.
            result = VORN_STATUS(not_found);
            break;
        }
        if (row->use == policy::not_cached) {
            result = vorn::ok;
            continue;
        }
        result = check_request(walk, ident, *row);
    }

    // Chained requests come last, when the answers they take their input from may be there. A miss is no failure: the
    // walk goes on to the next one.
    bool chained = false;
    vorn_result chained_result = vorn::ok;
    for (auto [ident, slot] : context->slots) {
        if (!is_chained(slot->type_code)) continue;
        chained = true;
        chained_result = resolve_chained(walk, ident, *slot);
        if (vorn_failed(chained_result)) return chained_result;
    }
    return chained ? chained_result : result;
}

vorn_result _sdkmgr_lookup_yelt_cache_write(sdkmgr_lookup_yelt_context* context) {
    if (!context) return VORN_FAIL(invalid_argument);
    if (!context->transaction) return vorn::ok;
    forget_answered(*context);
    if (!writes(*context)) return vorn::ok;

    const mervo_storage_interface& storage = *store.storage;
    mervo_storage_transaction_handle transaction = nullptr;
    if (context->slots.size() > 1) VORN_TRY(storage.transaction_begin(&storage, &transaction));
    vorn_result result = vorn::ok;
    for (auto [ident, slot] : context->slots) {
        result = write_slot(*context, ident, *slot, transaction);
        if (vorn_failed(result)) break;
    }
    if (transaction) {
        const vorn_result ended = storage.transaction_end(transaction);
        if (result == vorn::ok) result = ended;
    }
    return result;
}

vorn_result _sdkmgr_lookup_yelt_cache_write_response(sdkmgr_lookup_yelt_context* context, uint32_t type_code,
                                                     vorn_hdo_node* request, vorn_hdo_node* response,
                                                     const char* language) {
    if (!context || !request || !response) return VORN_FAIL(invalid_argument);
    if (!writes(*context)) return vorn::ok;
    const policy::Row* row = policy::find(type_code);
    if (!row) return VORN_STATUS(not_found);
    if (row->use == policy::not_cached) return vorn::ok;
    char key[key_size];
    VORN_TRY(key_of(type_code, language, context->client, request, key));

    char* rendered = nullptr;
    uint64_t length = 0;
    VORN_TRY(vorn_hdo_render_xml_len(response, "RESPONSE", 0, 1, &rendered, &length));
    const vorn::Guarded<char, vorn_hdo_free> text(rendered);
    const auto& cipher_key = vorn::settings::query_cache_key;
    void* encoded = nullptr;
    uint64_t size = 0;
    // The stored text of a rendered answer keeps its NUL.
    VORN_TRY(vorn_dataencode_encode(text.get(), length + 1, &encoded, &size, encode_flags, cipher_key.data(),
                                    cipher_key.size()));
    const vorn::Guarded<void, vorn_dataencode_free> blob(encoded);
    return put(*context, type_code, key, blob.get(), size, nullptr);
}

vorn_result _sdkmgr_lookup_yelt_cache_inflight_release(sdkmgr_lookup_yelt_context* context) {
    if (!context) return VORN_FAIL(invalid_argument);
    for (auto [ident, slot] : context->slots) {
        if (slot->cache_key[0]) sdkmgr::cache::release(store, slot->cache_key, context);
    }
    return vorn::ok;
}
