// The user-information interface: how components that act for a user read it and write the fields that the service
// returns, without seeing the record. Codes are not mapped.
#pragma once

#include "mervo/interfaces.h"

vorn_result _sdkmgr_userinfo_client_info_get(mervo_user_handle user, const char** client_id, const char** client_tag,
                                             const char** client_version);
vorn_result _sdkmgr_userinfo_addref(mervo_user_handle user);
vorn_result _sdkmgr_userinfo_release(mervo_user_handle user);
vorn_result _sdkmgr_userinfo_option_get(mervo_user_handle user, const char* key, const char** value);
vorn_result _sdkmgr_userinfo_option_get_by_index(mervo_user_handle user, uint32_t index, const char** key,
                                                 const char** value);
vorn_result _sdkmgr_userinfo_field_set(mervo_user_handle user, const char* name, const char* value);
vorn_result _sdkmgr_userinfo_field_get(mervo_user_handle user, const char* name, const char** value);
vorn_result _sdkmgr_userinfo_autoregister_check(mervo_user_handle user, uint8_t* has_callback);
vorn_result _sdkmgr_userinfo_registration_notify(mervo_user_handle user);

// Registers _mervo_userinfo_interface.
vorn_result _sdkmgr_userinfo_init();
