// The records of the partial model, and the loading and searching of groups that its slots call.
//
// The partial model holds the element groups of a stored list that look-ups needed so far: a look-up first has the
// group of its value loaded, then searches what is loaded. Links between elements are ids, resolved by look-ups, and
// every fetch goes through the source data that the list was read with.
#pragma once

#include <cstdint>

#include "lists/model/fuzzy.h"
#include "lists/model/ranges.h"
#include "lists/model/table.h"
#include "lists/records/element.h"
#include "lists/records/list.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/containers/vector2.h"
#include "runtime/core/memory.h"
#include "runtime/core/sync.h"

namespace vorn::lists::partial {

struct Value {
    char* name;
    char* text;
    char* normal = nullptr;  // the text's normal form, while it waits to be indexed
};

struct Element : vorn_lists_element {
    uint32_t id = 0;
    uint32_t mc = 0;
    uint32_t parent = 0;  // id, 0 for none
    uint32_t low = 0;
    uint32_t high = 0;
    uint32_t index = 0;
    uint32_t level = 0;
    bool has_index = false;
    vorn::Block<char> display;
    vorn::Block<char> normal;        // of the display text, for fuzzy search
    vorn::Array<uint32_t> children;  // ids, in the order of the stored record, as the full model orders them
    vorn::Array<uint32_t> mapped;
    vorn::Array<Value> values;

    ~Element() {
        for (const Value& value : values.span()) {
            vorn_memory_free(value.name);
            vorn_memory_free(value.text);
            vorn_memory_free_if_set(value.normal);
        }
    }
};

// Elements of one level under a value, keyed level above value.
inline uint64_t at_level(uint32_t level, uint32_t value) { return uint64_t{level} << 32 | value; }

inline constexpr uint32_t deepest_level = 255;

struct Model {
    static constexpr uint32_t type_value = 0x12CD5AAC;

    uint32_t magic = type_value;
    vorn_list* list = nullptr;
    vorn_lists_group_loader loader = nullptr;
    uint32_t group_size = 0;
    void* source_data = nullptr;   // that the list was read with; every fetch uses it
    vorn::Ref<vorn_critsec> lock;  // the indexes; never held across a fetch

    vorn::Map64<vorn::Owned<Element>> by_id;  // owns every element
    vorn::Map64<Element> by_level_index;      // at_level(level, index)
    vorn::Map64<Element> by_mc;               // at_level(level, mc): the first of that level
    vorn::Map64<Element> by_mapped;           // at_level(level, mapped mc)
    vorn::lists::RangeRuns<Element> ranges;   // the leaves with a range
    vorn::Table<Element> display_index{vorn::container::multi_value | vorn::container::borrowed_keys};
    vorn::lists::fuzzy::WordIndex<Element> word_index;  // of the loaded elements, when the list matches fuzzily
    vorn::Map64<Model> loaded;                          // group keys, each filed under itself with the model as a mark
    uint32_t groups_loaded = 0;
    bool all_loaded = false;  // every stored group is in
};

inline Model* model_of(vorn_lists_model* instance) { return reinterpret_cast<Model*>(instance); }
inline Element* element_of(vorn_lists_element* element) { return static_cast<Element*>(element); }

// The model's own handle, or the failure that says it is not.
vorn_result check(Model* model);

inline uint32_t level_count(const Model* model) { return model->list->level_count; }

// The group that files the value; none above the highest index value, where no group files anything.
vorn_result load_for(Model* model, uint32_t value);

// Every stored group, once: those that the source lists, else every key from the lowest to the highest index value.
vorn_result load_all(Model* model);

// The element with exactly that id, its group loaded first.
vorn_result with_id(Model* model, uint32_t id, Element** found);

// Of the leaves with a range that holds the value, the one with the highest low bound, or its ancestor. A range may
// reach above the highest index value, where no group files it: such a value is looked for among every group.
vorn_result by_range(Model* model, uint32_t value, uint32_t level, Element** found);

// An id goes before a range: its own element, else of the elements of that mc or that map it, the one of the level,
// else the deepest.
vorn_result by_id(Model* model, uint32_t id, uint32_t level, Element** found);

// Of the elements with that display text, the one of the level, else the nearest level, a shallower one first.
vorn_result by_text(Model* model, const char* text, uint32_t level, Element** found);

// Over the loaded elements only: the display text of each candidate is scored, and on equal scores an element of the
// wanted level wins over one that is not.
vorn_result fuzzy_search(Model* model, const char* text, uint32_t level, uint32_t* score, Element** found);

}  // namespace vorn::lists::partial
