// Correlates: weights between the items of a family of service lists. For an item (an mc of the maps list) a
// correlation set gives the ids correlated with it and a weight for each.
//
// A correlates object is held by one of two stores behind one table: the XML store keeps the service's lists in
// memory, the storage store reads one stored record per item when a set is asked for. Objects are registered under
// their name and shared by every opener; a handle is one caller's, and a set keeps its object alive until it is
// released. Every function answers 0x90170007 while the lists package is not running, 0x90170001 for a missing
// argument and 0x90170321 for a record of another kind.
#pragma once

#include <atomic>
#include <cstdint>

#include "lists/registry/registered.h"
#include "lists/sources/calls.h"
#include "runtime/core/guards.h"

struct sdkmgr_lists_source;
struct sdkmgr_lists_sink;
struct vorn_lists_correlates_intf;
struct vorn_lists_correlates_store;  // each store's own instance record
struct correlatess_local_storage_init_data;

namespace vorn::lists::correlates {

namespace magic {
inline constexpr uint32_t handle = 0x12CD6CCE;
inline constexpr uint32_t set = 0x12CD5ACC;
inline constexpr uint32_t xml_set = 0x12CD5EEE;
inline constexpr uint32_t record_set = 0x12CD6BBB;
}  // namespace magic

namespace object_flags {
inline constexpr uint32_t stored = 0x2;  // the storage store holds it
}

// What `vorn_lists_correlates_get_list_name` asks for.
namespace list_kind {
inline constexpr uint32_t maps = 0;
inline constexpr uint32_t micro = 1;
inline constexpr uint32_t macro = 2;
}  // namespace list_kind

namespace render_kind {
inline constexpr uint32_t xml = 1;
inline constexpr uint32_t records = 2;
}  // namespace render_kind

// A revision of 10 bits for each list: the maps list in bits 0-9, the macro list in 10-19, the micro list in 20-29.
inline constexpr uint32_t revision_bits = 10;
inline constexpr uint32_t revision_mask = (1u << revision_bits) - 1;
inline constexpr uint32_t maps_shift = 0;
inline constexpr uint32_t macro_shift = 10;
inline constexpr uint32_t micro_shift = 20;

constexpr uint32_t combine_revisions(uint32_t maps, uint32_t macro, uint32_t micro) {
    return (maps & revision_mask) << maps_shift | (macro & revision_mask) << macro_shift |
           (micro & revision_mask) << micro_shift;
}
constexpr uint32_t revision_part(uint32_t combined, uint32_t shift) { return combined >> shift & revision_mask; }

// A pair of a correlation set.
struct Pair {
    uint32_t id;
    uint32_t weight;
};

}  // namespace vorn::lists::correlates

struct vorn_correlates;

// The head of every correlation set; each store puts its part behind it.
struct vorn_lists_correlate_set {
    uint32_t magic = 0;                // written when the set is handed out
    vorn_correlates* owner = nullptr;  // written when the set is handed out
    uint32_t store_magic;
    uint32_t item = 0;
};

// What one store fetched from a source and leaves to the next. The free function gets the get's own free context.
struct vorn_lists_correlates_store_cache {
    vorn::Block<char> name;  // the service list name that the data is of
    vorn::lists::Fetched fetched;
};

// The table of a store. An instance comes first in every slot that takes one.
struct vorn_lists_correlates_intf {
    using Store = vorn_lists_correlates_store;
    using Set = vorn_lists_correlate_set;
    using Cache = vorn_lists_correlates_store_cache;

    vorn_result (*store_create)(Store** instance);
    vorn_result (*store_create_from_header)(const correlatess_local_storage_init_data* header, void* source_data,
                                            const sdkmgr_lists_source* source, Store** instance);
    vorn_result (*store_destroy)(Store* instance);
    // May answer another instance in place of the one given, which it then frees. 0x1017000B when the store cannot
    // read what the source offers; the data then stays in the cache.
    vorn_result (*store_load_by_name)(const char* name, void* source_data, const sdkmgr_lists_source* source,
                                      Cache* cache, uint8_t* loaded, Store** instance);
    vorn_result (*store_load_from_source)(void* source_data, const sdkmgr_lists_source* source, Cache* cache,
                                          Store** instance, const char** name);
    vorn_result (*store_load_update)(const char* name, uint32_t revision, void* source_data,
                                     const sdkmgr_lists_source* source, const vorn_lists_correlates_intf* table,
                                     Store** instance);
    vorn_result (*store_name_get)(Store* instance, const char** name);
    vorn_result (*store_id_get)(Store* instance, uint32_t* id);
    vorn_result (*store_revision_get)(Store* instance, uint32_t* revision);
    vorn_result (*store_range_get)(Store* instance, uint32_t* lowest, uint32_t* highest);
    // 0x1017000B when the store cannot count its items: callers then walk the range.
    vorn_result (*store_item_count_get)(Store* instance, uint32_t* count);
    vorn_result (*store_item_get)(Store* instance, uint32_t position, uint32_t* item);
    vorn_result (*store_set_get)(Store* instance, void* source_data, uint32_t item, Set** set);
    vorn_result (*store_set_release)(Store* instance, Set* set);
    // An id that the set does not hold weighs 0.
    vorn_result (*store_set_weight_get)(Store* instance, Set* set, uint32_t id, uint32_t* weight);
    vorn_result (*store_set_count_get)(Store* instance, Set* set, uint32_t* count);
    vorn_result (*store_set_entry_get)(Store* instance, Set* set, uint32_t position, uint32_t* id, uint32_t* weight);
    // The item's CORRELATES text, which the caller frees.
    vorn_result (*store_item_render)(Store* instance, void* source_data, uint32_t item, char** text);
};
static_assert(sizeof(vorn_lists_correlates_intf) == 18 * sizeof(void*));

