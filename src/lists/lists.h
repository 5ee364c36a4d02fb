// The front of the list engine: lists come into being by retrieve, load and reload, go out by render, and are read
// through handles.
//
// Every function answers 0x90170007 while the lists package is not running, 0x90170001 for a missing argument and
// 0x90170321 for a handle whose magic is wrong. Texts that a getter hands out belong to the list or to the code tables.
// Elements come with one reference, which vorn_lists_element_release gives back.
#pragma once

#include <cstdint>

#include "lists/catalog/catalog_row.h"
#include "lists/records/list.h"
#include "lists/sources/tables.h"

namespace vorn::lists::render_kind {
inline constexpr uint32_t list_xml = 1;
inline constexpr uint32_t records = 2;
}  // namespace vorn::lists::render_kind

// The model table that load flags choose: the partial model's for load_flags::partial, else the full model's.
// 0x9017000B for a model that this build does not hold.
vorn_result vorn_lists_model_get(uint32_t load_flags, const vorn_lists_ram_model** model);

// The list that serves a list key for a region and descriptor, in a language (an ISO 639-2 code, or NULL), from the
// registry or else through `source`; the catalog's companions come with it. A language-free companion is retrieved
// without a language, whatever language is given. 0x10170003 when neither has it, or when the language is none that
// lists exist in. The caller releases the handle.
vorn_result vorn_lists_retrieve(const char* list_key, const char* language, const char* region, const char* descriptor,
                                void* source_data, const sdkmgr_lists_source* source, uint32_t load_flags,
                                vorn_list_handle** handle);

// The newest registered list that a retrieve without source would answer, with one registry holder for the caller
// (given back by vorn_list_release), and no handle: 0x10170003 when the registry has none. The region and descriptor
// are the caller's keys, which `translate` turns into the engine's when the catalog compares them.
vorn_result vorn_lists_find_registered(const char* list_key, const char* language, const char* region,
                                       const char* descriptor, vorn_lists_key_translator translate, vorn_list** list);

// Every list that the source offers, each appended to `handles` in a new handle that the caller releases. On a
// failure nothing is appended.
vorn_result vorn_lists_load(void* source_data, const sdkmgr_lists_source* source, uint32_t load_flags,
                            vorn::Vector<vorn_list_handle>* handles);

// A newer copy of the handle's list or of one of its related lists, in a new handle; `fresh` stays as it is when the
// source has nothing newer.
vorn_result vorn_lists_reload(vorn_list_handle* handle, void* source_data, const sdkmgr_lists_source* source,
                              uint32_t load_flags, vorn_list_handle** fresh);

// A copy of the service list `name` in a language (a legacy number, or NULL) that is newer than `revision`, through
// the source alone: the registry does not answer. In a new handle, or `fresh` stays as it is when the source has
// nothing newer.
vorn_result vorn_lists_retrieve_newer(const char* name, const char* language_id, uint32_t revision, void* source_data,
                                      const sdkmgr_lists_source* source, uint32_t load_flags, vorn_list_handle** fresh);

// Writes the list through the sink: kind 1 as list XML, under key 0 and then the sink's; with flag 0x100 the related
// lists follow it in the same text. Kind 2 as storage records, and then each related list as its own records; a
// related list that the sink holds already is passed over. The sink's answer vorn::lists::sink_holds_revision for the
// list is passed on, once the related lists are written. With `stored` and `store_source`, kind 2 hands out the stored
// copy of the list in a new handle; `stored` without `store_source` is 0x90170001 once the list itself is written.
vorn_result vorn_lists_render(vorn_list_handle* handle, uint32_t kind, uint32_t level, uint32_t flags, void* sink_data,
                              const sdkmgr_lists_sink* sink, const sdkmgr_lists_source* store_source,
                              vorn_list_handle** stored);

// NULL answers 0.
vorn_result vorn_lists_handle_release(vorn_list_handle* handle);

// Each 0x10170003 when the list has none.
vorn_result vorn_lists_get_type(vorn_list_handle* handle, const char** list_key);
vorn_result vorn_lists_get_region(vorn_list_handle* handle, const char** region);
vorn_result vorn_lists_get_descriptor(vorn_list_handle* handle, const char** descriptor);
vorn_result vorn_lists_get_name(vorn_list_handle* handle, const char** name);
// The ISO 639-2 code, from the legacy map when the list knows only its language id.
vorn_result vorn_lists_get_language(vorn_list_handle* handle, const char** language);

vorn_result vorn_lists_get_id(vorn_list_handle* handle, uint32_t* id);
vorn_result vorn_lists_get_revision(vorn_list_handle* handle, uint32_t* revision);
vorn_result vorn_lists_get_flags(vorn_list_handle* handle, uint32_t* flags);
vorn_result vorn_lists_get_level_count(vorn_list_handle* handle, uint32_t* count);
// Levels count from 1.
vorn_result vorn_lists_get_level_element_count(vorn_list_handle* handle, uint32_t level, uint32_t* count);
// Whether a reload found a newer copy of the list or of one of its related lists.
vorn_result vorn_lists_get_updated(vorn_list_handle* handle, uint8_t* updated);

vorn_result vorn_lists_get_element_by_level_index(vorn_list_handle* handle, uint32_t level, uint32_t index,
                                                  vorn_lists_element** element);
// Level 0 answers the element itself, a shallower level its ancestor.
vorn_result vorn_lists_get_element_by_id(vorn_list_handle* handle, uint32_t id, uint32_t level,
                                         vorn_lists_element** element);
vorn_result vorn_lists_get_element_by_range(vorn_list_handle* handle, uint32_t value, uint32_t level,
                                            vorn_lists_element** element);
// The best match of the text in the list and in its related lists of the second kind, carried back into the list by
// its mc. In "LANGUAGES" a text that matches nothing is taken as a language code.
vorn_result vorn_lists_get_element_by_string(vorn_list_handle* handle, const char* text, uint32_t level,
                                             vorn_lists_element** element);
