// The elements of a list as callers see them: counted references, and getters that ask the list's model.
//
// Each getter answers 0x90170007 while the lists package is not running, 0x90170001 for a missing argument and
// 0x90170321 for a record that is no element, or whose list is no list. Texts belong to the model and live as long as
// the list. An element handed out carries one reference, which vorn_lists_element_release gives back; the list lives
// while any of its elements is held.
#pragma once

#include <cstdint>

#include "lists/records/element.h"
#include "runtime/core/result.h"

vorn_result vorn_lists_element_get_child(vorn_lists_element* element, uint32_t index, vorn_lists_element** child);
vorn_result vorn_lists_element_get_child_count(vorn_lists_element* element, uint32_t* count);
vorn_result vorn_lists_element_get_display(vorn_lists_element* element, const char** display);
vorn_result vorn_lists_element_get_id(vorn_lists_element* element, uint32_t* id);
vorn_result vorn_lists_element_get_level(vorn_lists_element* element, uint32_t* level);
vorn_result vorn_lists_element_get_mc(vorn_lists_element* element, uint32_t* mc);
// 0x10170003 for an element at the top.
vorn_result vorn_lists_element_get_parent(vorn_lists_element* element, vorn_lists_element** parent);
vorn_result vorn_lists_element_get_range(vorn_lists_element* element, uint32_t* low, uint32_t* high);
// The list key of the element's list; 0x10170003 when the list has none.
vorn_result vorn_lists_element_get_list_type(vorn_lists_element* element, const char** list_key);
// A custom value by its name, which must not be empty; 0x10170003 for any name that the model cannot answer.
vorn_result vorn_lists_element_get_value(vorn_lists_element* element, const char* name, const char** value);

// Gives a reference back. NULL answers 0.
vorn_result vorn_lists_element_release(vorn_lists_element* element);
// As vorn_lists_element_release, by a caller that holds `held` in the registry until after the call: an element of
// that list is given back without the registry's lock.
vorn_result vorn_lists_element_release_held(vorn_lists_element* element, const vorn_list* held);

// For the look-ups of the list engine, which hand out what a model found. Adding the first reference of an element
// counts it among its list's held elements; giving the last back may end a list that nothing else holds.
void vorn_lists_element_addref(vorn_lists_element* element);
void vorn_lists_element_release_ref(vorn_lists_element* element);
