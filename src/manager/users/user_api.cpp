// The exported user functions, and the road by which look-up providers register a user with the service.
#include "manager/api.h"
#include "manager/errors/errors.h"
#include "manager/exports/texts.h"
#include "manager/handles/table.h"
#include "manager/interfaces/serialization.h"
#include "manager/registry/registry.h"
#include "manager/users/fields.h"
#include "manager/users/user.h"
#include "mervo/lookup.h"
#include "runtime/codec/md5.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_api_user");

namespace {

using sdkmgr::users::handle_of;
using sdkmgr::users::record_of;
using sdkmgr::users::short_form;
using sdkmgr::users::validation_log;

constexpr vorn::Source register_road{vorn::Package::manager, "_sdkmgr_user_register"};

vorn_result checked(mervo_user_handle user) { return _sdkmgr_handle_validate(user, sdkmgr_handle_type::user); }

// Enters a user that has been made, owned by nobody.
vorn_result enter(vorn::Owned<sdkmgr_user>& user) {
    VORN_TRY(_sdkmgr_handle_add(sdkmgr_no_owner(), user.get(), sdkmgr_handle_type::user, _sdkmgr_user_destroy));
    static_cast<void>(user.take());
    return vorn::ok;
}

// Releases a user handle at the end of the scope.
struct ReleaseUser {
    void operator()(sdkmgr_user* user) const { _sdkmgr_handle_release(user); }
};
using UserRef = vorn::Guard<sdkmgr_user, ReleaseUser>;

vorn_result register_user(const char* mode, const char* client_id, const char* client_tag, const char* client_version,
                          const char** user_text) {
    namespace fields = sdkmgr::user_fields;
    if (vorn_string_is_empty(mode) || vorn_string_is_empty(client_id) || vorn_string_is_empty(client_version) ||
        !vorn_md5_is_hex_digest(client_tag) || !user_text || !fields::value_fits(client_id) ||
        !fields::value_fits(client_tag) || !fields::value_fits(client_version)) {
        return VORN_FAIL(invalid_argument);
    }

    const bool online = vorn_string_equal(mode, mervo_userregmode_online, false);
    vorn::StringMap identity;
    VORN_TRY(identity.insert("rol", online ? "1" : "0"));
    VORN_TRY(identity.insert("cid", client_id));
    VORN_TRY(identity.insert("ctag", client_tag));
    VORN_TRY(identity.insert("cver", client_version));
    vorn::Owned<sdkmgr_user> made;
    VORN_TRY(sdkmgr::users::make(std::move(identity), made));
    sdkmgr_user* user = made.get();
    VORN_TRY(enter(made));
    const UserRef temporary(user);

    if (online) {
        const vorn_result result = _sdkmgr_user_register(mode, user);
        if (result == vorn::failure(vorn::Package::manager, vorn::Message::user_not_registered)) {
            _sdkmgr_errorinfo_set(result, result, "mervo_manager_user_register",
                                  "No User Registration facility is available. Ensure needed library module(s) are "
                                  "initialized.");
        }
        VORN_TRY(result);
    }
    char* text = nullptr;
    VORN_TRY(_sdkmgr_user_serialize(user, &text));
    VORN_TRY(sdkmgr::texts::hand_out(text, user_text));
    validation_log.log(__LINE__, vorn::log_level::info, "User Register: successful (user_handle=%08X)", 0);
    return vorn::ok;
}

vorn_result create_user(const char* user_text, const char* client_id, mervo_user_handle* out) {
    if (!out) return VORN_FAIL(invalid_argument);

    vorn::Block<char> decoded;
    if (const vorn_result result = _sdkmgr_serialization_decode_string(user_text, decoded.out())) {
        constexpr const char* warning = "User Create: error deserializing user data";
        VORN_LOG(warning, warning);
        validation_log.log(__LINE__, vorn::log_level::warning, warning);
        _sdkmgr_errorinfo_set(_sdkmgr_error_map(result), result, "mervo_manager_user_create", warning);
        return result;
    }

    vorn::StringMap fields;
    VORN_TRY(sdkmgr::user_fields::parse(decoded.get(), fields));
    if (!vorn_string_is_empty(client_id) && !vorn_string_equal(client_id, fields.find("cid"), false)) {
        return VORN_FAIL(user_of_other_client);
    }
    if (fields.count("rol") == 0 && fields.insert("rol", fields.count("uid") ? "1" : "0") != vorn::ok) {
        return VORN_FAIL(invalid_user_id);
    }
    for (const char* name : {"cid", "ctag", "cver"}) {
        if (!fields.find(name)) return VORN_FAIL(invalid_user_id);
    }

    vorn::Owned<sdkmgr_user> made;
    VORN_TRY(sdkmgr::users::make(std::move(fields), made));
    sdkmgr_user* user = made.get();
    VORN_TRY(enter(made));
    *out = handle_of(user);
    validation_log.log(__LINE__, vorn::log_level::info, "User Create: successful (user_handle=%08X)", short_form(user));
    return vorn::ok;
}

}  // namespace

