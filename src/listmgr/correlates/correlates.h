// Correlates as the list manager hands them out: a record over the engine's correlates with the load context that it
// was loaded through, and a record over one item's correlation set. Neither is a handle: callers of the list manager's
// table keep them, and only their type values tell them apart.
#pragma once

#include <cstdint>

#include "listmgr/context.h"
#include "lists/correlates/correlates.h"
#include "lists/sources/tables.h"
#include "mervo/listmanager.h"
#include "runtime/containers/vector.h"

struct sdkmgr_correlates {
    static constexpr uint32_t type_value = 0x12EF5CCC;

    uint32_t magic = type_value;
    vorn_correlates_handle* handle = nullptr;  // owned
    // One reference, or none. Stored correlates read their item records through the context that first loaded them,
    // so a record over shared stored correlates holds that context.
    sdkmgr_list_load_ctx* context = nullptr;
};

struct sdkmgr_correlate_set {
    static constexpr uint32_t type_value = 0x12EF5AAA;

    uint32_t magic = type_value;
    vorn_lists_correlate_set* set = nullptr;  // owned
    sdkmgr_list_load_ctx* context = nullptr;  // that of the correlates, held while the set lives
};

// The correlates record behind `data`: 0x90800001 for none, 0x90800321 for a record of another kind.
vorn_result _sdkmgr_lists_correlates_checked(void* data, sdkmgr_correlates** record);

// ---- The list manager's table ----

// The local store first when the user's look-up mode allows it, else the service, whose correlates are written back
// and handed out as the store-backed copy. An abort is 0x908001A0; "not found" comes as the engine gave it.
vorn_result _sdkmgr_lists_correlates_retrieve(const char* name, mervo_user_handle user,
                                              mervo_list_status_callback status, void* data, void** correlates);
// NULL answers 0.
vorn_result _sdkmgr_lists_correlates_release(void* correlates);
vorn_result _sdkmgr_lists_correlates_revision_get(void* correlates, uint32_t* revision);
// The item's correlations as XML, entered in the handle table as a text that the caller frees.
vorn_result _sdkmgr_lists_correlates_item_render(void* correlates, uint32_t item, void** text);
vorn_result _sdkmgr_lists_correlate_set_open(void* correlates, uint32_t item, void** set);
// An id that the set does not hold weighs 0.
vorn_result _sdkmgr_lists_correlate_set_weight_get(void* set, uint32_t id, uint32_t* weight);
vorn_result _sdkmgr_lists_correlate_set_size_get(void* set, uint32_t* size);
// `weight` may be NULL.
vorn_result _sdkmgr_lists_correlate_set_pair_get(void* set, uint32_t index, uint32_t* id, uint32_t* weight);
// NULL answers 0.
vorn_result _sdkmgr_lists_correlate_set_release(void* set);

// ---- For locales and the install ----

// Newer correlates from the service, written to the store unless the user's mode forbids it; `updated` is set only
// when newer correlates were produced. A local-only user is refused with 0x908002D1.
vorn_result _sdkmgr_lists_correlates_update(void* correlates, mervo_user_handle user, mervo_list_status_callback status,
                                            void* data, void** updated);
// Writes the correlates into the correlates store; with `stored`, the store-backed copy. 416 when the store holds
// this revision or a newer one.
vorn_result _sdkmgr_lists_correlates_render_to_storage(void* correlates, uint32_t option, void** stored);
// Loads the correlates of an engine name through the source with a new load context, which the record takes over.
vorn_result _sdkmgr_lists_correlates_load(const char* name, mervo_user_handle user, mervo_list_status_callback status,
                                          void* data, const sdkmgr_lists_source* source, sdkmgr_correlates** out);
// A record with no load context over an engine handle, which it takes over on success.
vorn_result _sdkmgr_lists_correlates_wrap(vorn_correlates_handle* handle, void** correlates);
// NULL answers 0 and leaves `updated` as it was.
vorn_result _sdkmgr_lists_correlates_updated_get(void* correlates, uint8_t* updated);
// Every correlates document of a text, each appended to `handles` in its own engine handle. Handles appended before a
// failure stay in the vector.
vorn_result _sdkmgr_lists_correlates_text_load(const char* text, vorn::Vector<vorn_correlates_handle>* handles);
// The correlates as XML, which the caller frees.
vorn_result _sdkmgr_lists_correlates_render_text(void* correlates, uint32_t option, char** text);
vorn_result _sdkmgr_lists_correlates_store_delete();
// A vector's delete callback for engine handles.
void _sdkmgr_lists_correlates_handle_free(vorn_correlates_handle* handle);

inline void vorn_dispose(sdkmgr_correlates* correlates) { _sdkmgr_lists_correlates_release(correlates); }
