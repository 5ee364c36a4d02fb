#include <cstdint>

#include "datatree/hdo/hdo.h"
#include "runtime/codec/compression.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/memory.h"
#include "runtime/core/metrics.h"
#include "runtime/core/random.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/sync.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "service/crypt/crypt.h"
#include "service/query/connection.h"
#include "service/query/package.h"
#include "service/query/response_codes.h"
#include "service/query/tree.h"

VORN_SOURCE(yelt, "vorn_yelt_transaction");

namespace {

// The client's cipher of the process: both ends must know it.
constexpr char client_algorithm[] = "vx-crypt-4";
constexpr uint32_t client_key_version = 2;

vorn_result start_cipher_state() { return yelt_cipher_state_init(client_algorithm, client_key_version); }
vorn_result stop_cipher_state() {
    yelt_cipher_state_done();
    return vorn::ok;
}

constexpr vorn::Step steps[] = {
    vorn::steps::memory,
    vorn::steps::string,
    vorn::steps::threads,
    vorn::steps::hdo,
    vorn::steps::http,
    vorn::steps::crypt,
    vorn::steps::compression,
    vorn::steps::random,
    vorn::steps::time,
    vorn::steps::datatypes,
    {start_cipher_state, stop_cipher_state},
};
constinit vorn::CountedStart package{steps, VORN_SOURCE_NAME("vorn_yelt")};

using Record = vorn::Guarded<yelt_response_record, yelt_response_record_release>;

}  // namespace

struct vorn_yelt_transaction {
    static constexpr uint32_t type_value = 0xAB12CDEF;

    uint32_t magic = type_value;
    vorn_critsec lock;
    vorn::yelt::Node document;
    // The REQUEST children under their IDENT (any letter case), those of one ident in document order, so that a look-up
    // does not walk them all: the look-up engine finds and removes each of its requests in turn.
    vorn::Table<vorn::yelt::Node> requests{vorn::container::multi_value};
    Record response;
    // Last, so that it goes first: a late answer would land in the response.
    vorn::Owned<vorn::yelt::Connection> connection;
};

namespace vorn::yelt {

bool running() { return package.running(); }

}  // namespace vorn::yelt

namespace {

vorn_result check(const vorn_yelt_transaction* transaction) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!transaction) return VORN_FAIL(invalid_argument);
    return transaction->magic == vorn_yelt_transaction::type_value ? vorn::ok : VORN_FAIL(wrong_handle_type);
}

void add_service(vorn::yelt::Connection& connection, const char* name, bool replace) {
    vorn::Block<char>& list = connection.services;
    if (vorn_string_is_empty(list.get()) || replace) {
        list.reset(vorn_string_dup(name));
        connection.services_replaced = replace;
        return;
    }
    if (connection.services_replaced || vorn_string_find(list.get(), name)) return;
    list.reset(vorn_string_printf_alloc("%s-%s", list.get(), name));
}

bool has_ident(vorn_hdo_node* request, const char* ident) {
    const char* given = nullptr;
    return vorn_hdo_attr_get(request, "IDENT", &given) == vorn::ok && vorn_string_equal(given, ident, true);
}

// Attaches a REQUEST whose IDENT is set, and enters what the document holds (a copy, when the node had a parent).
vorn_result attach_request(vorn_yelt_transaction& transaction, vorn_hdo_node* request, const char* ident) {
    vorn_hdo_node* document = transaction.document.get();
    VORN_TRY(vorn_hdo_child_add(document, "REQUEST", request, 0));
    uint32_t count = 0;
    vorn::yelt::Node attached;
    VORN_TRY(vorn_hdo_child_count(document, "REQUEST", &count));
    VORN_TRY(vorn_hdo_child_get(document, "REQUEST", count - 1, attached.out()));
    if (vorn_string_is_empty(ident)) return vorn::ok;
    vorn_hdo_node* entered = attached.get();
    if (const vorn_result result = transaction.requests.insert(ident, std::move(attached))) {
        vorn_hdo_detach(entered);
        return result;
    }
    return vorn::ok;
}

bool in_document(vorn_hdo_node* document, vorn_hdo_node* request) {
    vorn::yelt::Node parent;
    return vorn_hdo_get_parent(request, parent.out()) == vorn::ok && parent.get() == document;
}

// The first REQUEST whose IDENT equals the ident, ignoring ASCII case. Entries that a caller made stale, by changing
// an IDENT or taking a REQUEST out through the tree, are dropped, and the document is walked when the index has none.
vorn_result find_request(vorn_yelt_transaction& transaction, const char* ident, vorn::yelt::Node& request) {
    vorn_hdo_node* document = transaction.document.get();
    for (uint32_t i = 0; vorn_hdo_node* entered = transaction.requests.find(ident, i);) {
        if (in_document(document, entered) && has_ident(entered, ident)) {
            vorn_hdo_addref(entered);
            request.reset(entered);
            return vorn::ok;
        }
        static_cast<void>(transaction.requests.take(ident, i));
    }
    uint32_t count = 0;
    VORN_TRY(vorn_hdo_child_count(document, "REQUEST", &count));
    for (uint32_t i = 0; i < count; ++i) {
        VORN_TRY(vorn_hdo_child_get(document, "REQUEST", i, request.out()));
        if (has_ident(request.get(), ident)) return vorn::ok;
    }
    request.reset();
    return VORN_REPORT(vorn::failure(vorn::Package::hdo, vorn::Message::invalid_path));
}