vorn_result _sdkmgr_user_register(const char* /*mode*/, sdkmgr_user* user) {
    bool registered = false;
    for (uint32_t index = 0;; ++index) {
        void* found = nullptr;
        if (_sdkmgr_interfaces_query(MERVO_LOOKUP_INTERFACE, 0, index, &found) != vorn::ok) break;
        auto* instance = static_cast<mervo_lookup_interface*>(found);
        const vorn::Finally release([instance] { instance->release(instance); });

        uint32_t capabilities = 0;
        if (instance->capabilities(instance, &capabilities) != vorn::ok ||
            !(capabilities & (MERVO_LOOKUP_CAPABILITY_ONLINE | MERVO_LOOKUP_CAPABILITY_LOCAL))) {
            continue;
        }
        mervo_lookup_handle lookup = nullptr;
        if (instance->create(instance, nullptr, nullptr, &lookup) != vorn::ok) continue;
        const vorn_result result = instance->user_register(lookup, handle_of(user));
        instance->release_lookup(lookup);

        if (result == vorn::ok) {
            registered = true;
            continue;
        }
        // A status is no registration: it stands only when no provider registered the user.
        if (!vorn_failed(result) && registered) return vorn::ok;
        return register_road.report(__LINE__, _sdkmgr_error_map(result) | vorn::failure_bit);
    }
    if (registered) return vorn::ok;
    return register_road.report(__LINE__, vorn::failure(vorn::Package::manager, vorn::Message::user_not_registered));
}

mervo_result mervo_manager_user_register(const char* mode, const char* client_id, const char* client_tag,
                                         const char* client_version, const char** user_text) {
    return sdkmgr::api_call(__func__,
                            [&] { return register_user(mode, client_id, client_tag, client_version, user_text); });
}

mervo_result mervo_manager_user_create(const char* user_text, const char* client_id, mervo_user_handle* user) {
    return sdkmgr::api_call(__func__, [&] { return create_user(user_text, client_id, user); });
}

mervo_result mervo_manager_user_release(mervo_user_handle user) {
    return sdkmgr::api_call(__func__,
                            [&] {
                                if (!user) return vorn::ok;
                                VORN_TRY(checked(user));
                                return _sdkmgr_handle_release(user);
                            },
                            {.record_success = false});
}

mervo_result mervo_manager_user_is_localonly(mervo_user_handle user, uint8_t* is_localonly) {
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(checked(user));
        if (!is_localonly) return VORN_FAIL(invalid_argument);
        *is_localonly = vorn_string_to_long(record_of(user)->role, nullptr, 10) == 0;
        return vorn::ok;
    });
}

mervo_result mervo_manager_user_option_get(mervo_user_handle user, const char* key, const char** value) {
    return sdkmgr::api_call(__func__, [&] {
        if (user) VORN_TRY(checked(user));
        if (!value) return VORN_FAIL(invalid_argument);
        return _sdkmgr_user_option_lookup(record_of(user), key, value);
    });
}

mervo_result mervo_manager_user_option_set(mervo_user_handle user, const char* key, const char* value) {
    return sdkmgr::api_call(__func__, [&] {
        if (user) VORN_TRY(checked(user));
        return sdkmgr::users::option_set(record_of(user), key, value);
    });
}

mervo_result mervo_manager_user_set_autoregister(mervo_user_handle user, mervo_user_autoregister_callback callback,
                                                 void* data) {
    return sdkmgr::api_call(__func__, [&] {
        VORN_TRY(checked(user));
        if (!callback) return VORN_FAIL(invalid_argument);
        sdkmgr_user* record = record_of(user);
        const vorn::Lock holding(record->lock);
        record->autoregister = callback;
        record->autoregister_data = data;
        return vorn::ok;
    });
}
