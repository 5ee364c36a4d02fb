// The exported data-object family: checks of the caller's handles and arguments, and one call each.
#include <string_view>

#include "kmo/core/kmo.h"
#include "kmo/exports/create_from_id.h"
#include "kmo/exports/render_flags.h"
#include "kmo/render/render.h"
#include "kmo/serialize/serialize.h"
#include "manager/api.h"
#include "manager/exports/texts.h"
#include "manager/handles/table.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

// Wraps the data-object operations for outside callers. Each body runs inside api_call, which
// turns its result into the exported one; there, arguments and handles are checked before the core
// function is called. Rendering, serializing and setting the locale also hold the object's lock
// around their work, and take it only after validation because Locked relies on a valid handle.
// Rendered and serialized texts leave through texts::hand_out, which takes over the heap block.
VORN_SOURCE(manager, "mervo_manager_kmo");

namespace {

// Accepts only a handle of the data-object kind, so a locale handle passed by mistake is refused
// before it is used as an object.
vorn_result checked(mervo_kmo_handle kmo) { return _sdkmgr_handle_validate(kmo, sdkmgr_handle_type::kmo); }

// Expects a validated handle. The lock is recursive, which lets _sdkmgr_kmo_type_get take it again
// inside, and holding it throughout keeps context, flags and output from one state of the object.
vorn_result render(mervo_kmo_handle kmo, uint32_t caller_flags, const char** text) {
    const sdkmgr::kmo::Locked locked(kmo);
    const char* context = nullptr;
    VORN_TRY(_sdkmgr_kmo_type_get(kmo, &context));
    uint32_t own_flags = 0;
    VORN_TRY(_sdkmgr_kmo_flags_get(kmo, &own_flags));

    const uint32_t flags = sdkmgr::kmo::exported_render_flags(caller_flags);
    // Only the caller's converted flags choose between JSON and XML. The object's own flags are
    // joined in afterwards, unconverted, and reach the renderer without affecting that choice.
    const auto by_context = (flags & sdkmgr::render::flag::json) ? _sdkmgr_kmo_render_json : _sdkmgr_kmo_render_xml;
    vorn::Block<char> rendered;
    VORN_TRY(by_context(context, kmo, flags | own_flags, 1, rendered.out()));
    return sdkmgr::texts::hand_out(rendered.take(), text);
}

}  // namespace

mervo_result mervo_manager_kmo_addref(mervo_kmo_handle kmo) {
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(checked(kmo));
        return _sdkmgr_kmo_addref(kmo);
    });
}

mervo_result mervo_manager_kmo_release(mervo_kmo_handle kmo) {
    // Releasing NULL succeeds and does nothing, so callers can release without testing first; that
    // success is not recorded.
    if (!kmo) return sdkmgr::api_call(__func__, [] { return vorn::ok; }, {.record_success = false});
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(checked(kmo));
        return _sdkmgr_kmo_release(kmo);
    });
}

mervo_result mervo_manager_kmo_child_count(mervo_kmo_handle kmo, const char* key, uint32_t* count) {
    return sdkmgr::api_call(__func__, [&] {
        if (vorn_string_is_empty(key) || !count) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        return _sdkmgr_kmo_child_count(kmo, key, count);
    });
}

mervo_result mervo_manager_kmo_child_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal,
                                         mervo_kmo_handle* child) {
    return sdkmgr::api_call(__func__, [&] {
        if (vorn_string_is_empty(key) || ordinal == 0) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        mervo_kmo_handle made = nullptr;
        VORN_TRY(_sdkmgr_kmo_child_get(kmo, key, ordinal, 0, &made));
        // Without a place for the child, the call only tells whether it exists. The child has been
        // made by then and carries a reference, which must be released here or it would leak.
        if (!child) return _sdkmgr_kmo_release(made);
        *child = made;
        return vorn::ok;
    });
}

mervo_result mervo_manager_kmo_value_count(mervo_kmo_handle kmo, const char* key, uint32_t* count) {
    return sdkmgr::api_call(__func__, [&] {
        if (vorn_string_is_empty(key) || !count) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        return _sdkmgr_kmo_value_count(kmo, key, count);
    });
}

