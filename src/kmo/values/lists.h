// List-based values reach the lists through the list manager's table; the refresh of a stale list and the lender come
// from the list functions, which stand beside the data objects: the start chain hands them over.
#pragma once

#include <cstdint>

#include "manager/interfaces/list_lender.h"
#include "mervo/manager.h"
#include "runtime/core/result.h"

// Asks whether the list (a list-manager record) was replaced since it was read; `changed` may be NULL.
using sdkmgr_kmo_list_refresh = vorn_result (*)(mervo_locale_handle locale, void* list, uint8_t* changed);

// NULL: lists are not refreshed.
void _sdkmgr_kmo_list_refresh_set(sdkmgr_kmo_list_refresh refresh);

// NULL: list values answer 0x108002D3.
void _sdkmgr_kmo_list_lender_set(const sdkmgr_kmo_list_lender* lender);

// A group's default locale through the list manager, with a reference; 0x108002D3 while it has none or there are no
// lists.
vorn_result _sdkmgr_kmo_group_default_locale(const char* group, mervo_locale_handle* locale);

// Fetches the list manager's table, once the list manager has started; until then list values answer 0x108002D3.
vorn_result _sdkmgr_kmo_listval_start();
// Gives the list manager's table back. Always 0.
vorn_result _sdkmgr_kmo_listval_shutdown();
