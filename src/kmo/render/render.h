// Rendering data objects to XML and JSON, by the render table of their context or by a given template.
//
// This folder belongs to the rendering; the data-object record (kmo/core/) and the exports call these functions with
// the object's lock held. A text handed out is a new block of the heap that the caller frees with vorn_memory_free.
#pragma once

#include <cstdint>

#include "mervo/kmo.h"
#include "runtime/core/result.h"

// By the render table's entry for `context` (matched ignoring ASCII case), from `start_ordinal`.
vorn_result _sdkmgr_kmo_render_xml(const char* context, mervo_kmo_handle kmo, uint32_t flags, uint32_t start_ordinal,
                                   char** text);
vorn_result _sdkmgr_kmo_render_json(const char* context, mervo_kmo_handle kmo, uint32_t flags, uint32_t start_ordinal,
                                    char** text);

// By a template: a caller's, or an entry of the render table.
vorn_result _sdkmgr_kmo_render_xml_entry(const sdkmgr_kmo_render_entry* entry, mervo_kmo_handle kmo, uint32_t flags,
                                         uint32_t start_ordinal, char** text);
vorn_result _sdkmgr_kmo_render_json_entry(const sdkmgr_kmo_render_entry* entry, mervo_kmo_handle kmo, uint32_t flags,
                                          uint32_t start_ordinal, char** text);