// Takes the REQUEST out of the index, when it is there under the ident.
void forget_request(vorn_yelt_transaction& transaction, const char* ident, vorn_hdo_node* request) {
    for (uint32_t i = 0; vorn_hdo_node* entered = transaction.requests.find(ident, i); ++i) {
        if (entered == request) {
            static_cast<void>(transaction.requests.take(ident, i));
            return;
        }
    }
}

void on_complete(void* data, yelt_response_record* record, uint8_t* /* abort */) {
    static_cast<vorn_yelt_transaction*>(data)->response = Record(record);
}

vorn_result post(vorn_yelt_transaction& transaction, const char* body, uint64_t length) {
    vorn::yelt::Connection& connection = *transaction.connection;
    while (true) {
        const vorn_result result =
            vorn::yelt::connection_send(connection, vorn::yelt::send::finish_multipart | vorn::yelt::send::wait,
                                        nullptr, body, length, on_complete, &transaction);
        uint8_t retry = 0;
        if (result == vorn::ok || vorn_http_can_retry(connection.http.get(), &retry) != vorn::ok || !retry) {
            return result;
        }
    }
}

vorn_result send(vorn_yelt_transaction& transaction) {
    VORN_TRY(vorn::yelt::connection_prepare(*transaction.connection));
    char* text = nullptr;
    uint64_t length = 0;
    VORN_TRY(vorn_hdo_render_xml_len(transaction.document.get(), "REQUESTS", 1, 1, &text, &length));
    const vorn::Finally free_text([text] { vorn_hdo_free(text); });

    const vorn::Stopwatch stopwatch;
    const vorn_result result = post(transaction, text, length);
    VORN_LOG_METRICS(stopwatch, "http post", length, result, nullptr);
    return result;
}

vorn_result set_format(vorn_hdo_node* document, const char* language, const char* preset, const char* encoding) {
    vorn::yelt::Node format;
    VORN_TRY(vorn::yelt::child(document, "FORMAT", format));
    if (vorn_string_to_uint(language) < 1000) {
        VORN_TRY(vorn::yelt::put_value(format.get(), "LANG", language));
        if (encoding) VORN_TRY(vorn::yelt::put_value(format.get(), "ENCODING", encoding));
    }
    if (vorn_string_is_empty(preset)) return vorn::ok;
    vorn::yelt::Node context;
    VORN_TRY(vorn::yelt::new_child(format.get(), "LANGUAGECONTEXT", true, context));
    return vorn::yelt::put_value(context.get(), "PRESET", preset);
}

vorn_result followup(vorn_yelt_transaction& given, vorn_yelt_transaction** out) {
    const vorn::yelt::Connection& from = *given.connection;
    vorn::Ref<vorn_yelt_transaction> made;
    VORN_TRY(vorn_yelt_transaction_create(made.out(), from.client_id.get(), from.progress, from.progress_data));
    vorn::yelt::Connection& to = *made->connection;
    if (from.options.record()) VORN_TRY(to.options.copy_from(from.options));

    vorn::yelt::Node hello;
    const vorn_result found =
        vorn_hdo_vxpath_get_node(given.document.get(), "REQUEST[@CMD=\"HELLO\"]", nullptr, 0, hello.out());
    if (found == vorn::ok) {
        vorn::yelt::Node copy;
        VORN_TRY(vorn_hdo_copy(hello.get(), copy.out(), 1));
        const char* ident = nullptr;
        vorn_hdo_attr_get(copy.get(), "IDENT", &ident);
        VORN_TRY(attach_request(*made, copy.get(), ident));
    } else if (!vorn_not_found(found)) {
        return found;
    }
    if (from.services) {
        to.services.reset(vorn_string_dup(from.services.get()));
        if (!to.services) return VORN_FAIL(out_of_memory);
    }
    to.services_replaced = from.services_replaced;
    *out = made.take();
    return vorn::ok;
}

}  // namespace

vorn_result vorn_yelt_initialize() { return package.initialize(); }
vorn_result vorn_yelt_shutdown() { return package.shutdown(); }

vorn_result vorn_yelt_transaction_create(vorn_yelt_transaction** out, const char* client_id,
                                         yelt_progress_callback progress, void* progress_data) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!out || !client_id) return VORN_FAIL(invalid_argument);
    auto transaction = vorn::create<vorn_yelt_transaction>();
    if (!transaction) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn::yelt::connection_create(transaction->connection, client_id, progress, progress_data));
    VORN_TRY(vorn_hdo_create(transaction->document.out()));
    *out = transaction.take();
    return vorn::ok;
}

