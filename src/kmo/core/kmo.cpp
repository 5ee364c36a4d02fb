#include "kmo/core/kmo.h"

#include <atomic>

#include "kmo/core/computed.h"
#include "kmo/render/render.h"
#include "kmo/values/lists.h"
#include "manager/exports/texts.h"
#include "manager/handles/table.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/core/sync.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_kmo");

struct sdkmgr_kmo {
    sdkmgr_handle_type type = sdkmgr_handle_type::kmo;
    vorn_critsec lock;
    sdkmgr_client* owner = nullptr;
    void* object = nullptr;
    const sdkmgr_kmo_provider* provider = nullptr;
    uint32_t flags = 0;
    mervo_user_handle user = nullptr;                        // with a reference
    mervo_locale_handle locale = nullptr;                    // with a reference, under the lock
    vorn::StringMap named{vorn::container::case_sensitive};  // computed texts filed under a name
    vorn::StringMap texts{vorn::container::case_sensitive};  // computed texts filed under themselves
    vorn::Block<char> serialized;
    bool borrowed = false;     // outside the handle table, on the parent's user
    bool locale_lent = false;  // the parent's locale, without a reference
};

namespace {

constexpr vorn_result not_found = vorn::status(vorn::Package::manager, vorn::Message::not_found);

// The record behind a handle. Handles are validated first wherever they come from outside.
sdkmgr_kmo& record_of(mervo_kmo_handle kmo) { return *reinterpret_cast<sdkmgr_kmo*>(kmo); }
mervo_kmo_handle handle_of(sdkmgr_kmo* record) { return reinterpret_cast<mervo_kmo_handle>(record); }

vorn_result checked(mervo_kmo_handle kmo) { return VORN_REPORT(_sdkmgr_handle_validate(kmo, sdkmgr_handle_type::kmo)); }

// A provider slot, or "not found" when it is empty.
template <class Function, class... Arguments>
vorn_result call(const sdkmgr_kmo& kmo, Function* sdkmgr_kmo_provider::*slot, Arguments... arguments) {
    const auto function = kmo.provider->*slot;
    return function ? VORN_REPORT(function(kmo.object, arguments...)) : not_found;
}

void release_locale(mervo_locale_handle locale) { _sdkmgr_handle_release(locale); }

// A child that the provider handed over without table: a reference on a data object, which the handle table must
// hold, since a provider's pointer is not trusted for its leading type value alone.
vorn_result handed_over(void* object, mervo_kmo_handle* out) {
    if (_sdkmgr_handle_validate(object, sdkmgr_handle_type::kmo) != vorn::ok) return VORN_FAIL(incorrect_usage);
    *out = static_cast<mervo_kmo_handle>(object);
    return vorn::ok;
}

void destroy(void* handle) {
    const vorn::Owned<sdkmgr_kmo> kmo(static_cast<sdkmgr_kmo*>(handle));
    if (kmo->provider->object_release) kmo->provider->object_release(kmo->object);
    _sdkmgr_handle_release(kmo->user);
    release_locale(kmo->locale);
}

}  // namespace

vorn_result _sdkmgr_kmo_create(sdkmgr_client* owner, void* object, const sdkmgr_kmo_provider* table,
                               mervo_user_handle user, const char* locale_group, uint32_t flags,
                               mervo_kmo_handle* out) {
    if (!object || !table || !out) return VORN_FAIL(invalid_argument);

    auto kmo = vorn::create<sdkmgr_kmo>();
    if (!kmo) return VORN_FAIL(out_of_memory);
    kmo->owner = owner;
    kmo->object = object;
    kmo->provider = table;
    kmo->flags = flags;
    if (user) VORN_TRY(VORN_REPORT(_sdkmgr_handle_addref(user)));
    kmo->user = user;

    if (locale_group) {
        // A group without a default leaves the object without locale.
        sdkmgr::kmo::group_default_locale(locale_group, &kmo->locale);
    } else if (table->default_locale_get) {
        table->default_locale_get(object, &kmo->locale);
    }

    // Until the handle is entered the provider's object stays the caller's.
    const vorn_result entered = _sdkmgr_handle_add(owner, kmo.get(), sdkmgr_handle_type::kmo, destroy);
    if (entered != vorn::ok) {
        _sdkmgr_handle_release(kmo->user);
        release_locale(kmo->locale);
        return VORN_REPORT(entered);
    }
    *out = handle_of(kmo.take());
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_addref(mervo_kmo_handle kmo) {
    if (!kmo) return VORN_FAIL(invalid_argument);
    return VORN_REPORT(_sdkmgr_handle_addref(kmo));
}

vorn_result _sdkmgr_kmo_release(mervo_kmo_handle kmo) { return VORN_REPORT(_sdkmgr_handle_release(kmo)); }

vorn_result _sdkmgr_kmo_type_get(mervo_kmo_handle kmo, const char** context) {
    if (!kmo || !context) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    const vorn::Lock locked(record.lock);
    return call(record, &sdkmgr_kmo_provider::context_name_get, context);
}

vorn_result _sdkmgr_kmo_value_count(mervo_kmo_handle kmo, const char* key, uint32_t* count) {
    if (!kmo || vorn_string_is_empty(key) || !count) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    if (!record.provider->value_count) return not_found;

    const vorn::Lock locked(record.lock);
    if (const auto handler = _sdkmgr_kmo_computed_handler(key))
        return VORN_REPORT(handler(kmo, key, count, 0, nullptr));
    return call(record, &sdkmgr_kmo_provider::value_count, key, count);
}

vorn_result _sdkmgr_kmo_value_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** value) {
    if (!kmo || vorn_string_is_empty(key) || ordinal == 0) return VORN_FAIL(invalid_argument);
    const sdkmgr_kmo& record = record_of(kmo);
    if (!record.provider->value_get) return not_found;

    // Handlers choose their mode by the outs that they are given.
    const char* own = nullptr;
    const char** out = value ? value : &own;
    if (const auto handler = _sdkmgr_kmo_computed_handler(key)) {
        return VORN_REPORT(handler(kmo, key, nullptr, ordinal, out));
    }
    return call(record, &sdkmgr_kmo_provider::value_get, key, ordinal, out);
}

