// Locales: the lists of one group in one language, region and descriptor, loaded together; each group's default
// locale; serialized locale texts; and the updates of a locale's members.
#pragma once

#include <cstdint>

#include "listmgr/list.h"
#include "listmgr/store/locale_tables.h"
#include "mervo/listmanager.h"
#include "runtime/core/guards.h"

struct sdkmgr_locale {
    static constexpr uint32_t type_value = 0x12FE5FFF;

    uint32_t magic = type_value;
    vorn::Block<char> group;       // a public group key
    vorn::Block<char> language;    // a language code
    vorn::Block<char> region;      // a public region key, or none
    vorn::Block<char> descriptor;  // a public descriptor key, or none
    vorn::Block<char> revision;    // made by the information call when its out is given
    // The lists and correlates (sdkmgr_list, sdkmgr_correlates, told apart by their type values) in the order of their
    // load; each holds one reference.
    void* members[sdkmgr::locales::largest_group] = {};
    uint32_t count = 0;

    ~sdkmgr_locale();
};

// The status callback of the locale functions: the list statuses, with the locale's percent and byte totals.
using sdkmgr_locale_status = mervo_list_status_callback;

// The group of a public group key (compared exactly), or NULL for a key that is none of the four.
const sdkmgr::locales::Group* _sdkmgr_locale_group_get(const char* key);

// Whether a member is a list; else it is correlates.
bool _sdkmgr_locale_member_is_list(const void* member);

// The handle table's destructor of a locale: releases every member.
void _sdkmgr_locale_destroy(void* locale);

// Makes a locale of a group and loads its members; `user` may be NULL (lists the engine holds then). Codes: 0x90800001
// for a group that is none of the four; 0x108001A0 when the callback aborts at the start; 0x908002D1 when no member
// could be had. The new locale is the caller's, not yet a handle.
vorn_result _sdkmgr_locale_lists_load(const char* group, const char* language, const char* region,
                                      const char* descriptor, mervo_user_handle user, sdkmgr_locale_status status,
                                      void* data, sdkmgr_locale** locale);

// Enters a new locale in the handle table and hands it out; when that fails the locale is destroyed.
vorn_result _sdkmgr_locale_enter(sdkmgr_locale* locale, mervo_locale_handle* out);

// The keys of the locale, borrowed from it; each out may be NULL. The revision text ("eng;77:3;...") is made only
// when its out is given, so that readers on other threads may share a locale as long as nobody asks for it.
vorn_result _sdkmgr_lists_locale_info_get(mervo_locale_handle locale, const char** group, const char** language,
                                          const char** region, const char** descriptor, const char** revision);
vorn_result _sdkmgr_lists_locale_addref(mervo_locale_handle locale);
vorn_result _sdkmgr_lists_locale_release(mervo_locale_handle locale);

// The default locale of a group with a reference for the caller; 0x108002D3 while the group has none. Setting takes a
// reference of its own and releases the previous default; NULL unsets.
vorn_result _sdkmgr_lists_locale_group_default_get(const char* group, mervo_locale_handle* locale);
vorn_result _sdkmgr_locale_group_default_set(const char* group, mervo_locale_handle locale);

// Updates every member through the list update. Each member is tried; the first failure is answered, but an abort
// stops at once (0x908001A0). `updated` is written in every case, since members may have been replaced before a
// failure.
vorn_result _sdkmgr_locale_update(sdkmgr_locale* locale, mervo_user_handle user, sdkmgr_locale_status status,
                                  void* data, uint8_t* updated);
// Whether the service holds a newer revision of any member, in one check.
vorn_result _sdkmgr_lists_locale_update_check(sdkmgr_locale* locale, mervo_user_handle user,
                                              sdkmgr_locale_status status, void* data, uint8_t* newer);

// The application's update notification of locales (NULL clears it), and its dispatch: `changed` tells whether any
// member has been replaced since.
void _sdkmgr_locale_update_notify_set(void (*callback)(void*, mervo_locale_handle), void* data);
vorn_result _sdkmgr_locale_update_notify_dispatch(mervo_locale_handle locale, uint8_t* changed);

// The serialized text of a locale: a new text of the heap. And a new locale read from one.
vorn_result _sdkmgr_locale_to_text(const sdkmgr_locale* locale, char** text);
vorn_result _sdkmgr_locale_from_text(const char* text, sdkmgr_locale** locale);

// The key that a locale text's field names (group, region, descriptor or language), or the field that a key is
// written as; letters compare ignoring case. The not-found status for a name the table does not hold.
vorn_result _sdkmgr_locale_name_get(const char* name, const char** partner);

// Installs the available-locale handler on the list store. The stop releases the group defaults and takes it away.
vorn_result _sdkmgr_locales_init();
vorn_result _sdkmgr_locales_shutdown();
