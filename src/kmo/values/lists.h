// List-based values reach the lists through the list manager's table; the refresh of a stale list comes from the
// list functions, which stand above the data objects and hand it over at the start.
#pragma once

#include <cstdint>

#include "mervo/manager.h"
#include "runtime/core/result.h"

// Asks whether the list (a list-manager record) was replaced since it was read; `changed` may be NULL.
using sdkmgr_kmo_list_refresh = vorn_result (*)(mervo_locale_handle locale, void* list, uint8_t* changed);

// NULL: lists are not refreshed.
void _sdkmgr_kmo_list_refresh_set(sdkmgr_kmo_list_refresh refresh);

// Room for a list that the list manager lends for one call: its record lives there, without a copy of its own.
struct sdkmgr_kmo_lent_list {
    alignas(void*) unsigned char room[64];
};

// Room for an element found for one call.
struct sdkmgr_kmo_lent_element {
    alignas(void*) unsigned char room[32];
};

// A retrieve without user that lends the list: on success `list` is a list-manager record inside `lent`, which holds
// one reference to the list until `give_back`. The list type is a text of static storage, such as a row's own.
// 0x108002D3 when the engine holds no such list. Elements are lent the same way: as the interface's look-up by id, with
// the element record inside `lent` until `element_give_back`, which comes while the list is still held.
struct sdkmgr_kmo_list_lender {
    vorn_result (*borrow)(const char* list_type, const char* language, const char* region, const char* descriptor,
                          sdkmgr_kmo_lent_list* lent, void** list);
    void (*give_back)(void* list);
    vorn_result (*element_by_id)(void* list, uint32_t id, uint32_t level, sdkmgr_kmo_lent_element* lent,
                                 void** element);
    void (*element_give_back)(void* element);
};

// NULL: list values answer 0x108002D3.
void _sdkmgr_kmo_list_lender_set(const sdkmgr_kmo_list_lender* lender);

// A group's default locale through the list manager, with a reference; 0x108002D3 while it has none or there are no
// lists.
vorn_result _sdkmgr_kmo_group_default_locale(const char* group, mervo_locale_handle* locale);

// Fetches the list manager's table, once the list manager has started; until then list values answer 0x108002D3.
vorn_result _sdkmgr_kmo_listval_start();
// Gives the list manager's table back. Always 0.
vorn_result _sdkmgr_kmo_listval_shutdown();
