// The table through which the list manager lends a list and its element to a data object for one call. Data objects
// and the list manager stand side by side on the manager core: the start chain hands the one's table to the other.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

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
