/*
 * Gathers the functions of the full model into one constant table of function pointers and hands
 * out its address. A caller reaches the model through this table alone: model_create gives an
 * opaque instance, which then goes as first argument into the other slots. The table itself holds
 * no state.
 */
#include "lists/model/full.h"
#include "lists/model/full_slots.h"

namespace {

namespace full = vorn::lists::full;

// Designated initialisers must stand in the order in which the struct declares its members, so a
// new slot goes in at its declared place. The loader and option slots that the partial model fills
// are not named here.
constexpr vorn_lists_ram_model table{
    .model_create = full::model_create,
    .model_destroy = full::model_destroy,
    .model_is_kind = full::model_is_kind,
    .element_create = full::element_create,
    .element_free = full::element_free,
    .element_add = full::element_add,
    .load_finish = full::load_finish,
    .hash_index_build = full::hash_index_build,
    .hash_index_drop = full::hash_index_drop,
    .find_by_id = full::find_by_id,
    .find_by_range = full::find_by_range,
    .find_by_string = full::find_by_string,
    .hash_bucket_count = full::hash_bucket_count,
    .hash_bucket_get = full::hash_bucket_get,
    .level_count_get = full::level_count_get,
    .level_element_count_get = full::level_element_count_get,
    .find_by_level_index = full::find_by_level_index,
    .element_count_get = full::element_count_get,
    .element_mc_at = full::element_mc_at,
    .id_get = full::id_get,
    .mc_get = full::mc_get,
    .mapped_mc_count_get = full::mapped_mc_count_get,
    .mapped_mc_get = full::mapped_mc_get,
    .level_get = full::level_get,
    .index_get = full::index_get,
    .position_get = full::position_get,
    .display_get = full::display_get,
    .range_get = full::range_get,
    .parent_get = full::parent_get,
    .child_count_get = full::child_count_get,
    .child_get = full::child_get,
    .value_count_get = full::value_count_get,
    .value_get_by_name = full::value_get_by_name,
    .value_get_by_index = full::value_get_by_index,
    .stub_get = full::stub_get,
    .link_set = full::link_set,
    .id_set = full::id_set,
    .mc_set = full::mc_set,
    .level_set = full::level_set,
    .display_set = full::display_set,
    .range_low_set = full::range_low_set,
    .range_high_set = full::range_high_set,
    .parent_set = full::parent_set,
    .child_add = full::child_add,
    .child_id_add = full::child_id_add,
    .value_add = full::value_add,
    .index_set = full::index_set,
    .stub_set = full::stub_set,
};

}  // namespace

// The table has static storage: the pointer stays valid for the whole run, is shared by all
// callers and is not theirs to free.
const vorn_lists_ram_model* vorn_lists_full_model() { return &table; }
