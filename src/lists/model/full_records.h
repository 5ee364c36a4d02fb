// The records of the full model, shared by its files.
#pragma once

#include <cstdint>

#include "lists/model/fuzzy.h"
#include "lists/records/element.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/stringtable.h"
#include "runtime/containers/vector.h"
#include "runtime/containers/vector2.h"
#include "runtime/core/sync.h"

struct vorn_list;
struct vorn_lists_model;

namespace vorn::lists::full {

struct Element;

// Ties of an order go to the element added first.
int32_t by_index(Element* const& a, Element* const& b);
// Of the elements of one mc, those of a level follow their positions in it, and those without one their ids: what a
// stored list keeps, so that its elements answer for an mc as these do, in whatever order they are read.
int32_t by_mc(Element* const& a, Element* const& b);
// Low bounds rise; of equal ones the smaller id comes last, so that a walk downwards meets it first. A stored list
// reads its elements back in another order, and answers alike.
int32_t by_low(Element* const& a, Element* const& b);

using Children = Vector<Element, by_index>;

struct Value {
    uint32_t name;  // string ids
    uint32_t text;
    uint32_t normal;  // of the text in normal form, 0 when it has none
    uint32_t order;   // of adding, so that repeated names keep it
};

inline constexpr uint32_t no_position = UINT32_MAX;

struct Element : vorn_lists_element {
    Element* parent = nullptr;
    Children children;
    Element* listed_under = nullptr;  // whose children hold this element
    // Never fewer than the stubs among the children: counted at the finish, raised as stubs are listed. With none, a
    // child is found by its position alone.
    uint32_t stub_children = 0;
    Array<Value> values;

    uint32_t id = 0;
    uint32_t mc = 0;
    uint32_t display = 0;  // string id, 0 for none
    uint32_t normal = 0;   // string id of the display text in normal form
    uint32_t low = 0;
    uint32_t high = 0;
    uint32_t index = 0;
    uint32_t level = 1;
    uint32_t position = no_position;  // in its level, after the finish
    uint32_t order = 0;               // of creation
    uint8_t leaf = 0;
    uint8_t stub = 0;
    uint8_t ranged = 0;  // added with range data
    uint8_t walk = 0;    // the finish's mark against loops
};

using Word = fuzzy::Word<Element>;

struct HashEntry {
    Element* element;
    const char* text;  // a key of the display or the word index
    uint32_t hash;
    uint32_t order;
};
int32_t by_hash(const HashEntry& a, const HashEntry& b);

using Level = Vector<Element, by_index>;

struct Model {
    static constexpr uint32_t type_value = 0x12CD5AAB;

    uint32_t magic = type_value;
    vorn_list* list = nullptr;

    Map64<Element> by_id;                    // every element, stubs too, by its id
    Vector<Owned<Element>, by_mc> elements;  // owns them; by mc after the finish
    Vector<Element, by_low> ranges;          // leaves with a range, by low bound after the finish
    Block<uint32_t> range_reach;             // highest high bound of the ranges up to each one
    Vector<Owned<Level>> levels;
    Table<Element> display_index{container::locked | container::multi_value | container::borrowed_keys};
    fuzzy::WordIndex<Element> word_index{container::locked};
    bool fuzzy = false;
    Array<HashEntry, by_hash> hash_index;
    uint32_t hash_users = 0;
    StringTable texts;
    Ref<vorn_critsec> lock;

    uint32_t created = 0;  // elements made so far, for their order
    bool has_ranges = false;
    bool looped = false;  // a merge met an element among its own children
    bool finished = false;
};

// The instance behind the table's opaque pointer, checked.
inline Model* model_of(vorn_lists_model* instance) { return reinterpret_cast<Model*>(instance); }
inline Element* element_of(vorn_lists_element* element) { return static_cast<Element*>(element); }

// The text of a string id, read under the model's lock; NULL for 0.
const char* text_of(Model* model, uint32_t id);

// Steps up from an element that never loops back on itself more than this: levels stop at 255.
inline constexpr uint32_t deepest_level = 255;

}  // namespace vorn::lists::full
