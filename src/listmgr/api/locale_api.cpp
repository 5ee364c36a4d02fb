// The exported locale functions: their checks, the locale operation, the handles and texts they hand out.
#include "listmgr/api/frame.h"
#include "listmgr/locales/locale.h"
#include "listmgr/store/locales.h"
#include "manager/errors/errors.h"
#include "manager/exports/texts.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_api_locale");

namespace {

// The locale functions' lines of success.
constexpr vorn::Source validation_log{vorn::Package::validation, "sdkmgr_api_locale.cpp"};

vorn_result valid_locale(mervo_locale_handle locale) {
    return _sdkmgr_handle_validate(locale, sdkmgr_handle_type::locale);
}
vorn_result valid_user(mervo_user_handle user) { return _sdkmgr_handle_validate(user, sdkmgr_handle_type::user); }

sdkmgr_locale* record_of(mervo_locale_handle locale) { return reinterpret_cast<sdkmgr_locale*>(locale); }

}  // namespace

mervo_result mervo_manager_locale_available_count(uint32_t* count) {
    return sdkmgr::api_call(__func__, [&] {
        if (!count) return VORN_FAIL(invalid_argument);
        return _sdkmgr_locales_available_count(count);
    });
}

mervo_result mervo_manager_locale_available_get(uint32_t index, const char** group, const char** language,
                                                const char** region, const char** descriptor) {
    return sdkmgr::api_call(__func__,
                            [&] { return _sdkmgr_locales_available_get(index, group, region, descriptor, language); });
}

mervo_result mervo_manager_locale_load(const char* group, const char* language, const char* region,
                                       const char* descriptor, mervo_user_handle user,
                                       mervo_list_status_callback status, void* data, mervo_locale_handle* locale) {
    return sdkmgr::api_call(__func__, [&] {
        if (vorn_string_is_empty(language) || !locale || !user) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_user(user));
        if (!_sdkmgr_locale_group_get(group)) {
            const vorn_result refused = VORN_FAIL(invalid_argument);
            _sdkmgr_errorinfo_set(refused, refused, "mervo_manager_locale_load", "Unsupported group specified");
            return refused;
        }
        sdkmgr_locale* loaded = nullptr;
        VORN_TRY(_sdkmgr_locale_lists_load(group, language, region, descriptor, user, status, data, &loaded));
        return _sdkmgr_locale_enter(loaded, locale);
    });
}

mervo_result mervo_manager_locale_release(mervo_locale_handle locale) {
    return sdkmgr::api_call(__func__, [&] {
        if (!locale) return vorn::ok;
        VORN_TRY(valid_locale(locale));
        return _sdkmgr_handle_release(locale);
    });
}

mervo_result mervo_manager_locale_info(mervo_locale_handle locale, const char** group, const char** language,
                                       const char** region, const char** descriptor, const char** revision) {
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(valid_locale(locale));
        return _sdkmgr_lists_locale_info_get(locale, group, language, region, descriptor, revision);
    });
}

mervo_result mervo_manager_locale_serialize(mervo_locale_handle locale, const char** text) {
    return sdkmgr::api_call(__func__, [&] {
        if (!text) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_locale(locale));
        char* made = nullptr;
        VORN_TRY(_sdkmgr_locale_to_text(record_of(locale), &made));
        VORN_TRY(sdkmgr::texts::hand_out(made, text));
        validation_log.log(__LINE__, vorn::log_level::info, "Locale Serialize: successful");
        return vorn::ok;
    });
}

mervo_result mervo_manager_locale_deserialize(const char* text, mervo_locale_handle* locale) {
    return sdkmgr::api_call(__func__, [&] {
        if (vorn_string_is_empty(text) || !locale) return VORN_FAIL(invalid_argument);
        sdkmgr_locale* made = nullptr;
        VORN_TRY(_sdkmgr_locale_from_text(text, &made));
        VORN_TRY(_sdkmgr_locale_enter(made, locale));
        validation_log.log(__LINE__, vorn::log_level::info, "Locale Deserialize: successful (locale_handle=%08X)",
                           static_cast<uint32_t>(reinterpret_cast<uintptr_t>(*locale)));
        return vorn::ok;
    });
}

mervo_result mervo_manager_locale_set_group_default(mervo_locale_handle locale) {
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(valid_locale(locale));
        return _sdkmgr_locale_group_default_set(record_of(locale)->group.get(), locale);
    });
}

mervo_result mervo_manager_locale_unset_group_default(const char* group) {
    return sdkmgr::api_call(__func__, [&] { return _sdkmgr_locale_group_default_set(group, nullptr); });
}

mervo_result mervo_manager_locale_update(mervo_locale_handle locale, mervo_user_handle user,
                                         mervo_list_status_callback status, void* data, uint8_t* updated) {
    return sdkmgr::api_call(__func__, [&] {
        if (!updated || !user) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_locale(locale));
        VORN_TRY(valid_user(user));
        return _sdkmgr_locale_update(record_of(locale), user, status, data, updated);
    });
}

mervo_result mervo_manager_locale_update_check(mervo_locale_handle locale, mervo_user_handle user,
                                               mervo_list_status_callback status, void* data, uint8_t* available) {
    return sdkmgr::api_call(__func__, [&] {
        if (!available || !user) return VORN_FAIL(invalid_argument);
        VORN_TRY(valid_locale(locale));
        VORN_TRY(valid_user(user));
        return _sdkmgr_lists_locale_update_check(record_of(locale), user, status, data, available);
    });
}

mervo_result mervo_manager_locale_update_notify(void (*callback)(void*, mervo_locale_handle), void* data) {
    return sdkmgr::api_call(__func__, [&] {
        _sdkmgr_locale_update_notify_set(callback, data);
        return vorn::ok;
    });
}