// The object. Its element count of the registry's head counts the sets handed out and not yet released.
struct vorn_correlates : vorn_lists_registered {
    static constexpr uint32_t type_value = vorn::lists::magic::correlates;

    vorn_correlates() : vorn_lists_registered(type_value) {}

    const sdkmgr_lists_source* source = nullptr;
    uint32_t flags = 0;                // object_flags
    std::atomic<bool> updated{false};  // a newer object was made from this one
    vorn_lists_correlates_store* store = nullptr;
    const vorn_lists_correlates_intf* store_table = nullptr;
};

struct vorn_correlates_handle {
    static constexpr uint32_t type_value = vorn::lists::correlates::magic::handle;

    uint32_t magic = type_value;
    vorn_correlates* object = nullptr;  // one registry holder, the handle's own
    void* context = nullptr;            // the source data that the handle was made with
};

// ---- Handles ----

vorn_result vorn_lists_correlates_open_handle(const char* name, void* source_data, const sdkmgr_lists_source* source,
                                              vorn_correlates_handle** handle);
// `flags` have no effect.
vorn_result vorn_lists_correlates_open_source_handle(void* source_data, const sdkmgr_lists_source* source,
                                                     uint32_t flags, vorn_correlates_handle** handle);
// NULL answers 0.
vorn_result vorn_lists_correlates_handle_release(vorn_correlates_handle* handle);

// ---- Getters ----

// The catalog's service list name of a list_kind. Texts belong to the catalog.
vorn_result vorn_lists_correlates_get_list_name(vorn_correlates_handle* handle, uint32_t kind, const char** name);
// The revision of one list: `part` 0 the maps list's, 1 the micro list's, 2 the macro list's.
vorn_result vorn_lists_correlates_get_revision_part(vorn_correlates_handle* handle, uint32_t part, uint32_t* revision);
vorn_result vorn_lists_correlates_get_id(vorn_correlates_handle* handle, uint32_t* id);
vorn_result vorn_lists_correlates_get_revision(vorn_correlates_handle* handle, uint32_t* revision);
// 0x10170003 for an object without name.
vorn_result vorn_lists_correlates_get_name(vorn_correlates_handle* handle, const char** name);
vorn_result vorn_lists_correlates_get_updated(vorn_correlates_handle* handle, uint8_t* updated);

// ---- Rendering and updates ----

// Kind 1 hands the correlates document to the sink's group write under key 0, where it then belongs to the sink;
// kind 2 writes storage records and, given a store source and `made`, answers a handle on the stored copy.
vorn_result vorn_lists_correlates_render(vorn_correlates_handle* handle, uint32_t kind, uint32_t minimum_weight,
                                         void* sink_data, const sdkmgr_lists_sink* sink,
                                         const sdkmgr_lists_source* store_source, vorn_correlates_handle** made);
// The item's CORRELATES text, which the caller frees.
vorn_result vorn_lists_correlates_render_item(vorn_correlates_handle* handle, uint32_t item, char** text);

// Newer correlates through a source (the service), in a new handle whose context is the source data; success without
// one when the source has nothing newer. The old object is then marked updated.
vorn_result vorn_lists_correlates_update_from_xml(vorn_correlates_handle* handle, void* source_data,
                                                  const sdkmgr_lists_source* source, vorn_correlates_handle** made);

// ---- Correlation sets ----

vorn_result vorn_lists_correlates_get_set(vorn_correlates_handle* handle, uint32_t item,
                                          vorn_lists_correlate_set** set);
// NULL answers 0.
vorn_result vorn_lists_correlates_set_release(vorn_lists_correlate_set* set);
// An id that the set does not hold weighs 0.
vorn_result vorn_lists_correlates_set_get_weight(vorn_lists_correlate_set* set, uint32_t id, uint32_t* weight);
vorn_result vorn_lists_correlates_set_get_count(vorn_lists_correlate_set* set, uint32_t* count);
// `weight` may be NULL.
vorn_result vorn_lists_correlates_set_get_entry(vorn_lists_correlate_set* set, uint32_t position, uint32_t* id,
                                                uint32_t* weight);

// ---- Inside the engine ----

// A new object over the storage store, from a header that a storage render wrote, registered and with flags stored.
vorn_result vorn_correlates_create_stored(const char* name, const correlatess_local_storage_init_data* header,
                                          void* source_data, const sdkmgr_lists_source* source,
                                          vorn_correlates** object);
// A new handle that takes over the caller's holder of the object; after a failure the holder is given back.
vorn_result vorn_correlates_handle_make(vorn_correlates* object, void* context, vorn_correlates_handle** handle);
// Drops one holder; an object that is not registered is destroyed at once. NULL does nothing.
void vorn_correlates_release(vorn_correlates* object);
void vorn_correlates_destroy(vorn_correlates* object);

inline void vorn_dispose(vorn_correlates* object) { vorn_correlates_release(object); }
