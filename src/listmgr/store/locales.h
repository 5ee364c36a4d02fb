// The locales available from the list store alone: a locale is available when every member of its group is stored for
// one language, region and descriptor. Rows {"param" "locale", "value" "group,region,descriptor,language"} in the
// "vxdb_info" table of the store's file say so; an absent field is written "(null)". The module watches the stores
// through their change callback and keeps the candidates seen so far while a store is open.
#pragma once

#include <cstdint>

#include "listmgr/store/store.h"

// The number of available locales; 0 with success when there is no store.
vorn_result _sdkmgr_locales_available_count(uint32_t* count);

// The locale at `index`, from 1: public keys, constants that live as long as the library (each out may be NULL, and is
// NULL for an absent field). Index 0: 0x90800001; past the last: 0x90800361.
vorn_result _sdkmgr_locales_available_get(uint32_t index, const char** group, const char** region,
                                          const char** descriptor, const char** language);

// Notes every instance of the store and writes the row of each complete locale that the table lacks. NULL store:
// 0x90800001.
vorn_result _sdkmgr_locales_available_scan(sdkmgr_lists_store* store, uint8_t quiet);

// The handler of store changes, for _sdkmgr_lists_store_change_callback_set.
void _sdkmgr_locales_store_changed(int32_t event);

// After a kind was deleted: the rows that named it go (all of them for lists, the playlist group's for correlates),
// and the candidates start afresh.
void _sdkmgr_locales_store_deleted(uint8_t kind);
