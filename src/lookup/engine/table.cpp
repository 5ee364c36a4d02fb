// The look-up provider's registration: its table of functions, and the tables it fetches at start and gives back at
// shutdown.
#include <utility>

#include "lookup/cache/query_cache.h"
#include "lookup/engine/engine.h"
#include "manager/registry/registry.h"
#include "mervo/kmo.h"
#include "mervo/lookup.h"

// Connects the manager's generic provider interface to the look-up engine. Callers hold an opaque
// object from `create` and pass it to the other entries, which check it through with_context and
// forward to the engine function that does the work. `release` ends the object's life. Init
// registers the table, fills the shared lookup::interfaces() slots and starts the cache, while
// shutdown takes down the cache first and then empties the slots.
VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt");

namespace {

namespace lookup = sdkmgr::lookup;
using Context = sdkmgr_lookup_yelt_context;

constexpr const char* implementation_name = "mervo_lookup_yelt_interface";
constexpr uint32_t capability_word = 0x0017FF35;

constexpr vorn_result not_a_context = vorn::failure(vorn::Package::manager, vorn::Message::wrong_handle_type);
// What the results of a request that has not been executed answer: the transaction's "no such response".
constexpr vorn_result not_executed = vorn::status(vorn::Package::yelt, vorn::Message::not_found);

// The context behind a provider object: NULL when the object is not one.
Context* context_of(void* object) {
    // The magic is read through the pointer, so the object must at least point to readable memory.
    // The test tells a context from another kind of object, not a live pointer from a dangling
    // one.
    auto* context = static_cast<Context*>(object);
    return context && context->magic == lookup::context_magic ? context : nullptr;
}

// Calls `operation` with the context, after the object's checks.
template <class Operation>
vorn_result with_context(void* object, Operation operation) {
    // NULL and a foreign object get different answers: invalid_argument here, wrong_handle_type
    // below. The operation runs only with a context that passed both tests, so it need not repeat
    // them.
    if (!object) return VORN_FAIL(invalid_argument);
    Context* context = context_of(object);
    return context ? operation(context) : VORN_REPORT(not_a_context);
}

// Takes no object, so it can be asked before any context exists.
vorn_result capabilities(uint32_t* word) {
    if (!word) return VORN_FAIL(invalid_argument);
    *word = capability_word;
    return vorn::ok;
}

// The context goes through a typed local first, so `object` is written only when creation
// succeeded. The caller then owns it and gives it back through `release`.
vorn_result create(mervo_lookup_status_callback status, void* data, void** object) {
    if (!object) return VORN_FAIL(invalid_argument);
    Context* context = nullptr;
    VORN_TRY(_sdkmgr_lookup_yelt_context_create(status, data, &context));
    *object = context;
    return vorn::ok;
}

vorn_result user_register(void* object, mervo_user_handle user) {
    return with_context(object, [&](Context* context) { return _sdkmgr_lookup_yelt_user_register(context, user); });
}

// Like the other setters, this passes its arguments on unchecked: only the object is tested here,
// and the engine function's result is returned as it is.
vorn_result request_add(void* object, const char* type_key, const char* ident, const char* service, uint8_t replace) {
    return with_context(object, [&](Context* context) {
        return _sdkmgr_lookup_yelt_request_add(context, type_key, ident, service, replace);
    });
}

vorn_result request_data_set(void* object, const char* ident, const char* key, const char* value, uint32_t ordinal) {
    return with_context(object, [&](Context* context) {
        return _sdkmgr_lookup_yelt_request_data_set(context, ident, key, value, ordinal);
    });
}

vorn_result request_data_kmo_set(void* object, const char* ident, const char* key, mervo_kmo_handle kmo,
                                 uint32_t ordinal) {
    return with_context(object, [&](Context* context) {
        return _sdkmgr_lookup_yelt_request_data_kmo_set(context, ident, key, kmo, ordinal);
    });
}

// The interface arrives as an untyped pointer and is cast back here. The caller must pass a
// mervo_kmo_interface, as nothing checks its type.
vorn_result request_data_render_set(void* object, const char* ident, const char* key, const void* kmo_interface,
                                    mervo_kmo_handle kmo, uint32_t flags, const char* render_template,
                                    uint32_t ordinal) {
    return with_context(object, [&](Context* context) {
        return _sdkmgr_lookup_yelt_request_data_render_set(context, ident, key,
                                                           static_cast<const mervo_kmo_interface*>(kmo_interface), kmo,
                                                           flags, render_template, ordinal);
    });
}

vorn_result request_option_set(void* object, const char* ident, const char* key, const char* value) {
    return with_context(
        object, [&](Context* context) { return _sdkmgr_lookup_yelt_request_option_set(context, ident, key, value); });
}

// Takes no ident, unlike request_option_set: the option is set on the context rather than on one
// request.
vorn_result option_set(void* object, const char* key, const char* value) {
    return with_context(object, [&](Context* context) { return _sdkmgr_lookup_yelt_option_set(context, key, value); });
}

vorn_result execute(void* object, mervo_user_handle user, mervo_locale_handle locale) {
    return with_context(object, [&](Context* context) { return _sdkmgr_lookup_yelt_execute(context, user, locale); });
}

vorn_result result_get(void* object, const char* ident, void** result, const sdkmgr_kmo_provider** table) {
    return with_context(object, [&](Context* context) {
        // Tested before the engine sees the ident. Without a transaction even an unknown ident
        // gets the not-found status, while afterwards the engine answers it with incorrect_usage.
        if (!context->transaction) return not_executed;
        return _sdkmgr_lookup_yelt_result_get(context, ident, result, table);
    });
}

vorn_result result_stream_get(void* object, const char* ident, void** stream,
                              const sdkmgr_iostream_callbacks** callbacks) {
    return with_context(object, [&](Context* context) {
        // The same test as in result_get, so both ways to an answer agree on what a context
        // without a transaction says.
        if (!context->transaction) return not_executed;
        return _sdkmgr_lookup_yelt_result_stream_get(context, ident, stream, callbacks);
    });
}

vorn_result release(void* object) {
    // Releasing NULL succeeds, unlike the other entries that take an object, which refuse it. An
    // object with the wrong magic is still refused by with_context.
    if (!object) return vorn::ok;
    return with_context(object, [](Context* context) { return _sdkmgr_lookup_yelt_context_release(context); });
}

// Slot 6 stays empty: the wrapper answers it for the provider.
constexpr mervo_lookup_provider_interface table{
    .reserved = nullptr,
    .capabilities = capabilities,
    .create = create,
    .user_register = user_register,
    .request_add = request_add,
    .request_data_set = request_data_set,
    .slot6 = nullptr,
    .request_data_kmo_set = request_data_kmo_set,
    .request_data_render_set = request_data_render_set,
    .request_option_set = request_option_set,
    .option_set = option_set,
    .execute = execute,
    .result_get = result_get,
    .result_stream_get = result_stream_get,
    .release = release,
};

// `kept` is written only when the query succeeds, so a failed fetch leaves the slot as it was. The
// cast relies on the caller pairing the name with the right table type, since the query returns an
// untyped pointer.
template <class Table>
vorn_result fetch(const char* name, const Table** kept) {
    void* found = nullptr;
    VORN_TRY(VORN_REPORT(_sdkmgr_interfaces_query(name, 0, 0, &found)));
    *kept = static_cast<const Table*>(found);
    return vorn::ok;
}

template <class Table>
void give_back(const Table** kept) {
    // The slot is emptied before the table is released, so a second call finds NULL and does
    // nothing. A table is thus given back once for each fetch.
    if (const Table* fetched = std::exchange(*kept, nullptr)) fetched->release(fetched);
}

}  // namespace