vorn_result vorn_yelt_transaction_release(vorn_yelt_transaction* transaction) {
    if (!transaction) return vorn::ok;
    VORN_TRY(check(transaction));
    transaction->magic = 0;
    vorn::destroy(transaction);
    return vorn::ok;
}

vorn_result vorn_yelt_transaction_add_request(vorn_yelt_transaction* transaction, vorn_hdo_node* request,
                                              const char* ident, const char* service, uint8_t replace) {
    VORN_TRY(check(transaction));
    if (!request || !service || vorn_string_is_empty(ident)) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(transaction->lock);
    VORN_TRY(vorn_hdo_attr_set(request, "IDENT", ident));
    VORN_TRY(attach_request(*transaction, request, ident));
    add_service(*transaction->connection, service, replace != 0);
    return vorn::ok;
}

vorn_result vorn_yelt_transaction_set_option(vorn_yelt_transaction* transaction, const char* key, const char* value) {
    VORN_TRY(check(transaction));
    if (!key) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(transaction->lock);
    return transaction->connection->options.insert(key, value);
}

vorn_result vorn_yelt_transaction_set_format(vorn_yelt_transaction* transaction, const char* language,
                                             const char* preset, const char* encoding) {
    VORN_TRY(check(transaction));
    if (vorn_string_is_empty(language) || !transaction->document) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(transaction->lock);
    return set_format(transaction->document.get(), language, preset, encoding);
}

vorn_result vorn_yelt_transaction_get_format(vorn_yelt_transaction* transaction, const char** language,
                                             const char** preset, const char** encoding) {
    VORN_TRY(check(transaction));
    const auto read = [&](const char* path, const char** out) {
        if (!out) return;
        *out = nullptr;
        vorn_hdo_vxpath_get_string(transaction->document.get(), path, nullptr, 0, out);
    };
    read("FORMAT/$LANG", language);
    read("FORMAT/LANGUAGECONTEXT/$PRESET", preset);
    read("FORMAT/$ENCODING", encoding);
    return vorn::ok;
}

vorn_result vorn_yelt_transaction_send(vorn_yelt_transaction* transaction) {
    VORN_TRY(check(transaction));
    const vorn::Lock held(transaction->lock);
    return VORN_REPORT(send(*transaction));
}

vorn_result vorn_yelt_transaction_get_request(vorn_yelt_transaction* transaction, const char* ident,
                                              vorn_hdo_node** request) {
    VORN_TRY(check(transaction));
    if (!ident || !request || !transaction->document) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(transaction->lock);
    vorn::yelt::Node found;
    VORN_TRY(find_request(*transaction, ident, found));
    *request = found.take();
    return vorn::ok;
}

vorn_result vorn_yelt_transaction_remove_request(vorn_yelt_transaction* transaction, const char* ident,
                                                 vorn_hdo_node** request) {
    VORN_TRY(check(transaction));
    if (!ident || !transaction->document) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(transaction->lock);
    vorn::yelt::Node found;
    VORN_TRY(find_request(*transaction, ident, found));
    VORN_TRY(vorn_hdo_detach(found.get()));
    forget_request(*transaction, ident, found.get());
    if (request) *request = found.take();
    return vorn::ok;
}

vorn_result vorn_yelt_transaction_get_response(vorn_yelt_transaction* transaction, const char* ident,
                                               vorn_stream_record** stream, uint32_t* code) {
    VORN_TRY(check(transaction));
    const vorn::Lock held(transaction->lock);
    if (!transaction->response) return VORN_STATUS(not_found);
    if (vorn_string_is_empty(ident) || !stream) return VORN_FAIL(invalid_argument);
    return yelt_stream_find_response(transaction->response.get(), ident, stream, code);
}

vorn_result vorn_yelt_transaction_create_followup(vorn_yelt_transaction* transaction, vorn_yelt_transaction** out) {
    VORN_TRY(check(transaction));
    if (!out) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(transaction->lock);
    return followup(*transaction, out);
}

vorn_result vorn_yelt_response_code_to_error(uint32_t code, uint32_t* result) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!result) return VORN_FAIL(invalid_argument);
    for (const vorn::yelt::CodeRow& row : vorn::yelt::exact_codes) {
        if (row.code == code) {
            *result = vorn::failure(vorn::Package::yelt, row.message);
            return vorn::ok;
        }
    }
    const uint32_t digit = code / 10000;
    if (digit == 1) {
        *result = vorn::ok;
    } else if (digit >= 2 && digit <= std::size(vorn::yelt::class_messages)) {
        *result = vorn::failure(vorn::Package::yelt, vorn::yelt::class_messages[digit - 1]);
    } else {
        *result = vorn::failure(vorn::Package::yelt, vorn::Message::unknown_response_code);
    }
    return vorn::ok;
}
