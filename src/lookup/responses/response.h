// Response data objects: the provider behind every look-up result and every child taken from one. An object holds one
// or two nodes of the service's response tree (the element it stands for, and match information beside it), a locale,
// a pool of texts that handlers compute, and its context name. Values and children are found through the response
// map (map.h): the context selects a table, the key a row, and the row's handler answers from the nodes.
//
// Texts handed out are borrowed from the response tree or from the object's pool and live as long as the object.
#pragma once

#include <cstdint>

#include "mervo/kmo.h"
#include "runtime/core/result.h"

struct vorn_hdo_node;
struct vorn_critsec;
struct vorn_stringmap_record;

// One response data object. Its nodes are held with references of their own, so a child outlives its parent.
struct sdkmgr_yelt_response {
    vorn_critsec* lock = nullptr;           // guards the locale and the pool
    vorn_hdo_node* secondary = nullptr;     // match information beside the matched element, or none
    vorn_hdo_node* primary = nullptr;       // the element that the object stands for, or none
    uint32_t match_count = 0;               // the number of matches of a top-level response
    mervo_locale_handle locale = nullptr;   // with a reference, or none
    vorn_stringmap_record* pool = nullptr;  // computed texts, each kept once; made on first use
    char* context = nullptr;                // the object's own copy
};

// What a row's handler is asked: built for one call.
struct sdkmgr_yelt_map_request {
    sdkmgr_yelt_response* object = nullptr;
    const char* key = nullptr;        // the caller's text
    uint32_t ordinal = 0;             // from 1; 0 for a count
    const char* path = nullptr;       // the row's path, or none
    const char* parameter = nullptr;  // the row's parameter, or none
    uint8_t flags = 0;                // a child request's flags
};

// A handler is given exactly one of the three outputs: a text (value), a new object (child) or a number (count).
using sdkmgr_yelt_map_handler = vorn_result (*)(const sdkmgr_yelt_map_request* request, const char** text,
                                                sdkmgr_yelt_response** child, uint32_t* count);

// The provider table of every response data object.
const sdkmgr_kmo_provider* _sdkmgr_lookup_yelt_response_provider();

// A new object of `context` over the nodes given (each may be NULL; each gets a reference of the object's own). With
// a parent that holds a locale the object shares it; otherwise with a locale group it takes the group's default
// locale, when there is one.
vorn_result _sdkmgr_lookup_yelt_response_create(sdkmgr_yelt_response** object, const char* context,
                                                const char* locale_group, vorn_hdo_node* primary,
                                                vorn_hdo_node* secondary, const sdkmgr_yelt_response* parent);

// The slots of the provider table.
vorn_result _sdkmgr_lookup_yelt_map_context_name_get(void* object, const char** name);
vorn_result _sdkmgr_lookup_yelt_map_count(void* object, const char* key, uint32_t* count);
vorn_result _sdkmgr_lookup_yelt_map_child_get(void* object, const char* key, uint32_t ordinal, uint8_t flags,
                                              void** child, const sdkmgr_kmo_provider** child_table);
vorn_result _sdkmgr_lookup_yelt_map_value_get(void* object, const char* key, uint32_t ordinal, const char** value);
vorn_result _sdkmgr_lookup_yelt_map_locale_set(void* object, mervo_locale_handle locale);
vorn_result _sdkmgr_lookup_yelt_map_default_locale_get(void* object, mervo_locale_handle* locale);
vorn_result _sdkmgr_lookup_yelt_response_release(void* object);
inline void vorn_dispose(sdkmgr_yelt_response* object) { _sdkmgr_lookup_yelt_response_release(object); }

// The generic getter: the request's path on the primary node, then on the secondary node.
vorn_result _sdkmgr_lookup_yelt_map_get(const sdkmgr_yelt_map_request* request, const char** text,
                                        sdkmgr_yelt_response** child, uint32_t* count);

// Binds "%ORD" (to *ordinal, which then becomes 1) and "%LANG" (the language of the object's locale, "*" without one)
// in a variables node, handed over in `variables` or released when that is NULL. A path with "%ORD" and no ordinal:
// 0x9080000B.
vorn_result _sdkmgr_lookup_yelt_map_bind(const char* path, uint32_t* ordinal, const sdkmgr_yelt_response* object,
                                         vorn_hdo_node** variables);

// Keeps a copy of `text` in the object and gives out the kept copy; an equal text is kept once.
vorn_result _sdkmgr_lookup_yelt_response_pool(sdkmgr_yelt_response* object, const char* text, const char** stored);

namespace sdkmgr::lookup {

// The object's locale with a reference for the caller (NULL when it has none), taken under the object's lock.
mervo_locale_handle locale_take(const sdkmgr_yelt_response* object);

// The language code of the object's locale, borrowed from it: 0 with NULL when it has none.
vorn_result locale_language(const sdkmgr_yelt_response* object, const char** language);

// A child of `parent` made by a handler: context `context`, no locale group, the parent's locale.
vorn_result child_make(const sdkmgr_yelt_response* parent, const char* context, vorn_hdo_node* primary,
                       vorn_hdo_node* secondary, sdkmgr_yelt_response** child);

}  // namespace sdkmgr::lookup