// Stops at the first failure and returns it. Tables fetched up to then remain in their slots,
// where the shutdown's give_back finds them: if the third fetch fails, the first two slots are
// still filled.
vorn_result _sdkmgr_lookup_yelt_init() {
    VORN_TRY(VORN_REPORT(_sdkmgr_interfaces_register(sdkmgr_no_owner(), MERVO_LOOKUP_PROVIDER_INTERFACE,
                                                     implementation_name, &table, sizeof table, nullptr, nullptr)));
    // A reference to the shared slots, not a copy: what is stored here is what the rest of the
    // engine sees.
    lookup::Interfaces& kept = lookup::interfaces();
    VORN_TRY(fetch(MERVO_KMO_INTERFACE, &kept.kmo));
    VORN_TRY(fetch(MERVO_USERINFO_INTERFACE, &kept.userinfo));
    VORN_TRY(fetch(MERVO_LISTMANAGER_INTERFACE, &kept.lists));
    VORN_TRY(fetch(MERVO_ERRORINFO_INTERFACE, &kept.errors));
    VORN_TRY(fetch(MERVO_HANDLEMANAGER_INTERFACE, &kept.handles));
    // Runs last, once all five tables are in place, and its result becomes the result of the whole
    // init.
    return _sdkmgr_lookup_yelt_cache_init();
}

// Returns ok whatever state init reached, as empty slots are skipped. The slots are NULL
// afterwards, so engine code that uses these tables must not run past this point.
vorn_result _sdkmgr_lookup_yelt_shutdown() {
    // The cache's records hold the storage interface: they go before the tables that the provider fetched.
    _sdkmgr_lookup_yelt_cache_release();
    lookup::Interfaces& kept = lookup::interfaces();
    give_back(&kept.kmo);
    give_back(&kept.userinfo);
    give_back(&kept.lists);
    give_back(&kept.errors);
    give_back(&kept.handles);
    return vorn::ok;
}
