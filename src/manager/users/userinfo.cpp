#include "manager/users/userinfo.h"

#include "manager/handles/table.h"
#include "manager/registry/registry.h"
#include "manager/users/user.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "sdkmgr_intf_userinfo");

namespace {

vorn_result checked(mervo_user_handle user) {
    return VORN_REPORT(_sdkmgr_handle_validate(user, sdkmgr_handle_type::user));
}

using sdkmgr::users::record_of;

}  // namespace

vorn_result _sdkmgr_userinfo_client_info_get(mervo_user_handle user, const char** client_id, const char** client_tag,
                                             const char** client_version) {
    if (!user) return VORN_FAIL(invalid_argument);
    VORN_TRY(checked(user));
    vorn::set_if_wanted(client_id, record_of(user)->client_id);
    vorn::set_if_wanted(client_tag, record_of(user)->client_tag);
    vorn::set_if_wanted(client_version, record_of(user)->client_version);
    return vorn::ok;
}

vorn_result _sdkmgr_userinfo_addref(mervo_user_handle user) {
    VORN_TRY(checked(user));
    return VORN_REPORT(_sdkmgr_handle_addref(user));
}

vorn_result _sdkmgr_userinfo_release(mervo_user_handle user) {
    VORN_TRY(checked(user));
    return VORN_REPORT(_sdkmgr_handle_release(user));
}

vorn_result _sdkmgr_userinfo_option_get(mervo_user_handle user, const char* key, const char** value) {
    if (!value) return VORN_FAIL(invalid_argument);
    VORN_TRY(checked(user));
    const vorn::StringMap& options = record_of(user)->options;
    if (!options.record()) return VORN_STATUS(not_found);
    return options.lookup(key, value);
}

vorn_result _sdkmgr_userinfo_option_get_by_index(mervo_user_handle user, uint32_t index, const char** key,
                                                 const char** value) {
    VORN_TRY(checked(user));
    const vorn::StringMap& options = record_of(user)->options;
    if (!options.record()) return VORN_STATUS(not_found);
    return vorn_stringmap_get_by_index(options.record(), index, key, value);
}

vorn_result _sdkmgr_userinfo_field_set(mervo_user_handle user, const char* name, const char* value) {
    VORN_TRY(checked(user));
    return sdkmgr::users::field_set(record_of(user), name, value);
}

vorn_result _sdkmgr_userinfo_field_get(mervo_user_handle user, const char* name, const char** value) {
    VORN_TRY(checked(user));
    return sdkmgr::users::field_get(record_of(user), name, value);
}

vorn_result _sdkmgr_userinfo_autoregister_check(mervo_user_handle user, uint8_t* has_callback) {
    if (!has_callback) return VORN_FAIL(invalid_argument);
    VORN_TRY(checked(user));
    *has_callback = sdkmgr::users::has_autoregister(record_of(user));
    return vorn::ok;
}

vorn_result _sdkmgr_userinfo_registration_notify(mervo_user_handle user) {
    VORN_TRY(checked(user));
    sdkmgr_user* record = record_of(user);
    mervo_user_autoregister_callback callback = nullptr;
    void* data = nullptr;
    vorn::Block<char> text;
    {
        const vorn::Lock holding(record->lock);
        if (!record->autoregister) return vorn::ok;
        callback = record->autoregister;
        data = record->autoregister_data;
        VORN_TRY(sdkmgr::users::field_set(record, "rol", "1"));
        VORN_TRY(_sdkmgr_user_serialize(record, text.out()));
    }
    // Outside the lock: the application may use the user again.
    callback(data, record->client_id, text.get());
    return vorn::ok;
}

namespace {

constexpr mervo_userinfo_interface table{
    .release = nullptr,  // the registry fills it in each copy
    .client_info_get = _sdkmgr_userinfo_client_info_get,
    .addref = _sdkmgr_userinfo_addref,
    .release_user = _sdkmgr_userinfo_release,
    .option_get = _sdkmgr_userinfo_option_get,
    .option_get_by_index = _sdkmgr_userinfo_option_get_by_index,
    .field_set = _sdkmgr_userinfo_field_set,
    .field_get = _sdkmgr_userinfo_field_get,
    .autoregister_check = _sdkmgr_userinfo_autoregister_check,
    .registration_notify = _sdkmgr_userinfo_registration_notify,
};

}  // namespace

vorn_result _sdkmgr_userinfo_init() { return sdkmgr::register_own(MERVO_USERINFO_INTERFACE, table); }
