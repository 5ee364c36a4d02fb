// The slots of the full model, which its table lists.
#pragma once

#include "lists/model/full_records.h"
#include "lists/model/table.h"

namespace vorn::lists::full {

// The signatures follow the function pointers of vorn_lists_ram_model, which the partial model's
// table fills too, so that a caller can hold either model through one type. A changed parameter
// here has to change in the table's type and in the partial model's function as well.
vorn_result model_create(vorn_lists_model** instance, vorn_list* list, uint32_t);
vorn_result model_destroy(vorn_lists_model* instance);
vorn_result model_is_kind(vorn_lists_model* instance, uint32_t kind, uint8_t* answer);
vorn_result element_create(vorn_lists_model* instance, void* context, vorn_lists_element** element);
vorn_result element_free(vorn_lists_model* instance, vorn_lists_element* element);
// The element goes in by the address of the caller's pointer, which lets an add hand back another
// element than the one given. The partial model does so when the id is already filed, so a caller
// that serves both goes on with the pointer it gets back.
vorn_result element_add(vorn_lists_model* instance, vorn_lists_element** element, uint8_t has_range);
// By the records, the order of the elements by mc, the order of the ranges by low bound and the
// positions in the levels hold from the finish on. The partial model's table names no function for
// this slot.
vorn_result load_finish(vorn_lists_model* instance);
vorn_result link_set(vorn_lists_model* instance, vorn_lists_element* element, void* context, uint32_t kind,
                     const void* value, uint64_t value_size);
vorn_result parent_set(vorn_lists_model*, vorn_lists_element* element, vorn_lists_element* parent);
vorn_result child_add(vorn_lists_model*, vorn_lists_element* element, vorn_lists_element* child);
vorn_result child_id_add(vorn_lists_model* instance, vorn_lists_element* element, void* context, uint32_t id);
vorn_result display_set(vorn_lists_model* instance, vorn_lists_element* element, const char* text);
vorn_result value_add(vorn_lists_model* instance, vorn_lists_element* element, const char* name, const char* text);
vorn_result find_by_id(vorn_lists_model* instance, void*, uint32_t id, uint32_t level, vorn_lists_element** element);
// Model::range_reach belongs to the ranges in their order by low bound: for 10 to 50 followed by
// 20 to 30 it holds 50 and 50, the highest high bound up to each.
vorn_result find_by_range(vorn_lists_model* instance, void*, uint32_t value, uint32_t level,
                          vorn_lists_element** element);
vorn_result find_by_string(vorn_lists_model* instance, void*, const char* text, uint32_t level, uint32_t* score,
                           vorn_lists_element** element);
vorn_result hash_index_build(vorn_lists_model* instance);
vorn_result hash_index_drop(vorn_lists_model* instance);
// The partial model answers unsupported for both bucket slots, and its table has no build or drop.
vorn_result hash_bucket_count(vorn_lists_model* instance, uint32_t hash, uint32_t* count);
vorn_result hash_bucket_get(vorn_lists_model* instance, uint32_t hash, uint32_t n, vorn_lists_element** element);
vorn_result level_count_get(vorn_lists_model* instance, uint32_t* count);
vorn_result level_element_count_get(vorn_lists_model* instance, uint32_t level, uint32_t* count);
vorn_result find_by_level_index(vorn_lists_model* instance, void*, uint32_t level, uint32_t index,
                                vorn_lists_element** element);
vorn_result element_count_get(vorn_lists_model* instance, uint32_t* count);
vorn_result element_mc_at(vorn_lists_model* instance, uint32_t position, uint32_t* mc);
vorn_result id_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* id);
vorn_result mc_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* mc);
vorn_result mapped_mc_count_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* count);
vorn_result mapped_mc_get(vorn_lists_model*, vorn_lists_element*, uint32_t, uint32_t*);
vorn_result level_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* level);
vorn_result index_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* index);
// The record holds no_position until the finish, and keeps this number apart from the index that
// index_set is given.
vorn_result position_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* position);
// An element keeps string ids in place of texts, and text_of needs the model to turn an id into a
// text.
vorn_result display_get(vorn_lists_model* instance, vorn_lists_element* element, const char** text);
vorn_result range_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* low, uint32_t* high);
vorn_result parent_get(vorn_lists_model*, vorn_lists_element* element, void*, vorn_lists_element** parent);
vorn_result child_count_get(vorn_lists_model*, vorn_lists_element* element, uint8_t all, uint32_t* count);
vorn_result child_get(vorn_lists_model*, vorn_lists_element* element, void*, uint32_t position, uint8_t all,
                      vorn_lists_element** child);
vorn_result value_count_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* count);
vorn_result value_get_by_name(vorn_lists_model* instance, vorn_lists_element* element, const char* name,
                              const char** text);
vorn_result value_get_by_index(vorn_lists_model* instance, vorn_lists_element* element, uint32_t position,
                               const char** name, const char** text);
vorn_result stub_get(vorn_lists_model*, vorn_lists_element* element, uint8_t* stub);
vorn_result id_set(vorn_lists_model*, vorn_lists_element* element, uint32_t id);
vorn_result mc_set(vorn_lists_model*, vorn_lists_element* element, uint32_t mc);
vorn_result level_set(vorn_lists_model*, vorn_lists_element* element, uint32_t level);
vorn_result range_low_set(vorn_lists_model*, vorn_lists_element* element, uint32_t low);
vorn_result range_high_set(vorn_lists_model*, vorn_lists_element* element, uint32_t high);
vorn_result index_set(vorn_lists_model*, vorn_lists_element* element, uint32_t index);
// The partial model has no such slot and reports 0 for each element's stub mark.
vorn_result stub_set(vorn_lists_model*, vorn_lists_element* element, uint8_t stub);

}  // namespace vorn::lists::full
