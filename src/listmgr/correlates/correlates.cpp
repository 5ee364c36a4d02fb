#include "listmgr/correlates/correlates.h"

#include <string_view>

#include "listmgr/list.h"
#include "listmgr/locks.h"
#include "listmgr/names.h"
#include "listmgr/sources.h"
#include "listmgr/store/store.h"
#include "lists/correlates/storage_store.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_correlates");

namespace {

namespace mode = sdkmgr::lists::mode;
using sdkmgr::lists::NameLock;
using vorn::lists::correlates::object_flags::stored;
using Record = vorn::Ref<sdkmgr_correlates>;
using Context = vorn::Ref<sdkmgr_list_load_ctx>;
using StoreRef = vorn::Guarded<sdkmgr_lists_store, _sdkmgr_lists_store_release>;

constexpr vorn_result holds_revision = vorn::lists::sink_holds_revision;

vorn_result answer(vorn_result result) {
    return sdkmgr::lists::is_abort(result) ? VORN_FAIL(aborted) : VORN_REPORT(result);
}

vorn_result new_context(mervo_user_handle user, mervo_list_status_callback status, void* data, Context& context) {
    VORN_TRY(_sdkmgr_lists_load_ctx_create(context.out()));
    context->correlates = 1;
    context->report.user = user;
    context->report.callback = status;
    context->report.data = data;
    return vorn::ok;
}

// The load context that stored correlates read their item records through: that of their first load, which later
// openers of the same correlates share.
sdkmgr_list_load_ctx* reading_context(const vorn_correlates_handle* handle) {
    const vorn_correlates* object = handle ? handle->object : nullptr;
    if (!object || !(object->flags & stored) || !object->store) return nullptr;
    const auto* instance = reinterpret_cast<const vorn_correlates_storage_store*>(object->store);
    if (instance->magic != vorn_correlates_storage_store::type_value) return nullptr;
    return sdkmgr_load_ctx_of(instance->source_data);
}

// A record over the handle that takes the context over (which may be empty); the handle is released when no record
// can be made.
vorn_result adopt(vorn_correlates_handle* handle, Context& context, sdkmgr_correlates** out) {
    vorn::Owned<sdkmgr_correlates> made = vorn::create<sdkmgr_correlates>();
    if (!made) {
        vorn_lists_correlates_handle_release(handle);
        return VORN_FAIL(out_of_memory);
    }
    made->handle = handle;
    sdkmgr_list_load_ctx* reading = reading_context(handle);
    if (reading && reading != context.get()) {
        // Shared stored correlates: the record keeps their reader alive, not the context of this load.
        _sdkmgr_lists_load_ctx_addref(reading);
        handle->context = reading;
        made->context = reading;
    } else {
        made->context = context.take();
    }
    *out = made.take();
    return vorn::ok;
}

bool from_store(const sdkmgr_correlates* record) {
    return record->handle && record->handle->object && (record->handle->object->flags & stored);
}

// Whom a write reports to: the update's caller, or nobody.
struct Caller {
    mervo_user_handle user = nullptr;
    mervo_list_status_callback status = nullptr;
    void* data = nullptr;
};

// The write into the correlates store; `lock` takes the name's lock, which a caller holding it already leaves off.
vorn_result write(sdkmgr_correlates* record, uint32_t option, sdkmgr_correlates** copy, bool lock,
                  const Caller& caller = {}) {
    const char* name = nullptr;
    const vorn_result named = vorn_lists_correlates_get_name(record->handle, &name);
    if (named != vorn::ok && !vorn_not_found(named)) return VORN_REPORT(named);
    NameLock held;
    if (lock && named == vorn::ok) VORN_TRY(_sdkmgr_lists_name_lock(name, held.out()));

    Context context;
    VORN_TRY(new_context(caller.user, caller.status, caller.data, context));
    VORN_TRY(_sdkmgr_lists_load_ctx_store_open(context.get(), 1));
    context->reload_after_write = copy ? 1 : 0;
    vorn_correlates_handle* made = nullptr;
    VORN_TRY(vorn_lists_correlates_render(record->handle, vorn::lists::correlates::render_kind::records, option,
                                          context.get(), &sdkmgr_lists_store_sink,
                                          copy ? &sdkmgr_lists_store_source : nullptr, copy ? &made : nullptr));
    if (!copy) return vorn::ok;
    if (!made) return VORN_FAIL(not_found);
    return adopt(made, context, copy);
}

}  // namespace