vorn_result _sdkmgr_kmo_child_count(mervo_kmo_handle kmo, const char* key, uint32_t* count) {
    if (!kmo || vorn_string_is_empty(key) || !count) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    const vorn::Lock locked(record.lock);
    return call(record, &sdkmgr_kmo_provider::child_count, key, count);
}

vorn_result _sdkmgr_kmo_child_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, uint8_t flags,
                                  mervo_kmo_handle* out) {
    if (!kmo || vorn_string_is_empty(key) || ordinal == 0 || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& parent = record_of(kmo);
    const vorn::Lock locked(parent.lock);

    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    VORN_TRY(call(parent, &sdkmgr_kmo_provider::child_get, key, ordinal, flags, &object, &table));

    if (!table) return handed_over(object, out);

    mervo_kmo_handle child = nullptr;
    const vorn_result made =
        _sdkmgr_kmo_create(parent.owner, object, table, parent.user, nullptr, parent.flags, &child);
    if (made != vorn::ok) {
        if (table->object_release) table->object_release(object);
        return VORN_REPORT(made);
    }
    sdkmgr_kmo& record = record_of(child);
    if (!record.locale && _sdkmgr_handle_addref(parent.locale) == vorn::ok) record.locale = parent.locale;
    *out = child;
    return vorn::ok;
}

namespace sdkmgr::kmo {

vorn_result child_borrow(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, mervo_kmo_handle* out) {
    if (!kmo || vorn_string_is_empty(key) || ordinal == 0 || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& parent = record_of(kmo);
    const vorn::Lock locked(parent.lock);

    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    VORN_TRY(call(parent, &sdkmgr_kmo_provider::child_get, key, ordinal, uint8_t{0}, &object, &table));
    if (!table) return handed_over(object, out);

    auto child = vorn::create<sdkmgr_kmo>();
    if (!child) {
        if (table->object_release) table->object_release(object);
        return VORN_FAIL(out_of_memory);
    }
    child->owner = parent.owner;
    child->object = object;
    child->provider = table;
    child->flags = parent.flags;
    child->user = parent.user;
    if (table->default_locale_get) table->default_locale_get(object, &child->locale);
    // A locale of the provider's own carries a reference; the parent's is only lent.
    child->borrowed = true;
    child->locale_lent = !child->locale;
    if (!child->locale) child->locale = parent.locale;
    *out = handle_of(child.take());
    return vorn::ok;
}

void child_end(mervo_kmo_handle kmo) {
    if (!kmo) return;
    sdkmgr_kmo* record = &record_of(kmo);
    if (record->type != sdkmgr_handle_type::kmo || !record->borrowed) {
        _sdkmgr_kmo_release(kmo);
        return;
    }
    const vorn::Owned<sdkmgr_kmo> owned(record);
    if (owned->provider->object_release) owned->provider->object_release(owned->object);
    if (!owned->locale_lent) release_locale(owned->locale);
}

}  // namespace sdkmgr::kmo

vorn_result _sdkmgr_kmo_provider_object_get(mervo_kmo_handle kmo, void** object) {
    if (!kmo || !object) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    const vorn::Lock locked(record.lock);
    *object = record.object;
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_flags_get(mervo_kmo_handle kmo, uint32_t* flags) {
    if (!kmo || !flags) return VORN_FAIL(invalid_argument);
    *flags = record_of(kmo).flags;
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_locale_set(mervo_kmo_handle kmo, mervo_locale_handle locale) {
    if (!kmo) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    if (locale) VORN_TRY(VORN_REPORT(_sdkmgr_handle_addref(locale)));

    mervo_locale_handle previous = nullptr;
    {
        const vorn::Lock locked(record.lock);
        previous = record.locale;
        record.locale = locale;
    }
    release_locale(previous);
    return record.provider->locale_set ? VORN_REPORT(record.provider->locale_set(record.object, locale)) : vorn::ok;
}

vorn_result _sdkmgr_kmo_locale_get(mervo_kmo_handle kmo, mervo_locale_handle* locale) {
    if (!kmo || !locale) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    const vorn::Lock locked(record.lock);
    *locale = _sdkmgr_handle_addref(record.locale) == vorn::ok ? record.locale : nullptr;
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_render(mervo_kmo_handle kmo, uint32_t flags, const sdkmgr_kmo_render_entry* render_template,
                               const char** text) {
    if (!text) return VORN_FAIL(invalid_argument);
    VORN_TRY(checked(kmo));
    const sdkmgr::kmo::Locked locked(kmo);

    vorn::Block<char> rendered;
    if (render_template) {
        VORN_TRY(_sdkmgr_kmo_render_xml_entry(render_template, kmo, flags, 1, rendered.out()));
    } else {
        const char* context = nullptr;
        VORN_TRY(_sdkmgr_kmo_type_get(kmo, &context));
        VORN_TRY(_sdkmgr_kmo_render_xml(context, kmo, flags, 1, rendered.out()));
    }
    return VORN_REPORT(sdkmgr::texts::hand_out(rendered.take(), text));
}

vorn_result _sdkmgr_kmo_render_free(const char* text) { return VORN_REPORT(_sdkmgr_handle_release(text)); }

vorn_result _sdkmgr_kmo_cache_put(mervo_kmo_handle kmo, const char* name, const char* text, const char** stored) {
    // Not vorn_string_is_empty: it calls a text that begins with a four-byte character empty.
    if (!kmo || !text || !*text || !stored) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    const vorn::Lock locked(record.lock);

    vorn::StringMap& cache = name ? record.named : record.texts;
    const char* key = name ? name : text;
    if (const char* found = cache.find(key)) {
        *stored = found;
        return vorn::ok;
    }
    VORN_TRY(VORN_REPORT(cache.insert(key, text)));
    *stored = cache.find(key);
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_cache_get(mervo_kmo_handle kmo, const char* name, const char** text) {
    if (!kmo || vorn_string_is_empty(name) || !text) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo& record = record_of(kmo);
    const vorn::Lock locked(record.lock);
    const char* found = record.named.find(name);
    if (!found) return not_found;
    *text = found;
    return vorn::ok;
}

namespace sdkmgr::kmo {

vorn_result provider_value_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** value) {
    return call(record_of(kmo), &sdkmgr_kmo_provider::value_get, key, ordinal, value);
}

vorn_result provider_value_count(mervo_kmo_handle kmo, const char* key, uint32_t* count) {
    return call(record_of(kmo), &sdkmgr_kmo_provider::value_count, key, count);
}

const sdkmgr_kmo_provider* provider_table(mervo_kmo_handle kmo) { return record_of(kmo).provider; }

mervo_user_handle user_of(mervo_kmo_handle kmo) { return record_of(kmo).user; }

vorn_result provider_value_enumerate(mervo_kmo_handle kmo, uint32_t index, const char** key, const char** value) {
    return call(record_of(kmo), &sdkmgr_kmo_provider::value_enumerate, index, key, value);
}

vorn_result serialized_get(mervo_kmo_handle kmo, vorn_result (*make)(mervo_kmo_handle, char**), const char** text) {
    sdkmgr_kmo& record = record_of(kmo);
    const vorn::Lock locked(record.lock);
    if (!record.serialized) VORN_TRY(make(kmo, record.serialized.out()));
    *text = record.serialized.get();
    return vorn::ok;
}

Locked::Locked(mervo_kmo_handle kmo) : kmo_(kmo) { vorn_critsec_enter(&record_of(kmo_).lock); }
Locked::~Locked() { vorn_critsec_leave(&record_of(kmo_).lock); }

vorn_result group_default_locale(const char* group, mervo_locale_handle* locale) {
    if (!locale) return VORN_FAIL(invalid_argument);
    *locale = nullptr;
    return _sdkmgr_kmo_group_default_locale(group, locale);
}

}  // namespace sdkmgr::kmo
