#include <array>
#include <cstring>
#include <new>
#include <string_view>

#include "listmgr/list.h"
#include "listmgr/listmgr.h"
#include "listmgr/locks.h"
#include "listmgr/names.h"
#include "listmgr/sources.h"
#include "listmgr/store/store.h"
#include "lists/catalog/front.h"
#include "lists/lists.h"
#include "lists/registry/registry.h"
#include "manager/users/userinfo.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_lists");

namespace {

namespace mode = sdkmgr::lists::mode;
namespace load = sdkmgr::lists::load;
using sdkmgr::lists::NameLock;
using ListRef = vorn::Ref<sdkmgr_list>;
using StoreRef = vorn::Guarded<sdkmgr_lists_store, _sdkmgr_lists_store_release>;

constexpr vorn_result holds_revision = vorn::lists::sink_holds_revision;

struct ModeRow {
    std::string_view value;
    uint32_t mode;
};

constexpr ModeRow mode_rows[] = {
    {mervo_lookupmode_online, 0},
    {mervo_lookupmode_online_nocache, mode::no_store_read | mode::no_store},
    {mervo_lookupmode_online_norcache, mode::no_store_read},
    {mervo_lookupmode_online_cacheonly, mode::no_service},
    {mervo_lookupmode_local, mode::no_service},
};

bool store_missing(vorn_result result) {
    return vorn_not_found(result) || vorn::message_of(result) == vorn::Message::store_not_found;
}

bool store_unavailable(vorn_result result) { return vorn::message_of(result) == vorn::Message::list_store_unavailable; }

constexpr vorn_result schema_mismatch = vorn::failure(vorn::Package::manager, vorn::Message::unexpected_schema);

vorn_result store_get(uint8_t correlates, uint8_t create, sdkmgr_lists_store** store) {
    return correlates ? _sdkmgr_lists_store_correlates_get(store, create, nullptr)
                      : _sdkmgr_lists_store_lists_get(store, create, nullptr);
}

// Which of the list's keys the engine answers, or NULL.
const char* key_of(vorn_list_handle* handle, vorn_result (*get)(vorn_list_handle*, const char**)) {
    const char* key = nullptr;
    return get(handle, &key) == vorn::ok ? key : nullptr;
}

vorn_result new_context(mervo_user_handle user, mervo_list_status_callback status, void* data,
                        vorn::Ref<sdkmgr_list_load_ctx>& context) {
    VORN_TRY(_sdkmgr_lists_load_ctx_create(context.out()));
    context->report.user = user;
    context->report.callback = status;
    context->report.data = data;
    return vorn::ok;
}

// The list's id and language code, and the lock of its store writes.
vorn_result lock_writes(vorn_list_handle* handle, NameLock& lock) {
    uint32_t id = 0;
    VORN_TRY(vorn_lists_get_id(handle, &id));
    return sdkmgr::lists::lock_list_write(id, key_of(handle, vorn_lists_get_language), lock);
}

// Renders the list with its related lists into the store through the context; with `stored`, the store source reads
// the written list back.
vorn_result render_into_store(vorn_list_handle* handle, sdkmgr_list_load_ctx* context, uint32_t level_count,
                              vorn_list_handle** stored) {
    NameLock lock;
    VORN_TRY(lock_writes(handle, lock));
    return vorn_lists_render(handle, vorn::lists::render_kind::records, level_count, sdkmgr::lists::render_related,
                             context, &sdkmgr_lists_store_sink, stored ? &sdkmgr_lists_store_source : nullptr, stored);
}

// A record over the handle that takes the context over (which may be empty); the handle is released when no record
// can be made.
vorn_result adopt(vorn_list_handle* handle, vorn::Ref<sdkmgr_list_load_ctx>& context, sdkmgr_list** list) {
    if (const vorn_result made = _sdkmgr_lists_list_create(handle, context.get(), list); made != vorn::ok) {
        vorn_lists_handle_release(handle);
        return made;
    }
    static_cast<void>(context.take());
    return vorn::ok;
}

// The newest list of the public keys that the engine holds, with a holder for the caller; a list it does not hold is
// unavailable.
vorn_result find_held(const char* list_key, const char* language, const char* region, const char* descriptor,
                      vorn_list** found) {
    const vorn_result result =
        vorn_lists_find_registered(list_key, language, region, descriptor, _sdkmgr_lists_name_translate, found);
    if (vorn_not_found(result)) return VORN_STATUS(list_unavailable);
    return result;
}

// A lent list: a record and a handle in the borrower's room, over one holder of a registered list.
struct Lent {
    sdkmgr_list record;  // first: the record is the lent list
    vorn_list_handle handle;
};
static_assert(sizeof(Lent) <= sizeof(sdkmgr_kmo_lent_list) && alignof(Lent) <= alignof(sdkmgr_kmo_lent_list));

// The keys of a lend: list type, language, region and descriptor, each NULL or a text.
struct LendKeys {
    const char* list_type;  // never NULL, and of static storage: the same address is the same text
    std::array<const char*, 3> others;
};

// Which list a thread's last lend of some keys found, and at which count of registry changes. The find answers the
// same list for as long as the count stays, so the thread takes that list again without finding it; a change makes it
// find anew. Only the choice of list is kept: its element and texts are read from the list at every lend.
struct Found {
    static constexpr size_t key_room = 40;

