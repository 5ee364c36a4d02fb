// Users: an application's identity towards the service, the fields the service adds when it registers the user, and
// options that start as a copy of the process-wide defaults.
#pragma once

#include <cstdint>

#include "manager/handles/types.h"
#include "mervo/manager.h"
#include "runtime/containers/stringmap.h"
#include "runtime/core/guards.h"
#include "runtime/core/sync.h"

// The record behind a mervo_user_handle.
struct sdkmgr_user {
    sdkmgr_handle_type type = sdkmgr_handle_type::user;
    vorn_critsec lock;

    // The identity as it was when the user was made: later field changes do not move these. They lie behind the record.
    const char* role = nullptr;
    const char* client_id = nullptr;
    const char* client_tag = nullptr;
    const char* client_version = nullptr;

    vorn::StringMap fields;   // under the lock
    vorn::StringMap options;  // changed under the lock; locked of its own, so that readers may go without it

    mervo_user_autoregister_callback autoregister = nullptr;  // under the lock
    void* autoregister_data = nullptr;
};

// The process-wide defaults, made by the start and destroyed by the stop.
vorn_result _sdkmgr_user_init();
vorn_result _sdkmgr_user_shutdown();

// From the user's options, or from the defaults for NULL. The value is borrowed until the option changes. An absent key
// is the map's not-found status.
vorn_result _sdkmgr_user_option_lookup(sdkmgr_user* user, const char* key, const char** value);
vorn_result _sdkmgr_user_option_store(sdkmgr_user* user, const char* key, const char* value);

// The user's serialized text, which the caller frees with vorn_memory_free.
vorn_result _sdkmgr_user_serialize(sdkmgr_user* user, char** text);

// Asks the look-up providers to register the user with the service. 0 once one has done so.
vorn_result _sdkmgr_user_register(const char* mode, sdkmgr_user* user);

// Frees a user: the handle's destructor, and the end of one that never became a handle.
void _sdkmgr_user_destroy(void* user);

namespace sdkmgr::users {

// A user over these fields, which must hold its identity, with options copied from the defaults. Not yet a handle.
vorn_result make(vorn::StringMap&& fields, vorn::Owned<sdkmgr_user>& made);

sdkmgr_user* record_of(mervo_user_handle user);
mervo_user_handle handle_of(sdkmgr_user* user);

// A handle as the log lines of users show it: its low 32 bits.
inline uint32_t short_form(const void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// Where the validation log hears of users.
inline constexpr vorn::Source validation_log{vorn::Package::validation, "sdkmgr_api_user.cpp"};

// A field of the user under its lock. Field set refuses what the serialized text cannot carry.
vorn_result field_set(sdkmgr_user* user, const char* name, const char* value);
vorn_result field_get(sdkmgr_user* user, const char* name, const char** value);

// The option road of mervo_manager_user_option_set, for a user or the defaults.
vorn_result option_set(sdkmgr_user* user, const char* key, const char* value);

bool has_autoregister(sdkmgr_user* user);

}  // namespace sdkmgr::users
