// The list record, one for each list of the service, and the handles through which callers hold lists.
//
// A parser creates a list, the load callbacks enter it in the registry, and its holders keep it: handles, the related
// tables of other lists, callers in flight (the registry count) and the elements that callers hold (the element
// count). The registry destroys it when both are 0.
#pragma once

#include <atomic>
#include <cstdint>

#include "lists/model/table.h"
#include "lists/registry/group_loads.h"
#include "lists/registry/registered.h"
#include "runtime/containers/vector.h"
#include "runtime/containers/vector2.h"
#include "runtime/core/guards.h"

struct sdkmgr_lists_source;

namespace vorn::lists {

// Given to retrieve, load and reload. Other bits pass into the list's flags and do nothing.
namespace load_flags {
inline constexpr uint32_t fuzzy = 0x1;    // the model keeps a word index for fuzzy matching
inline constexpr uint32_t partial = 0x2;  // a partial model over stored groups
}  // namespace load_flags

// A list's flags: those of the load, but a stored list takes the fuzzy bit from its header.
namespace list_flags {
inline constexpr uint32_t fuzzy = 0x1;
inline constexpr uint32_t stored = 0x2;  // held in the partial model, a copy of what a store holds
}  // namespace list_flags

struct Related {
    vorn_list* list;  // one registry holder
    uint32_t kind;    // related_kind
};

}  // namespace vorn::lists

// What the parsers of a load read with.
struct vorn_lists_load_context {
    const char* name;  // for the log only
    const sdkmgr_lists_source* source;
    const vorn_lists_ram_model* model;
    uint32_t load_flags;
};

struct vorn_list : vorn_lists_registered {
    static constexpr uint32_t type_value = vorn::lists::magic::list;

    vorn_list() : vorn_lists_registered(type_value) {}

    uint32_t id = 0;
    vorn::Block<char> tag;
    // Kept so that a partial model can fetch element groups later.
    const sdkmgr_lists_source* source = nullptr;
    // The source data that the source's keeper lets the list hold until it is destroyed, or NULL.
    void* kept_source_data = nullptr;
    // The index values that the stored element groups cover.
    uint32_t lowest_index = 0;
    uint32_t highest_index = 0;
    uint32_t flags = 0;                // list_flags
    std::atomic<bool> updated{false};  // a reload found a newer copy

    // Borrowed from the code tables.
    const char* list_key = nullptr;
    const char* region = nullptr;
    const char* descriptor = nullptr;
    const char* language_code = nullptr;  // ISO 639-2
    const char* storage_name = nullptr;
    uint32_t catalog_flags = 0;

    vorn_lists_model* model = nullptr;
    const vorn_lists_ram_model* model_table = nullptr;
    vorn_lists_group_loads group_loads;
    vorn::Array<vorn::lists::Related, &vorn::lists::Related::kind> related{vorn::container::locked |
                                                                           vorn::container::sorted};

    vorn::Block<uint32_t> level_counts;  // elements of each level, from level 1
    uint32_t level_count = 0;
    bool has_range_data = false;
};

// A fresh list with the magic, the load flags, the source and an empty model of the context's table.
vorn_result vorn_list_create(vorn_list** list, const vorn_lists_load_context* context);

// Counts one holder less through the registry; a list that is not registered is destroyed at once. NULL does nothing.
void vorn_list_release(vorn_list* list);

// Frees the list, its model and its texts, and releases its related lists. The registry calls it.
void vorn_list_destroy(vorn_list* list);

// The registry's destroy callback.
void vorn_list_destroy_cb(vorn_lists_registered* list);

inline void vorn_dispose(vorn_list* list) { vorn_list_release(list); }

namespace vorn::lists {
// Calls a slot of the list's model with its instance; an empty slot answers 0.
template <class Slot, class... Arguments>
vorn_result ask(const vorn_list* list, Slot slot, Arguments... arguments) {
    const auto function = list->model_table->*slot;
    return function ? function(list->model, arguments...) : ok;
}

// Lists that a load gathers, each with one holder (or, before it is registered, owned).
using Lists = Vector<Ref<vorn_list>>;

// How many elements the list has at a level (from 1), as both models count them: the not-found status past the last
// level or before the counts are known.
inline vorn_result level_element_count(const vorn_list& list, uint32_t level, uint32_t* count) {
    if (level > list.level_count || !list.level_counts) return status(Package::lists, Message::not_found);
    *count = list.level_counts.get()[level - 1];
    return ok;
}
}  // namespace vorn::lists

// Holds the source data that a stored list fetches through, when the source's keeper lets it. Once per list.
void vorn_list_source_data_keep(vorn_list* list, void* source_data);

// Fills the list's catalog keys, storage name and catalog flags from its name, and completes its language: a language
// id without a code takes the code, and a code without an id the id. An old descriptor ("list_desc_legacy") is taken to
// the current row of the list key. 0x10170003 for a name that the catalog does not hold, or a language id that the
// legacy map does not hold.
vorn_result vorn_list_catalog_resolve(vorn_list* list);

struct vorn_list_handle {
    static constexpr uint32_t type_value = 0x01151AAB;

    uint32_t magic = type_value;
    vorn_list* list = nullptr;  // one registry holder, the handle's own
    // The caller's source data (the sink data, for a handle that a storage render made), with which a partial list
    // fetches groups.
    void* context = nullptr;
};

// Takes over the caller's holder of the list.
vorn_result vorn_lists_handle_create(vorn_list* list, void* context, vorn_list_handle** handle);
// Releases the handle's holder and frees it. NULL does nothing.
void vorn_lists_handle_free(vorn_list_handle* handle);

// The low 8 bits of h = h * 0x1003F + b over the text's bytes taken as signed: stored element groups are filed under
// it, so it never changes. 0 for an empty text.
uint32_t vorn_lists_display_hash(const char* text);

// Whether a '<' comes within the first 100 bytes (and the first `length`) of a valid UTF-8 text.
vorn_result vorn_lists_text_is_xml(const char* text, uint64_t length, uint8_t* answer);
