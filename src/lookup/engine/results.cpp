// Handing out answers: a request's response as a response data object, checked for the service's CODE and
// restructured where its kind needs it, or as the raw document that the service sent.
#include <span>

#include "datatree/hdo/hdo.h"
#include "lookup/engine/engine.h"
#include "lookup/engine/result_table.h"
#include "lookup/responses/handler_kit.h"
#include "lookup/responses/response.h"
#include "runtime/core/memory.h"
#include "runtime/io/stream.h"
#include "runtime/text/string.h"
#include "service/query/query.h"
#include "service/query/response_codes.h"

// Turns a request's ident into something the caller can read. The object path picks a ResultRow
// from the request's type code, then either reuses a tree that an earlier call built or fetches
// the response, checks its CODE and restructures it. The tree is then wrapped in a response
// object, which leaves together with its provider table. The stream path skips all of that and
// hands out a small holder around the transaction's response stream, to be read and released
// through raw_response_callbacks. Both work on the same context, whose `built` map carries
// restructured trees from one call to the next.
VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

using namespace sdkmgr::lookup;

namespace {

using Node = vorn::Ref<vorn_hdo_node>;

constexpr vorn_result no_response = vorn::status(vorn::Package::yelt, vorn::Message::not_found);

// Returns NULL for a kind without a row. The caller decides what that means, and does so only
// after it has checked the response's CODE.
const ResultRow* row_of(uint32_t type_code) {
    // The genre comparison is on the whole type code, not on the kind: a link request that differs
    // from genre_link_code in a single bit gets link_row.
    if (type_code & vorn::yelt::flag::link) return type_code == genre_link_code ? &genre_link_row : &link_row;
    const uint32_t kind = vorn::yelt::kind_of(type_code);
    // The loop below compares kinds alone and would not see the list_file_set bit, so this test
    // has to come first.
    if (kind == vorn::yelt::kind::list && (type_code & vorn::yelt::flag::list_file_set)) return &list_file_set_row;
    for (const ResultRow& row : result_rows) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

// The service's CODE as a result; a failure is logged and, with the service's message, told to the status callback.
vorn_result code_check(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request,
                       const char* ident, vorn_hdo_node* tree, uint32_t code) {
    uint32_t mapped = 0;
    // Two results are in play: a code that cannot be mapped leaves here with the mapper's own
    // failure, while `mapped` is what the service's code stands for.
    VORN_TRY(vorn_yelt_response_code_to_error(code, &mapped));
    if (mapped == vorn::ok) return vorn::ok;
    // A chained request whose input gave nothing ends as a quiet not-found status, with no log
    // entry and no callback. The same code on a request of another class is treated as an error
    // below.
    if (code == vorn::yelt::code::chained_input_missing &&
        vorn::yelt::class_of(request->type_code) == vorn::yelt::input_class::chained) {
        return VORN_STATUS(not_found);
    }
    VORN_LOG(error, "Request %s's response contains non-successful code: %d", ident, static_cast<int32_t>(code));
    const char* message = nullptr;
    // The callback hears of the failure only when the document carries a message. The mapped
    // result is returned either way.
    if (node_text(tree, "ERROR/$MESSAGE", nullptr, 0, &message) == vorn::ok && message) {
        VORN_LOG(error, "Request %s's response contains message: %s", ident, message);
        error_report(context, mapped, message);
    }
    return vorn_source.pass_on(__LINE__, mapped);
}

// The tree to hand out: the response, or what its kind's restructuring builds of it, which is kept for later calls.
vorn_result delivered(sdkmgr_lookup_yelt_context* context, const sdkmgr_lookup_yelt_request* request, const char* ident,
                      const ResultRow& row, Node& tree, uint32_t* matches) {
    *matches = 0;
    vorn::Ref<vorn_hdo_node> built;
    // Plain and album kinds return from inside the switch with `tree` still the response and
    // nothing kept. Only video and acr reach the code after it, with `built` filled.
    switch (row.delivery) {
        case Delivery::plain: return vorn::ok;
        case Delivery::album: {
            const uint32_t input = vorn::yelt::class_of(request->type_code);
            if (input == vorn::yelt::input_class::tui || input == vorn::yelt::input_class::mui) {
                VORN_TRY(_sdkmgr_lookup_yelt_track_matched_mark(request, tree.get()));
            }
            *matches = node_count(tree.get(), "SEARCH_MATCH/MATCH_LOCATOR");
            // The second path is a fallback, not an addition: 2 search matches and 3 album matches
            // give 2, while 0 and 3 give 3.
            if (*matches == 0) *matches = node_count(tree.get(), "ALBUM_MATCH/ALBUM_LOCATOR");
            return vorn::ok;
        }
        case Delivery::album_id: *matches = node_count(tree.get(), "ALBUM"); return vorn::ok;
        case Delivery::video:
            VORN_TRY(_sdkmgr_lookup_yelt_video_response_build(request, tree.get(), row.context, built.out()));
            break;
        case Delivery::acr:
            VORN_TRY(_sdkmgr_lookup_yelt_acr_response_build(request, tree.get(), row.context, built.out()));
            break;
    }
    // The build took the matches out of the kept response: a later call gets the built tree again.
    VORN_TRY(vorn_hdo_addref(built.get()));
    // The Node made here takes over the reference just added, so the map and `built` own one each.
    // Without the extra reference both would release the same one.
    VORN_TRY(context->built.insert(ident, Node(built.get())));
    tree = std::move(built);
    return vorn::ok;
}

vorn_result holder_release(void* holder) {
    _sdkmgr_stream_holder_release(holder);
    return vorn::ok;
}

constexpr sdkmgr_iostream_callbacks raw_response_callbacks{
    .reserved = nullptr,
    .read = _sdkmgr_lookup_yelt_stream_read,
    .write = nullptr,
    .reset = nullptr,
    .release = holder_release,
};

}  // namespace

// `object` and `table` are written only at the very end, so a failing call leaves them as they
// were. On success the caller owns the response object.
vorn_result _sdkmgr_lookup_yelt_result_get(sdkmgr_lookup_yelt_context* context, const char* ident, void** object,
                                           const sdkmgr_kmo_provider** table) {
    if (!context || !object || !table) return VORN_FAIL(invalid_argument);
    // An empty ident names no request.
    const sdkmgr_lookup_yelt_request* request = vorn_string_is_empty(ident) ? nullptr : context->requests.find(ident);
    if (!request) return VORN_FAIL(incorrect_usage);

    Node tree;
    const ResultRow* row = row_of(request->type_code);
    uint32_t matches = 0;
    // A tree kept by delivered() has already passed code_check, so neither the fetch nor the check
    // is repeated. `matches` can stay 0 because the kinds that are kept, video and acr, have no
    // count.
    if (vorn_hdo_node* built = context->built.find(ident); built && row) {
        VORN_TRY(vorn_hdo_addref(built));
        tree.reset(built);
    } else {
        uint32_t code = 0;
        VORN_TRY(_sdkmgr_lookup_yelt_response_get(context, ident, tree.out(), &code));
        // The CODE is checked before the missing row is reported, so a failed answer of an unknown
        // kind yields the service's error rather than `unfathomable`.
        VORN_TRY(code_check(context, request, ident, tree.get(), code));
        if (!row) return VORN_FAIL(unfathomable);
        VORN_TRY(delivered(context, request, ident, *row, tree, &matches));
    }

    sdkmgr_yelt_response* made = nullptr;
    // The row's locale group is only a default: it is passed when the context has no locale,
    // otherwise the context's own is set below.
    VORN_TRY(_sdkmgr_lookup_yelt_response_create(&made, row->context, context->locale ? nullptr : row->locale_group,
                                                 tree.get(), nullptr, nullptr));
    vorn::Guarded<sdkmgr_yelt_response, _sdkmgr_lookup_yelt_response_release> response(made);
    // The look-up's locale, with a reference of the object's own.
    if (context->locale) VORN_TRY(_sdkmgr_lookup_yelt_map_locale_set(made, context->locale));
    made->match_count = matches;
    *object = response.take();
    *table = _sdkmgr_lookup_yelt_response_provider();
    return vorn::ok;
}

// The CODE is not looked at here: an answer that result_get would refuse can still be read as a
// document.
vorn_result _sdkmgr_lookup_yelt_result_stream_get(sdkmgr_lookup_yelt_context* context, const char* ident, void** stream,
                                                  const sdkmgr_iostream_callbacks** callbacks) {
    if (!context || vorn_string_is_empty(ident) || !stream || !callbacks) return VORN_FAIL(invalid_argument);
    if (!context->transaction) return no_response;
    // The holder is allocated before the response is fetched, so running out of memory leaves no
    // stream reference to give back.
    vorn::Block<vorn_stream_record*> holder = vorn::allocate<vorn_stream_record*>(1);
    if (!holder) return VORN_FAIL(out_of_memory);
    vorn_stream_record* response = nullptr;
    VORN_TRY(vorn_yelt_transaction_get_response(context->transaction.get(), ident, &response, nullptr));
    *holder.get() = response;
    *stream = holder.take();
    *callbacks = &raw_response_callbacks;
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_stream_read(void* holder, void* buffer, uint64_t size, uint64_t* read) {
    if (!holder) return VORN_FAIL(invalid_argument);
    // The holder is a cell that contains the stream pointer, not the stream itself, hence the
    // extra dereference.
    return vorn_stream_read(*static_cast<vorn_stream_record**>(holder), buffer, size, read);
}
