#include "manager/users/user.h"

#include <algorithm>
#include <cstring>

#include "manager/interfaces/serialization.h"
#include "manager/users/fields.h"
#include "manager/users/option_table.h"
#include "runtime/codec/identifiers.h"
#include "runtime/core/atomic.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_api_user");

namespace {

namespace table = sdkmgr::user_options;
using sdkmgr::users::short_form;
using sdkmgr::users::validation_log;

constinit vorn::Global<vorn::StringMap> defaults{vorn::container::locked};

const table::Row* settable_row(const char* key) {
    const auto row = std::ranges::find(table::settable, vorn::view_of(key), &table::Row::key);
    return row == std::end(table::settable) ? nullptr : row;
}

bool is_online_mode(const char* value) {
    return std::ranges::find(table::online_lookup_modes, vorn::view_of(value)) != std::end(table::online_lookup_modes);
}

// A cache expiration as a number of seconds; none for a text that is no number, or a negative one.
bool expiration_seconds(const char* text, int64_t& seconds) {
    const char* end = nullptr;
    seconds = vorn_string_to_long(text, &end, 10);
    return text && end != text && seconds >= 0;
}

// Every change of the default expiration is made under this lock: users on several threads lower it one after the
// other, so that the lowest stays, and the value that a lowering reads is not replaced, and freed, while it reads it.
constinit uint32_t expiration_lock = 0;

// A value set on a user lowers the default; a default that is no number counts as none.
vorn_result lower_default_expiration(const char* value) {
    int64_t seconds = 0, current = 0;
    if (!expiration_seconds(value, seconds)) return vorn::ok;
    const vorn::SpinLock held(expiration_lock);
    if (expiration_seconds(defaults.find(mervo_useroption_cache_expiration), current) && current <= seconds) {
        return vorn::ok;
    }
    return _sdkmgr_user_option_store(nullptr, mervo_useroption_cache_expiration, value);
}

vorn_result store_option(sdkmgr_user* user, table::Handling handling, const char* key, const char* value) {
    if (user || handling != table::Handling::cache_expiration) return _sdkmgr_user_option_store(user, key, value);
    const vorn::SpinLock held(expiration_lock);
    return _sdkmgr_user_option_store(nullptr, key, value);
}

}  // namespace

vorn_result _sdkmgr_user_init() {
    for (const auto& [key, value] : table::defaults) VORN_TRY(defaults.insert(key, value));
    return vorn::ok;
}

vorn_result _sdkmgr_user_shutdown() {
    defaults.reset();
    return vorn::ok;
}

vorn_result _sdkmgr_user_option_lookup(sdkmgr_user* user, const char* key, const char** value) {
    if (!value) return VORN_FAIL(invalid_argument);
    if (!user) return defaults.lookup(key, value);
    const vorn::Lock holding(user->lock);
    return user->options.lookup(key, value);
}

vorn_result _sdkmgr_user_option_store(sdkmgr_user* user, const char* key, const char* value) {
    if (!user) return VORN_REPORT(defaults.insert(key, value));
    const vorn::Lock holding(user->lock);
    return VORN_REPORT(user->options.insert(key, value));
}

vorn_result _sdkmgr_user_serialize(sdkmgr_user* user, char** text) {
    if (!user || !text) return VORN_FAIL(invalid_argument);
    vorn::TextBuilder fields;
    {
        const vorn::Lock holding(user->lock);
        sdkmgr::user_fields::render(user->fields, fields);
    }
    VORN_TRY(fields.result());
    return _sdkmgr_serialization_encode_string(fields.c_str(), text);
}

void _sdkmgr_user_destroy(void* user) { vorn::destroy(static_cast<sdkmgr_user*>(user)); }

namespace sdkmgr::users {

sdkmgr_user* record_of(mervo_user_handle user) { return reinterpret_cast<sdkmgr_user*>(user); }
mervo_user_handle handle_of(sdkmgr_user* user) { return reinterpret_cast<mervo_user_handle>(user); }

vorn_result field_set(sdkmgr_user* user, const char* name, const char* value) {
    if (!user || !user_fields::name_fits(name) || !user_fields::value_fits(value)) return VORN_FAIL(invalid_argument);
    const vorn::Lock holding(user->lock);
    return VORN_REPORT(user->fields.insert(name, value));
}

vorn_result field_get(sdkmgr_user* user, const char* name, const char** value) {
    if (!user || !value) return VORN_FAIL(invalid_argument);
    const vorn::Lock holding(user->lock);
    return user->fields.lookup(name, value);
}

bool has_autoregister(sdkmgr_user* user) {
    const vorn::Lock holding(user->lock);
    return user->autoregister != nullptr;
}

vorn_result option_set(sdkmgr_user* user, const char* key, const char* value) {
    const table::Row* row = settable_row(key);
    if (!row || !value) return VORN_FAIL(invalid_argument);

    char device_id[vorn::device_id_size];
    switch (row->handling) {
        case table::Handling::stored:
        case table::Handling::cache_expiration: break;
        case table::Handling::device_id:
            // The NUL is hashed too, as the statistics do with the user's own id.
            VORN_TRY(vorn_deviceid_generate(value, vorn_string_size(value), device_id, sizeof device_id));
            key = mervo_useroption_info_uid;
            value = device_id;
            break;
        case table::Handling::lookup_mode:
            if (user && is_online_mode(value) && !has_autoregister(user) &&
                !vorn_string_equal(user->role, "1", false)) {
                return VORN_FAIL(user_not_registered);
            }
            break;
    }
    VORN_TRY(store_option(user, row->handling, key, value));
    if (user && row->handling == table::Handling::cache_expiration) VORN_TRY(lower_default_expiration(value));

    // A password reaches no log.
    const bool secret = row->key == mervo_useroption_proxy_password;
    const char* format =
        secret ? "mervo_manager_user_option_set(%08X, %s)" : "mervo_manager_user_option_set(%08X, %s, %s)";
    VORN_LOG(debug, format, short_form(user), key, value);
    validation_log.log(__LINE__, vorn::log_level::info, format, short_form(user), key, value);
    return vorn::ok;
}

}  // namespace sdkmgr::users

namespace sdkmgr::users {

namespace {

constexpr const char* identity_fields[] = {"rol", "cid", "ctag", "cver"};

}  // namespace

vorn_result make(vorn::StringMap&& fields, vorn::Owned<sdkmgr_user>& made) {
    const char* identity[std::size(identity_fields)];
    uint64_t extra = 0;
    for (size_t i = 0; i < std::size(identity_fields); ++i) {
        identity[i] = fields.find(identity_fields[i]);
        extra += vorn_string_length(identity[i]) + 1;
    }

    auto user = vorn::create_with_tail<sdkmgr_user>(extra);
    if (!user) return VORN_FAIL(out_of_memory);
    const char** copies[] = {&user->role, &user->client_id, &user->client_tag, &user->client_version};
    char* place = vorn::tail(user.get());
    for (size_t i = 0; i < std::size(copies); ++i) {
        *copies[i] = vorn::copy_terminated(place, vorn::view_of(identity[i]));
        place += vorn_string_length(identity[i]) + 1;
    }
    user->fields = std::move(fields);
    VORN_TRY(user->options.copy_from(defaults));
    made = std::move(user);
    return vorn::ok;
}

}  // namespace sdkmgr::users