mervo_result mervo_manager_kmo_value_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** value) {
    return sdkmgr::api_call(__func__, [&] {
        // NULL for the value is refused here, although the core function accepts it as a question
        // about existence. Ordinals start at 1, so 0 is refused too.
        if (vorn_string_is_empty(key) || ordinal == 0 || !value) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        return _sdkmgr_kmo_value_get(kmo, key, ordinal, value);
    });
}

mervo_result mervo_manager_kmo_get_type(mervo_kmo_handle kmo, const char** context) {
    return sdkmgr::api_call(__func__, [&] {
        if (!context) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        return _sdkmgr_kmo_type_get(kmo, context);
    });
}

mervo_result mervo_manager_kmo_is_type(mervo_kmo_handle kmo, const char* context) {
    return sdkmgr::api_call(__func__, [&] {
        if (vorn_string_is_empty(context)) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        const char* own = nullptr;
        VORN_TRY(_sdkmgr_kmo_type_get(kmo, &own));
        // The whole name is compared, case included. A different context is answered with
        // type_mismatch, apart from the errors for a bad argument or handle.
        return vorn::view_of(own) == context ? vorn::ok : VORN_STATUS(type_mismatch);
    });
}

mervo_result mervo_manager_kmo_create_from_xml(const char* xml, mervo_kmo_handle* kmo) {
    return sdkmgr::api_call(__func__, [&] {
        if (vorn_string_is_empty(xml) || !kmo) return VORN_FAIL(invalid_argument);
        // With no user and no locale group, the object starts with its provider's default locale.
        return _sdkmgr_kmo_create_from_xml(sdkmgr_no_owner(), xml, nullptr, nullptr, kmo);
    });
}

mervo_result mervo_manager_kmo_create_from_id(const char* id, const char* tag, const char* id_source,
                                              mervo_kmo_handle* kmo) {
    // Lives outside the lambda because the text is attached after api_call has returned, together
    // with the final result. It stays null on success and on failures other than a bad tag or id,
    // and no error information is set here then.
    const char* description = nullptr;
    const vorn_result result =
        sdkmgr::api_call(__func__, [&] { return sdkmgr::kmo::create_from_id(id, tag, id_source, kmo, &description); });
    if (description) _sdkmgr_errorinfo_set(result, result, __func__, description);
    return result;
}

mervo_result mervo_manager_kmo_deserialize(const char* serialized, mervo_kmo_handle* kmo) {
    return sdkmgr::api_call(__func__, [&] {
        if (!kmo || vorn_string_is_empty(serialized)) return VORN_FAIL(invalid_argument);
        return _sdkmgr_kmo_map_deserialize(serialized, kmo);
    });
}

mervo_result mervo_manager_kmo_serialize(mervo_kmo_handle kmo, const char** serialized) {
    return sdkmgr::api_call(__func__, [&] {
        if (!serialized) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        // Declared before the text and held until the return, so the object stays locked while it
        // is serialized and handed out; an early return unlocks it as well.
        const sdkmgr::kmo::Locked locked(kmo);
        vorn::Block<char> text;
        VORN_TRY(_sdkmgr_kmo_map_serialize(kmo, text.out()));
        return sdkmgr::texts::hand_out(text.take(), serialized);
    });
}

mervo_result mervo_manager_kmo_render(mervo_kmo_handle kmo, uint32_t flags, const char** text) {
    return sdkmgr::api_call(__func__, [&] {
        if (!text) return VORN_FAIL(invalid_argument);
        VORN_TRY(checked(kmo));
        return render(kmo, flags, text);
    });
}

mervo_result mervo_manager_kmo_render_to_xml(mervo_kmo_handle kmo, uint32_t flags, const char** text) {
    // Has no api_call of its own, so the call runs under the name of mervo_manager_kmo_render.
    return mervo_manager_kmo_render(kmo, flags, text);
}

mervo_result mervo_manager_kmo_set_locale(mervo_kmo_handle kmo, mervo_locale_handle locale) {
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(checked(kmo));
        // The core function takes NULL to mean no locale, but callers can't clear the locale this
        // way. The object is checked first, so a bad object handle is reported even when the
        // locale is NULL too.
        if (!locale) return VORN_FAIL(invalid_argument);
        VORN_TRY(_sdkmgr_handle_validate(locale, sdkmgr_handle_type::locale));
        const sdkmgr::kmo::Locked locked(kmo);
        return _sdkmgr_kmo_locale_set(kmo, locale);
    });
}
