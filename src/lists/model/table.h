// The table of functions behind every list's in-memory model. Two models fill it: the full one, which holds every
// element, and the partial one, which holds the element groups loaded so far from storage and fetches more on demand.
//
// Every slot answers a result; a slot that a model leaves NULL is an operation that succeeds and changes nothing. The
// instance comes first in every slot but the first. `context` is a caller's source data (the context of its handle):
// the full model keeps it in new elements, the partial one fetches groups with it. Texts that a getter hands out
// belong to the model and live as long as the instance.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

struct vorn_list;
struct vorn_lists_element;
struct vorn_lists_model;  // each model's own instance record

// Told of each element that a group load adds. `flag` may be set by the callback.
using vorn_lists_element_callback = vorn_result (*)(void* callback_data, vorn_lists_element* element, uint8_t* flag);

// Fetches and reads one element group of a stored list.
using vorn_lists_group_loader = vorn_result (*)(vorn_list* list, uint32_t group_kind, uint32_t group_key, uint8_t flag,
                                                vorn_lists_element_callback on_element, void* callback_data,
                                                void* source_data);

namespace vorn::lists {

// What `model_is_kind` asks.
namespace model_kind {
inline constexpr uint32_t whole = 0;    // every element in memory
inline constexpr uint32_t partial = 1;  // groups fetched on demand
}  // namespace model_kind

// What `link_set` links an element to; the value is a u64.
namespace link_kind {
inline constexpr uint32_t parent_id = 1;
inline constexpr uint32_t mapped_mc = 2;
}  // namespace link_kind

// What `model_set_option` sets.
namespace model_option {
inline constexpr uint32_t group_size = 1;   // a u64
inline constexpr uint32_t source_data = 2;  // a void*: what a partial model fetches groups with, always
inline constexpr uint32_t all_groups = 3;   // no value: a partial model loads every group that it has not yet
}  // namespace model_option

}  // namespace vorn::lists

struct vorn_lists_ram_model {
    using Model = vorn_lists_model;
    using Element = vorn_lists_element;

    vorn_result (*model_create)(Model** instance, vorn_list* list, uint32_t load_option);
    vorn_result (*model_destroy)(Model* instance);
    vorn_result (*model_is_kind)(Model* instance, uint32_t kind, uint8_t* answer);
    vorn_result (*model_set_loader)(Model* instance, vorn_lists_group_loader loader);
    vorn_result (*model_set_option)(Model* instance, uint32_t option, const void* value, uint64_t value_size);

    vorn_result (*element_create)(Model* instance, void* context, Element** element);
    // Frees an element that was never added.
    vorn_result (*element_free)(Model* instance, Element* element);
    // Adds or merges; `element` may come back as the element that the model keeps. A failure frees the element.
    vorn_result (*element_add)(Model* instance, Element** element, uint8_t has_range);
    vorn_result (*load_finish)(Model* instance);

    vorn_result (*hash_index_build)(Model* instance);
    vorn_result (*hash_index_drop)(Model* instance);

    vorn_result (*find_by_id)(Model* instance, void* context, uint32_t id, uint32_t level, Element** element);
    vorn_result (*find_by_range)(Model* instance, void* context, uint32_t value, uint32_t level, Element** element);
    // `score` (0 to 100) may be NULL.
    vorn_result (*find_by_string)(Model* instance, void* context, const char* text, uint32_t level, uint32_t* score,
                                  Element** element);
    vorn_result (*hash_bucket_count)(Model* instance, uint32_t hash, uint32_t* count);
    vorn_result (*hash_bucket_get)(Model* instance, uint32_t hash, uint32_t n, Element** element);

    vorn_result (*level_count_get)(Model* instance, uint32_t* count);
    vorn_result (*level_element_count_get)(Model* instance, uint32_t level, uint32_t* count);
    vorn_result (*find_by_level_index)(Model* instance, void* context, uint32_t level, uint32_t index,
                                       Element** element);
    // The last reference on an element has gone.
    vorn_result (*element_release)(Model* instance, Element* element);
    vorn_result (*element_count_get)(Model* instance, uint32_t* count);
    vorn_result (*element_mc_at)(Model* instance, uint32_t position, uint32_t* mc);

    vorn_result (*id_get)(Model* instance, Element* element, uint32_t* id);
    vorn_result (*mc_get)(Model* instance, Element* element, uint32_t* mc);
    vorn_result (*mapped_mc_count_get)(Model* instance, Element* element, uint32_t* count);
    vorn_result (*mapped_mc_get)(Model* instance, Element* element, uint32_t position, uint32_t* mc);
    vorn_result (*level_get)(Model* instance, Element* element, uint32_t* level);
    vorn_result (*index_get)(Model* instance, Element* element, uint32_t* index);
    vorn_result (*position_get)(Model* instance, Element* element, uint32_t* position);
    vorn_result (*display_get)(Model* instance, Element* element, const char** text);
    vorn_result (*range_get)(Model* instance, Element* element, uint32_t* low, uint32_t* high);
    vorn_result (*parent_get)(Model* instance, Element* element, void* context, Element** parent);
    vorn_result (*child_count_get)(Model* instance, Element* element, uint8_t all, uint32_t* count);
    vorn_result (*child_get)(Model* instance, Element* element, void* context, uint32_t position, uint8_t all,
                             Element** child);
    vorn_result (*value_count_get)(Model* instance, Element* element, uint32_t* count);
    vorn_result (*value_get_by_name)(Model* instance, Element* element, const char* name, const char** text);
    // `name` may be NULL.
    vorn_result (*value_get_by_index)(Model* instance, Element* element, uint32_t position, const char** name,
                                      const char** text);
    vorn_result (*stub_get)(Model* instance, Element* element, uint8_t* stub);

    vorn_result (*link_set)(Model* instance, Element* element, void* context, uint32_t kind, const void* value,
                            uint64_t value_size);
    vorn_result (*id_set)(Model* instance, Element* element, uint32_t id);
    vorn_result (*mc_set)(Model* instance, Element* element, uint32_t mc);
    vorn_result (*level_set)(Model* instance, Element* element, uint32_t level);
    vorn_result (*display_set)(Model* instance, Element* element, const char* text);
    vorn_result (*range_low_set)(Model* instance, Element* element, uint32_t low);
    vorn_result (*range_high_set)(Model* instance, Element* element, uint32_t high);
    vorn_result (*parent_set)(Model* instance, Element* element, Element* parent);
    vorn_result (*child_add)(Model* instance, Element* element, Element* child);
    vorn_result (*child_id_add)(Model* instance, Element* element, void* context, uint32_t id);
    vorn_result (*value_add)(Model* instance, Element* element, const char* name, const char* text);
    // Indexes and levels are 32 bits wide, so that a level may hold more than 65,536 elements.
    vorn_result (*index_set)(Model* instance, Element* element, uint32_t index);
    vorn_result (*stub_set)(Model* instance, Element* element, uint8_t stub);
};
static_assert(sizeof(vorn_lists_ram_model) == 51 * sizeof(void*));
