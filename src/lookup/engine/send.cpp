// Sending a context's transaction: the query cache answers first, a cache-only context makes its own answers, the rest
// goes to the service; then the HELLO answer is checked and the cache written.
#include "datatree/hdo/hdo.h"
#include "lookup/cache/query_cache.h"
#include "lookup/engine/engine.h"
#include "lookup/engine/execution.h"
#include "runtime/io/stream.h"
#include "runtime/text/format.h"
#include "runtime/xml/escape.h"
#include "service/query/query.h"
#include "service/query/response_codes.h"

// Carries a filled transaction through to answers. The send function lets the cache take what it
// can, then either leaves the remaining requests to the cache-only path or sends them and checks
// HELLO before the cache is written. The cache-only path walks the context's slots and stores a
// synthesized response for those that have no usable one, so that later result calls read it like
// a service answer. The steps share the context's transaction, its pending count and its raw and
// expired maps, and they depend on this order.
VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

namespace lookup = sdkmgr::lookup;
using Context = sdkmgr_lookup_yelt_context;

namespace code = vorn::yelt::code;

// Any result other than ok counts as no longer asked. The fetched node is dropped on return, as
// only its presence matters.
bool still_asked(Context* context, const char* ident) {
    vorn::Ref<vorn_hdo_node> request;
    return vorn_yelt_transaction_get_request(context->transaction.get(), ident, request.out()) == vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_lookup_yelt_send(Context* context) {
    if (!context || !context->transaction) return VORN_FAIL(invalid_argument);
    _sdkmgr_lookup_yelt_cache_check(context);
    // Whatever happens next, the contexts that wait for this one's answers go on.
    const vorn::Finally release_waiters([context] { _sdkmgr_lookup_yelt_cache_inflight_release(context); });
    // Read only after the cache check. With nothing pending, the send, the HELLO check and the
    // cache write are all skipped.
    if (context->pending == 0) return vorn::ok;
    if (context->mode & lookup::mode::cache_only) return _sdkmgr_lookup_yelt_cache_only_answer(context);

    vorn_result result = vorn_yelt_transaction_send(context->transaction.get());
    if (result != vorn::ok) {
        lookup::error_report(context, result, lookup::transport_message(result));
        return VORN_REPORT(result);
    }
    // HELLO speaks for the whole exchange: if its code is bad the send fails and nothing is
    // written to the cache, whatever the other answers hold.
    result = _sdkmgr_lookup_yelt_hello_response_check(context);
    // The write also drops what the context kept for idents that have a fresh answer now.
    if (result == vorn::ok) _sdkmgr_lookup_yelt_cache_write(context);
    return result;
}

// The response code comes along with the stream, so the document is parsed only on the failure
// path, to find the message.
vorn_result _sdkmgr_lookup_yelt_hello_response_check(Context* context) {
    if (!context || !context->transaction) return VORN_FAIL(invalid_argument);
    vorn::Ref<vorn_stream_record> stream;
    uint32_t response_code = 0;
    const vorn_result read = vorn_yelt_transaction_get_response(context->transaction.get(), lookup::hello_ident,
                                                                stream.out(), &response_code);
    if (read != vorn::ok) {
        // An answer that cannot be read is a failure of the exchange, which the caller hears of as one.
        if (vorn_failed(read)) lookup::error_report(context, read, lookup::transport_message(read));
        return VORN_REPORT(read);
    }
    uint32_t result = 0;
    vorn_yelt_response_code_to_error(response_code, &result);
    if (result == vorn::ok) return vorn::ok;
    VORN_LOG(error, "Hello response contains non-successful code: %d", response_code);
    vorn::Ref<vorn_hdo_node> tree;
    vorn::Block<char> root;
    const char* message = nullptr;
    // When the document does not parse or has no message, the callback is not told, but the mapped
    // result is still returned.
    if (vorn_hdo_from_xml_stream(stream.get(), nullptr, tree.out(), root.out()) == vorn::ok &&
        vorn_hdo_vxpath_get_string(tree.get(), "ERROR/$MESSAGE", nullptr, 0, &message) == vorn::ok && message) {
        VORN_LOG(error, "Hello response contains message: %s", message);
        lookup::error_report(context, result, message);
    }
    return VORN_REPORT(result);
}

// Stops at the first synthesis or insert that fails. Slots after it are then left as they were.
vorn_result _sdkmgr_lookup_yelt_cache_only_answer(Context* context) {
    if (!context) return VORN_FAIL(invalid_argument);
    if (context->mode & lookup::mode::no_cache_read) return VORN_FAIL(invalid_argument);
    for (const auto [ident, slot] : context->slots) {
        if (!still_asked(context, ident)) continue;
        uint32_t response_code = 0;
        // No tree is requested: the code alone decides whether the kept answer will do.
        const vorn_result found = _sdkmgr_lookup_yelt_response_get(context, ident, nullptr, &response_code);
        const bool expired = context->expired.find(ident) != nullptr;
        // An answer that has not expired stays, and so does an expired no_match, since the
        // replacement would say much the same. An expired answer with another code, such as
        // success, is replaced, and an ident with no answer gets one.
        if (found == vorn::ok && (response_code == code::no_match || !expired)) continue;
        // A failure other than not-found leaves the ident without a made-up answer, and the loop
        // goes on with the next slot.
        if (found != vorn::ok && !vorn_not_found(found)) continue;

        vorn::Ref<vorn_stream_record> made;
        // Made before the old answer is forgotten, so a failure here leaves the ident's kept
        // answer untouched.
        VORN_TRY(_sdkmgr_lookup_yelt_response_synthesize(ident, slot->type_code, made.out()));
        _sdkmgr_lookup_yelt_response_forget(context, ident);
        VORN_TRY(VORN_REPORT(context->raw.insert(ident, std::move(made))));
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lookup_yelt_response_synthesize(const char* ident, uint32_t type_code,
                                                    vorn_stream_record** stream) {
    if (vorn_string_is_empty(ident) || !stream) return VORN_FAIL(invalid_argument);
    // HELLO must succeed for the context to count as answered. A chained request gets the code
    // that code_check turns into a quiet not-found. For example, a request that is neither HELLO
    // nor chained gets no_match.
    const uint32_t response_code = vorn::yelt::kind_of(type_code) == vorn::yelt::kind::hello ? code::success
                                   : (type_code & lookup::family::mask) == lookup::family::chained
                                       ? code::chained_input_missing
                                       : code::no_match;
    vorn::TextBuilder<256> text;
    text.printf("<RESPONSE CODE=\"%u\"", response_code);
    vorn::xml::append_attribute(text, "IDENT", ident);
    text.append(" SCOPE=\"RESULT\"/>");
    // The text is built without checking each append, so this is where a failure to build it
    // shows, before a stream is made from it.
    VORN_TRY(VORN_REPORT(text.result()));
    return VORN_REPORT(vorn_stream_create_memory(stream, text.c_str(), text.view().size(), nullptr, nullptr));
}