    bool matches(const LendKeys& keys) const {
        if (keys.list_type != list_type) return false;
        for (size_t at = 0; at < keys.others.size(); ++at) {
            const char* key = keys.others[at];
            if ((key != nullptr) != ((given_keys >> at) & 1) || (key && std::strcmp(texts[at], key) != 0)) return false;
        }
        return true;
    }

    void keep(const LendKeys& keys, vorn_list* found, uint64_t changes) {
        list = nullptr;
        given_keys = 0;
        for (size_t at = 0; at < keys.others.size(); ++at) {
            const char* key = keys.others[at];
            if (!key) continue;
            const size_t length = std::strlen(key);
            if (length >= key_room) return;  // keys that long are found every time
            std::memcpy(texts[at], key, length + 1);
            given_keys |= static_cast<uint8_t>(1u << at);
        }
        list_type = keys.list_type;
        list = found;
        seen = changes;
    }

    const char* list_type = nullptr;
    char texts[3][key_room] = {};
    uint8_t given_keys = 0;
    vorn_list* list = nullptr;  // no holder: the count of changes tells whether it is still there
    uint64_t seen = 0;
};

constexpr size_t found_slots = 8;  // a rendered object reads a few list types
constinit thread_local Found founds[found_slots];

// Slots by the list type's address.
Found& slot_of(const char* list_type) {
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(list_type)) * 0x9E3779B97F4A7C15u;
    return founds[mixed >> 61];
}
static_assert(found_slots == 8);

// The registered list of the lend's keys with a holder, as find_held answers it.
vorn_result find_lent(const LendKeys& keys, vorn_list** found) {
    Found& slot = slot_of(keys.list_type);
    // A stop of the lists package is a change of the registry, so that a kept find does not outlive it.
    if (slot.list && _sdkmgr_lists_names_running() && slot.matches(keys) &&
        vorn_lists_manager_hold_unchanged(slot.list, slot.seen) == vorn::ok) {
        *found = slot.list;
        return vorn::ok;
    }
    const uint64_t changes = vorn_lists_manager_changes();
    VORN_TRY(
        find_held(_sdkmgr_lists_name_translate(keys.list_type), keys.others[0], keys.others[1], keys.others[2], found));
    if (_sdkmgr_lists_names_running()) slot.keep(keys, *found, changes);
    return vorn::ok;
}

vorn_result lend(const char* list_type, const char* language, const char* region, const char* descriptor,
                 sdkmgr_kmo_lent_list* room, void** list) {
    if (!room || !list || vorn_string_is_empty(list_type)) return VORN_FAIL(invalid_argument);
    vorn_list* found = nullptr;
    VORN_TRY(find_lent({list_type, {language, region, descriptor}}, &found));
    Lent* lent = new (room->room) Lent{};
    lent->handle.list = found;
    lent->record.handle = &lent->handle;
    *list = &lent->record;
    return vorn::ok;
}