vorn_result _sdkmgr_lists_correlates_checked(void* data, sdkmgr_correlates** record) {
    if (!data) return VORN_FAIL(invalid_argument);
    auto* found = static_cast<sdkmgr_correlates*>(data);
    if (found->magic != sdkmgr_correlates::type_value) return VORN_FAIL(wrong_handle_type);
    *record = found;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_load(const char* name, mervo_user_handle user, mervo_list_status_callback status,
                                          void* data, const sdkmgr_lists_source* source, sdkmgr_correlates** out) {
    if (vorn_string_is_empty(name) || !out) return VORN_FAIL(invalid_argument);
    Context context;
    VORN_TRY(new_context(user, status, data, context));
    vorn_correlates_handle* handle = nullptr;
    VORN_TRY(vorn_lists_correlates_open_handle(name, context.get(), source, &handle));
    return adopt(handle, context, out);
}

vorn_result _sdkmgr_lists_correlates_wrap(vorn_correlates_handle* handle, void** out) {
    if (!handle || !out) return VORN_FAIL(invalid_argument);
    // The handle stays the caller's when no record can be made.
    vorn::Owned<sdkmgr_correlates> made = vorn::create<sdkmgr_correlates>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->handle = handle;
    if (sdkmgr_list_load_ctx* reading = reading_context(handle)) {
        _sdkmgr_lists_load_ctx_addref(reading);
        made->context = reading;
    }
    *out = made.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_release(void* data) {
    if (!data) return vorn::ok;
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    uint8_t updated = 0;
    if (record->handle) vorn_lists_correlates_get_updated(record->handle, &updated);
    // The handle goes first: while it is held, stored correlates may read through the context.
    vorn_lists_correlates_handle_release(record->handle);
    _sdkmgr_lists_load_ctx_release(record->context, updated);
    record->magic = 0;
    vorn::destroy(record);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_retrieve(const char* name, mervo_user_handle user,
                                              mervo_list_status_callback status, void* data, void** out) {
    if (vorn_string_is_empty(name) || !out) return VORN_FAIL(invalid_argument);
    const char* key = _sdkmgr_lists_name_translate(name);
    Record record;
    vorn_result result = vorn::ok;
    {
        // The engine's key is locked, so that the public and the engine spelling of one name share the lock; the
        // write below runs under it.
        NameLock lock;
        VORN_TRY(_sdkmgr_lists_name_lock(key, lock.out()));
        uint32_t chosen = 0;
        const sdkmgr_lists_source* source = nullptr;
        sdkmgr_lists_store* opened = nullptr;
        VORN_TRY(_sdkmgr_lists_source_select(user, 1, nullptr, &chosen, nullptr, &source, nullptr, nullptr, &opened));
        const StoreRef store(opened);

        result = _sdkmgr_lists_correlates_load(key, user, status, data, source, record.out());
        if (vorn_not_found(result) && source == &sdkmgr_lists_store_source && !(chosen & mode::no_service)) {
            result = _sdkmgr_lists_correlates_load(key, user, status, data, &sdkmgr_lists_online_source, record.out());
        }
        if (result == vorn::ok && !(chosen & mode::no_store) && !from_store(record.get())) {
            if (chosen & mode::no_store_read) {
                const vorn_result written = write(record.get(), 0, nullptr, false);
                if (written != vorn::ok && written != holds_revision) {
                    VORN_LOG(error, "Writing correlates %s to the local store failed: 0x%08X", key, written);
                    result = written;
                }
            } else {
                Record copy;
                vorn_result written = write(record.get(), 0, copy.out(), false);
                if (written == holds_revision) {
                    // The store holds this revision or a newer one: that is what the caller gets.
                    record.reset();
                    written = _sdkmgr_lists_correlates_load(key, user, nullptr, nullptr, &sdkmgr_lists_store_source,
                                                            copy.out());
                }
                if (written == vorn::ok) {
                    record = std::move(copy);
                } else {
                    result = written;
                }
            }
        }
    }
    if (sdkmgr::lists::is_abort(result)) return VORN_FAIL(aborted);
    VORN_TRY(result);
    *out = record.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_render_to_storage(void* data, uint32_t option, void** copy) {
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    if (!copy) return write(record, option, nullptr, true);
    *copy = nullptr;
    sdkmgr_correlates* made = nullptr;
    VORN_TRY(write(record, option, &made, true));
    *copy = made;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_update(void* data, mervo_user_handle user, mervo_list_status_callback status,
                                            void* status_data, void** updated) {
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    if (!updated) return VORN_FAIL(invalid_argument);
    const char* name = nullptr;
    VORN_TRY(vorn_lists_correlates_get_name(record->handle, &name));
    uint32_t chosen = 0;
    VORN_TRY(_sdkmgr_lists_lookup_mode_get(user, &chosen));
    if (chosen & mode::no_service) {
        VORN_LOG(warning, "Attempt to update correlates %s failed. Online lookups not allowed.", name);
        return VORN_FAIL(list_unavailable);
    }

    Record newer;
    {
        // The newer correlates keep the context they were fetched through.
        Context context;
        VORN_TRY(new_context(user, status, status_data, context));
        vorn_correlates_handle* fresh = nullptr;
        VORN_TRY(answer(
            vorn_lists_correlates_update_from_xml(record->handle, context.get(), &sdkmgr_lists_online_source, &fresh)));
        if (!fresh) return vorn::ok;
        VORN_TRY(adopt(fresh, context, newer.out()));
    }
    if (chosen & mode::no_store) {
        *updated = newer.take();
        return vorn::ok;
    }
    {
        sdkmgr_lists_store* opened = nullptr;
        const vorn_result got = _sdkmgr_lists_store_correlates_get(&opened, 1, nullptr);
        const StoreRef store(opened);
        if (vorn_not_found(got) || vorn::message_of(got) == vorn::Message::list_store_unavailable) {
            *updated = newer.take();
            return vorn::ok;
        }
        VORN_TRY(got);
    }
    Record copy;
    const vorn_result written = write(newer.get(), 0, copy.out(), true, {user, status, status_data});
    if (written == holds_revision) {
        newer.reset();
        VORN_TRY(answer(
            _sdkmgr_lists_correlates_load(name, user, nullptr, nullptr, &sdkmgr_lists_store_source, copy.out())));
    } else {
        VORN_TRY(answer(written));
    }
    *updated = copy.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_correlates_updated_get(void* data, uint8_t* updated) {
    if (!data) return vorn::ok;
    sdkmgr_correlates* record = nullptr;
    VORN_TRY(_sdkmgr_lists_correlates_checked(data, &record));
    if (!updated) return VORN_FAIL(invalid_argument);
    return vorn_lists_correlates_get_updated(record->handle, updated);
}

vorn_result _sdkmgr_lists_correlates_store_delete() { return _sdkmgr_lists_store_correlates_delete(); }

void _sdkmgr_lists_correlates_handle_free(vorn_correlates_handle* handle) {
    vorn_lists_correlates_handle_release(handle);
}
