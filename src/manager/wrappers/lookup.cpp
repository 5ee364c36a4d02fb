// The consumer side of look-up providers: look-up handles over the provider's objects, every call under the
// registration's lock, nothing after the provider was unregistered, and the results wrapped as handles.
#include "manager/wrappers/lookup.h"

#include "manager/forward.h"
#include "manager/handles/table.h"
#include "manager/interfaces/iostream.h"
#include "manager/wrappers/instance.h"
#include "mervo/kmo.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "sdkmgr_intf_lookup");

namespace {

using Provider = mervo_lookup_provider_interface;
using Slots = mervo_lookup_interface;

struct Lookup {
    static constexpr auto kind = sdkmgr_handle_type::lookup;

    sdkmgr_handle_type type = kind;
    sdkmgr::wrapper::Held held;
    mervo_lookup_status_callback status;
    void* status_data;
    mervo_user_handle user = nullptr;  // of the last execution, with a reference
};

// The look-up behind a handle that has been validated.
Lookup& lookup_of(mervo_lookup_handle lookup) { return *reinterpret_cast<Lookup*>(lookup); }

void destroy(void* handle) {
    const vorn::Owned<Lookup> lookup(static_cast<Lookup*>(handle));
    sdkmgr::wrapper::end(lookup->held, &Provider::release);
    _sdkmgr_handle_release(lookup->user);
}

vorn_result checked(mervo_lookup_handle lookup) { return VORN_REPORT(_sdkmgr_handle_validate(lookup, Lookup::kind)); }

vorn_result checked_user(mervo_user_handle user) {
    return VORN_REPORT(_sdkmgr_handle_validate(user, sdkmgr_handle_type::user));
}

// Provider slot `slot` with the provider's object in place of the handle.
template <auto slot, class... Arguments>
vorn_result forward(mervo_lookup_handle handle, Arguments... arguments) {
    return VORN_REPORT((sdkmgr::wrapper::forward_to_object<Lookup, slot>(handle, arguments...)));
}

mervo_result status_forward(void* data, const void* status, uint8_t* abort) {
    const Lookup* lookup = static_cast<const Lookup*>(data);
    uint8_t stop = 0;
    if (lookup->status) lookup->status(lookup->status_data, status, &stop);
    vorn::set_if_wanted(abort, stop);
    return stop;
}

vorn_result capabilities_get(Slots* instance, uint32_t* capabilities) {
    if (!instance || !capabilities) return VORN_FAIL(invalid_argument);
    *capabilities = 0;
    uint32_t word = 0;
    VORN_TRY(VORN_REPORT(sdkmgr::forward_slot(sdkmgr::wrapper::record_of(instance), &Provider::capabilities, &word)));
    *capabilities = word;
    return vorn::ok;
}

vorn_result create(Slots* instance, mervo_lookup_status_callback status, void* data, mervo_lookup_handle* out) {
    if (!instance || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_interface_record& record = sdkmgr::wrapper::record_of(instance);
    auto lookup = vorn::create<Lookup>(Lookup{.held = {&record}, .status = status, .status_data = data});
    void* thunk_data = lookup.get();
    return VORN_REPORT(sdkmgr::wrapper::enter(
        std::move(lookup), Lookup::kind, destroy,
        [&](void** object) {
            return sdkmgr::forward_slot(record, &Provider::create, status_forward, thunk_data, object);
        },
        reinterpret_cast<Lookup**>(out)));
}

vorn_result user_register(mervo_lookup_handle lookup, mervo_user_handle user) {
    VORN_TRY(checked(lookup));
    VORN_TRY(checked_user(user));
    return forward<&Provider::user_register>(lookup, user);
}

vorn_result request_add(mervo_lookup_handle lookup, const char* type_key, const char* request_id, const char* source,
                        uint8_t flag) {
    return forward<&Provider::request_add>(lookup, type_key, request_id, source, flag);
}

vorn_result request_data_set(mervo_lookup_handle lookup, const char* request_id, const char* key, const char* value,
                             uint32_t ordinal) {
    return forward<&Provider::request_data_set>(lookup, request_id, key, value, ordinal);
}

vorn_result slot6(mervo_lookup_handle lookup, void* a, void* b, void* c, void* d, uint32_t e) {
    return forward<&Provider::slot6>(lookup, a, b, c, d, e);
}

vorn_result request_data_kmo_set(mervo_lookup_handle lookup, const char* request_id, const char* key,
                                 mervo_kmo_handle kmo, uint32_t ordinal) {
    return forward<&Provider::request_data_kmo_set>(lookup, request_id, key, kmo, ordinal);
}

vorn_result request_data_render_set(mervo_lookup_handle lookup, const char* request_id, const char* key,
                                    const void* kmo_interface, mervo_kmo_handle kmo, uint32_t render_flags,
                                    const char* render_template, uint32_t ordinal) {
    return forward<&Provider::request_data_render_set>(lookup, request_id, key, kmo_interface, kmo, render_flags,
                                                       render_template, ordinal);
}

vorn_result request_option_set(mervo_lookup_handle lookup, const char* request_id, const char* key, const char* value) {
    return forward<&Provider::request_option_set>(lookup, request_id, key, value);
}

vorn_result option_set(mervo_lookup_handle lookup, const char* key, const char* value) {
    return forward<&Provider::option_set>(lookup, key, value);
}

vorn_result execute(mervo_lookup_handle handle, mervo_user_handle user, mervo_locale_handle locale) {
    VORN_TRY(checked(handle));
    VORN_TRY(checked_user(user));
    const vorn_result result = forward<&Provider::execute>(handle, user, locale);

    // The new user first: it may be the one held, with the look-up as its last holder.
    Lookup& lookup = lookup_of(handle);
    if (_sdkmgr_handle_addref(user) == vorn::ok) {
        _sdkmgr_handle_release(lookup.user);
        lookup.user = user;
    }
    return result;
}

// A result becomes a data object of the provider's client, for the user of the last execution. The data objects stand
// above the manager, so they are reached through their registered interface.
vorn_result result_get(mervo_lookup_handle handle, const char* request_id, mervo_kmo_handle* result) {
    if (!result) return VORN_FAIL(invalid_argument);
    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    VORN_TRY(forward<&Provider::result_get>(handle, request_id, &object, &table));

    const Lookup& lookup = lookup_of(handle);
    const vorn_result made = [&] {
        void* found = nullptr;
        VORN_TRY(_sdkmgr_interfaces_query(MERVO_KMO_INTERFACE, 0, 0, &found));
        const auto* kmos = static_cast<const mervo_kmo_interface*>(found);
        const vorn::Finally release_interface([kmos] { kmos->release(kmos); });
        return kmos->create(lookup.held.record->owner, object, table, lookup.user, nullptr, 0, result);
    }();
    if (made != vorn::ok && table && table->object_release) table->object_release(object);
    return VORN_REPORT(made);
}

vorn_result result_stream_get(mervo_lookup_handle handle, const char* request_id, mervo_iostream_handle* stream) {
    if (!stream) return VORN_FAIL(invalid_argument);
    void* data = nullptr;
    const sdkmgr_iostream_callbacks* callbacks = nullptr;
    VORN_TRY(forward<&Provider::result_stream_get>(handle, request_id, &data, &callbacks));

    const vorn_result result = _sdkmgr_iostream_create(lookup_of(handle).held.record->owner, data, callbacks, stream);
    if (result != vorn::ok && callbacks && callbacks->release) callbacks->release(data);
    return VORN_REPORT(result);
}

vorn_result release(mervo_lookup_handle lookup) {
    VORN_TRY(checked(lookup));
    return VORN_REPORT(_sdkmgr_handle_release(lookup));
}

constexpr Slots slots{
    .release = sdkmgr::wrapper::release<Slots>,
    .capabilities = capabilities_get,
    .create = create,
    .user_register = user_register,
    .request_add = request_add,
    .request_data_set = request_data_set,
    .slot6 = slot6,
    .request_data_kmo_set = request_data_kmo_set,
    .request_data_render_set = request_data_render_set,
    .request_option_set = request_option_set,
    .option_set = option_set,
    .execute = execute,
    .result_get = result_get,
    .result_stream_get = result_stream_get,
    .release_lookup = release,
};

}  // namespace

vorn_result _sdkmgr_lookup_interface_get(sdkmgr_interface_record* record, void** instance) {
    return sdkmgr::wrapper::make(record, slots, instance);
}