void give_back(void* list) {
    if (!list) return;
    auto* lent = static_cast<Lent*>(list);
    vorn_list_release(lent->handle.list);
    // The lent record is the borrower's alone: a revision text is there only if the borrower asked for one.
    if (lent->record.revision_text.load(std::memory_order_relaxed)) {
        vorn_memory_free_if_set(lent->record.revision_text.exchange(nullptr));
    }
    lent->record.magic = 0;
    lent->handle.magic = 0;
    lent->~Lent();
}

}  // namespace

const sdkmgr_kmo_list_lender sdkmgr_lists_lender{.borrow = lend,
                                                 .give_back = give_back,
                                                 .element_by_id = _sdkmgr_lists_element_lend,
                                                 .element_give_back = _sdkmgr_lists_element_give_back};

vorn_result _sdkmgr_lists_lookup_mode_get(mervo_user_handle user, uint32_t* mode_out) {
    if (!mode_out) return VORN_FAIL(invalid_argument);
    if (!user) {
        *mode_out = mode::no_store;
        return vorn::ok;
    }
    const char* value = nullptr;
    const vorn_result found = _sdkmgr_userinfo_option_get(user, mervo_useroption_lookup_mode, &value);
    if (vorn_not_found(found) || !value) {
        VORN_LOG(warning, "User option %s not found. Default to %s", mervo_useroption_lookup_mode,
                 mervo_lookupmode_online);
        value = mervo_lookupmode_online;
    } else {
        VORN_TRY(found);
    }
    *mode_out = 0;
    for (const ModeRow& row : mode_rows) {
        if (row.value == value) *mode_out = row.mode;
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lists_source_select(mervo_user_handle user, uint8_t correlates, const char* language,
                                        uint32_t* mode_out, uint32_t* load_flags, const sdkmgr_lists_source** source,
                                        const char** region, const char** descriptor, sdkmgr_lists_store** store_out) {
    if (!mode_out || !source) return VORN_FAIL(invalid_argument);
    uint32_t chosen = 0;
    VORN_TRY(_sdkmgr_lists_lookup_mode_get(user, &chosen));
    const sdkmgr_lists_source* picked = nullptr;
    uint32_t flags = load::fuzzy;
    if (user) {
        if (!(chosen & mode::no_store_read)) {
            picked = &sdkmgr_lists_store_source;
            flags = load::from_store;
        } else if (!(chosen & mode::no_service)) {
            picked = &sdkmgr_lists_online_source;
        }
    }
    StoreRef store;
    if (!(chosen & mode::no_store)) {
        sdkmgr_lists_store* opened = nullptr;
        vorn_result result = store_get(correlates, 0, &opened);
        store.reset(opened);
        const bool wants_defaults = (region && !*region) || (descriptor && !*descriptor);
        if (result == vorn::ok && wants_defaults) {
            const char* default_region = nullptr;
            const char* default_descriptor = nullptr;
            if (_sdkmgr_lists_store_default_region_get(store.get(), region ? *region : nullptr, language,
                                                       descriptor ? *descriptor : nullptr, &default_region,
                                                       &default_descriptor) == vorn::ok) {
                if (region && !*region) *region = default_region;
                if (descriptor && !*descriptor) *descriptor = default_descriptor;
            }
        }
        if (result != vorn::ok) {
            const bool mismatch = result == schema_mismatch;
            const bool handled = store_missing(result) || store_unavailable(result) || mismatch;
            // A store that fails otherwise than by not existing is not used this time.
            if (!store_missing(result)) chosen |= mode::no_store_read | mode::no_store;
            if (handled && !(chosen & mode::no_service)) {
                if (mismatch) {
                    const char* kind = correlates ? "Correlates" : "Lists";
                    if (correlates) {
                        _sdkmgr_lists_store_correlates_delete();
                    } else {
                        _sdkmgr_lists_store_lists_delete();
                    }
                    VORN_LOG(info,
                             "%s local store schema mismatch. Deleting store to allow re-fetched from Tessivane "
                             "Service.",
                             kind);
                }
                picked = &sdkmgr_lists_online_source;
                flags &= ~load::partial;
                result = vorn::ok;
            } else if (mismatch) {
                VORN_LOG(error, "%s local store schema mismatch. Aborting load.", correlates ? "Correlates" : "Lists");
            } else if (handled) {
                result = vorn::ok;
            }
            VORN_TRY(result);
        }
    } else {
        chosen |= mode::no_store_read;
    }
    *mode_out = chosen;
    *source = picked;
    vorn::set_if_wanted(load_flags, flags);
    if (store_out) {
        *store_out = store.take();
    }
    return vorn::ok;
}

vorn_result _sdkmgr_lists_list_create(vorn_list_handle* handle, sdkmgr_list_load_ctx* context, sdkmgr_list** list) {
    if (!handle || !list) return VORN_FAIL(invalid_argument);
    vorn::Owned<sdkmgr_list> made = vorn::create<sdkmgr_list>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->handle = handle;
    made->context = context;
    *list = made.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_list_release(void* list_data) {
    auto* list = static_cast<sdkmgr_list*>(list_data);
    if (!list) return vorn::ok;
    if (list->context) {
        uint8_t updated = 0;
        if (list->handle) vorn_lists_get_updated(list->handle, &updated);
        _sdkmgr_lists_load_ctx_release(list->context, updated);
    }
    vorn_lists_handle_release(list->handle);
    vorn_memory_free_if_set(list->revision_text.exchange(nullptr));
    list->magic = 0;
    vorn::destroy(list);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_list_from_store(const sdkmgr_list* list, uint8_t* from_store) {
    if (!list || !from_store) return VORN_FAIL(invalid_argument);
    uint32_t flags = 0;
    // A later caller of a stored list opens nothing: the list's own flag tells a stored copy.
    *from_store = list->handle && vorn_lists_get_flags(list->handle, &flags) == vorn::ok &&
                          (flags & vorn::lists::list_flags::stored)
                      ? 1
                      : 0;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_load(const char* list_key, const char* language, const char* region, const char* descriptor,
                               mervo_user_handle user, mervo_list_status_callback status, void* data,
                               const sdkmgr_lists_source* source, uint32_t load_flags, sdkmgr_list** list) {
    if (vorn_string_is_empty(list_key) || !list) return VORN_FAIL(invalid_argument);
    vorn::Ref<sdkmgr_list_load_ctx> context;
    VORN_TRY(new_context(user, status, data, context));
    vorn_list_handle* handle = nullptr;
    VORN_TRY(vorn_lists_retrieve(list_key, language, region, descriptor, context.get(), source, load_flags, &handle));
    return adopt(handle, context, list);
}

vorn_result _sdkmgr_lists_store_reload(vorn_list_handle* handle, uint32_t load_flags, sdkmgr_list** list) {
    const char* list_key = key_of(handle, vorn_lists_get_type);
    return _sdkmgr_lists_load(list_key, key_of(handle, vorn_lists_get_language), key_of(handle, vorn_lists_get_region),
                              key_of(handle, vorn_lists_get_descriptor), nullptr, nullptr, nullptr,
                              &sdkmgr_lists_store_source, load_flags, list);
}

vorn_result _sdkmgr_lists_render_to_storage(sdkmgr_list* list, uint32_t level_count, sdkmgr_list** stored_out) {
    if (!list) return VORN_FAIL(invalid_argument);
    vorn::set_if_wanted(stored_out, nullptr);
    sdkmgr_lists_store* opened = nullptr;
    VORN_TRY(_sdkmgr_lists_store_lists_get(&opened, 1, nullptr));
    const StoreRef store(opened);
    if (!list->handle) return vorn::ok;

    uint8_t from_store = 0;
    VORN_TRY(_sdkmgr_lists_list_from_store(list, &from_store));
    vorn_list_handle* stored = nullptr;
    vorn::Ref<sdkmgr_list_load_ctx> context;
    if (!from_store) {
        VORN_TRY(new_context(nullptr, nullptr, nullptr, context));
        context->level_count = level_count;
        context->reload_after_write = stored_out ? 1 : 0;
        VORN_TRY(render_into_store(list->handle, context.get(), level_count, stored_out ? &stored : nullptr));
    }
    if (!stored_out) return vorn::ok;
    if (stored) return adopt(stored, context, stored_out);
    uint32_t flags = 0;
    VORN_TRY(vorn_lists_get_flags(list->handle, &flags));
    return _sdkmgr_lists_store_reload(list->handle, flags | load::partial, stored_out);
}

vorn_result _sdkmgr_lists_retrieve(const char* list_type, const char* language, const char* region,
                                   const char* descriptor, mervo_user_handle user, mervo_list_status_callback status,
                                   void* data, void** list_out) {
    if (!list_out || vorn_string_is_empty(list_type)) return VORN_FAIL(invalid_argument);
    const char* list_key = _sdkmgr_lists_name_translate(list_type);

    // Without a user nothing is loaded: only a list that the engine holds can answer, so no lock is needed, and no
    // load context either, since nothing is read through one.
    if (!user) {
        vorn_list* found = nullptr;
        VORN_TRY(find_held(list_key, language, region, descriptor, &found));
        vorn_list_handle* handle = nullptr;
        VORN_TRY(vorn_lists_handle_create(found, nullptr, &handle));
        vorn::Ref<sdkmgr_list_load_ctx> none;
        ListRef list;
        VORN_TRY(adopt(handle, none, list.out()));
        *list_out = list.take();
        return vorn::ok;
    }

    NameLock lock;
    VORN_TRY(_sdkmgr_lists_name_lock(list_type, lock.out()));
    uint32_t chosen = 0;
    uint32_t flags = 0;
    const sdkmgr_lists_source* source = nullptr;
    sdkmgr_lists_store* opened = nullptr;
    VORN_TRY(_sdkmgr_lists_source_select(user, 0, language, &chosen, &flags, &source, &region, &descriptor, &opened));
    const StoreRef store(opened);

    const char* region_key = _sdkmgr_lists_name_translate(region);
    const char* descriptor_key = _sdkmgr_lists_name_translate(descriptor);
    ListRef list;
    vorn_result result = _sdkmgr_lists_load(list_key, language, region_key, descriptor_key, user, status, data, source,
                                            flags, list.out());
    if (vorn_not_found(result) && source == &sdkmgr_lists_store_source && !(chosen & mode::no_service)) {
        result = _sdkmgr_lists_load(list_key, language, region_key, descriptor_key, user, status, data,
                                    &sdkmgr_lists_online_source, flags & ~load::partial, list.out());
    }
    if (vorn_not_found(result)) return VORN_STATUS(list_unavailable);
    if (sdkmgr::lists::is_abort(result)) return VORN_STATUS(aborted);
    VORN_TRY(result);

    uint8_t from_store = 0;
    VORN_TRY(_sdkmgr_lists_list_from_store(list.get(), &from_store));
    if (!(chosen & mode::no_store) && !from_store) {
        if (chosen & mode::no_store_read) {
            const vorn_result written = _sdkmgr_lists_render_to_storage(list.get(), 0, nullptr);
            if (written != holds_revision) VORN_TRY(written);
        } else {
            ListRef stored;
            const vorn_result written = _sdkmgr_lists_render_to_storage(list.get(), 0, stored.out());
            if (written != holds_revision) VORN_TRY(written);
            list.reset();
            if (written == holds_revision) {
                VORN_TRY(_sdkmgr_lists_load(list_key, language, region_key, descriptor_key, user, nullptr, nullptr,
                                            &sdkmgr_lists_store_source, load::from_store, stored.out()));
            }
            list = std::move(stored);
        }
    }
    *list_out = list.take();
    return vorn::ok;
}

namespace {

// The level count with which the store holds the list in its language; 0 when it does not hold it.
vorn_result stored_level_count(sdkmgr_lists_store* store, vorn_list_handle* handle, uint32_t* levels) {
    const char* name = nullptr;
    const char* legacy = nullptr;
    VORN_TRY(vorn_lists_get_name(handle, &name));
    const char* code = key_of(handle, vorn_lists_get_language);
    if (code) VORN_TRY(vorn_lists_legacy_language_get(code, &legacy));
    sdkmgr_lists_store_reader* reader = nullptr;
    const vorn_result opened =
        _sdkmgr_lists_reader_open(store, name, legacy ? legacy : sdkmgr::lists_store::no_language, &reader);
    if (vorn_not_found(opened)) return vorn::ok;
    VORN_TRY(VORN_REPORT(opened));
    const vorn_result read = _sdkmgr_lists_reader_property_get(reader, sdkmgr::lists_store::property_levels, levels);
    _sdkmgr_lists_reader_release(reader, 0);
    return read;
}

}  // namespace

vorn_result _sdkmgr_lists_update(void* list_data, mervo_user_handle user, mervo_list_status_callback status, void* data,
                                 void** updated_out) {
    auto* list = static_cast<sdkmgr_list*>(list_data);
    if (!list || !updated_out) return VORN_FAIL(invalid_argument);
    uint32_t chosen = 0;
    VORN_TRY(_sdkmgr_lists_lookup_mode_get(user, &chosen));
    if (chosen & mode::no_service) {
        VORN_LOG(warning, "Attempt to update list but online not allowed");
        return VORN_FAIL(list_unavailable);
    }
    const auto answer = [](vorn_result result) {
        return sdkmgr::lists::is_abort(result) ? VORN_FAIL(aborted) : VORN_REPORT(result);
    };
    uint32_t flags = 0;
    VORN_TRY(vorn_lists_get_flags(list->handle, &flags));

    vorn_list_handle* fresh = nullptr;
    {
        vorn::Ref<sdkmgr_list_load_ctx> context;
        VORN_TRY(new_context(user, status, data, context));
        const vorn_result reloaded =
            vorn_lists_reload(list->handle, context.get(), &sdkmgr_lists_online_source, flags & ~load::partial, &fresh);
        _sdkmgr_lists_load_ctx_release(context.take(), fresh ? 1 : 0);
        if (reloaded != vorn::ok) return answer(reloaded);
    }
    if (!fresh) {
        // Nothing newer: a store reload lets the stored copy be pruned by this list's mark.
        ListRef again;
        const vorn_result result = _sdkmgr_lists_store_reload(list->handle, flags | load::partial, again.out());
        if (!vorn_not_found(result)) VORN_TRY(result);
        return vorn::ok;
    }
    ListRef newer;
    {
        vorn::Ref<sdkmgr_list_load_ctx> none;
        VORN_TRY(adopt(fresh, none, newer.out()));
    }
    if (chosen & mode::no_store) {
        *updated_out = newer.take();
        return vorn::ok;
    }

    sdkmgr_lists_store* opened = nullptr;
    const vorn_result got = _sdkmgr_lists_store_lists_get(&opened, 1, nullptr);
    const StoreRef store(opened);
    if (vorn_not_found(got) || store_unavailable(got)) {
        *updated_out = newer.take();
        return vorn::ok;
    }
    VORN_TRY(got);
    uint32_t stored_levels = 0;
    VORN_TRY(stored_level_count(store.get(), list->handle, &stored_levels));

    vorn::Ref<sdkmgr_list_load_ctx> context;
    VORN_TRY(new_context(user, status, data, context));
    context->level_count = stored_levels;
    context->reload_after_write = 1;
    vorn_list_handle* stored = nullptr;
    const vorn_result written = render_into_store(newer->handle, context.get(), stored_levels, &stored);
    if (written != vorn::ok && written != holds_revision) return answer(written);
    ListRef result;
    if (written == holds_revision) {
        VORN_TRY(answer(_sdkmgr_lists_store_reload(newer->handle, flags | load::partial, result.out())));
    } else {
        VORN_TRY(adopt(stored, context, result.out()));
    }
    *updated_out = result.take();
    return vorn::ok;
}
