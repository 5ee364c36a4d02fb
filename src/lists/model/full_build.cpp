// Building the full model: elements, their merging and linking, and the finish that completes the indexes.
#include <algorithm>

#include "lists/catalog/catalog_row.h"
#include "lists/model/full_records.h"
#include "lists/normaliser/list_text.h"
#include "lists/records/list.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"

// Builds a list's elements in memory and links them into a tree, then completes the indexes for
// lookup. A reader creates elements, gives them texts, values and links, and adds them;
// load_finish must come last. Links may name ids that have not been read yet: a stub stands in for
// such an element, and the real one is merged into it when it arrives, so pointers to it stay
// good. Loops found on the way are only noted in `looped` and fail the finish. Levels, leaf marks
// and stub counts are provisional until then.
VORN_SOURCE(lists, "vorn_lists_ram_model_full");

namespace vorn::lists::full {

namespace {

// The highest index covers ids and mcs as they are added, ids named only by a link, and in the end
// the size of each level.
void raise_highest(Model* model, uint32_t value) {
    model->list->highest_index = std::max(model->list->highest_index, value);
}

// Takes `child` out of the children that list it, if any.
void unlist(Element* child) {
    if (Element* parent = std::exchange(child->listed_under, nullptr))
        static_cast<void>(parent->children.remove(child));
}

// Lists `child` among `parent`'s children once.
vorn_result list_child(Element* parent, Element* child) {
    // A child is listed under one parent at most, and `listed_under` points back at that parent.
    // The child therefore leaves its former parent before it joins the new one. The stub count
    // only grows here; finish counts it afresh, since a stub may later turn into a real element or
    // move away.
    if (child->listed_under == parent) return ok;
    unlist(child);
    VORN_TRY(parent->children.add(child));
    child->listed_under = parent;
    parent->stub_children += child->stub;
    return ok;
}

// Gives `child` the parent and a level below it.
void adopt(Element* parent, Element* child) {
    child->parent = parent;
    // A parent of level 0 has no level yet and changes nothing. A parent of level 3 moves a child
    // of level 2 to 4, while a child of level 5 stays where it is. Descendants of the child are
    // not touched; settle_level brings them into line.
    if (parent->level != 0 && parent->level >= child->level) child->level = parent->level + 1;
}

// `survivor` takes the place of `leaving` among the children of whoever lists it.
vorn_result replace_listing(Element* leaving, Element* survivor) {
    // The survivor is put at the same index, so the order of the children holds. If it is listed
    // somewhere already, the leaving element is just removed, because a second listing would break
    // the rule of one parent per child.
    Element* parent = std::exchange(leaving->listed_under, nullptr);
    if (!parent) return ok;
    uint32_t at = 0;
    if (parent->children.index_of(leaving, &at) != ok) return ok;
    static_cast<void>(parent->children.take_at(at));
    if (survivor->listed_under == parent || survivor->listed_under) return ok;
    VORN_TRY(parent->children.insert_at(at, survivor));
    survivor->listed_under = parent;
    parent->stub_children += survivor->stub;
    return ok;
}

void free_element(Element* element) {
    element->magic = 0;
    destroy(element);
}

// Frees an element that is not in the model. Its links go with it: it leaves the children that list it, and the
// children that it lists lose it.
void discard(Element* element) {
    unlist(element);
    while (Element* child = element->children.at(0)) {
        static_cast<void>(element->children.take_at(0));
        child->listed_under = nullptr;
        if (child->parent == element) child->parent = nullptr;
    }
    free_element(element);
}

// `kept` absorbs `added`, which is freed. Children of both stay, each once.
vorn_result merge(Model* model, Element* kept, Element* added, bool merge_range) {
    // Runs on every way out, failures included, so the caller must not touch `added` after this
    // call. Whatever is still linked to it by then is unlinked by discard.
    const Finally freed([&] { discard(added); });
    // mc, index and leaf only fill gaps in the kept element, while a display text that the added
    // one brings wins. Its normal form moves along with it, as the two belong together.
    if (kept->mc == 0) kept->mc = added->mc;
    if (kept->index == 0) kept->index = added->index;
    if (added->display != 0) {
        kept->display = added->display;
        kept->normal = added->normal;
    }
    // The added range replaces the kept one whole, even with zeros; only the `ranged` mark is
    // joined. This gives a stub, which borrowed the range of the element that named it, its own
    // range.
    if (merge_range) {
        kept->low = added->low;
        kept->high = added->high;
        kept->ranged |= added->ranged;
    }
    if (kept->leaf == 0) kept->leaf = added->leaf;
    // An element merged into its own child: the loop fails the finish, and no parent is left dangling.
    if (kept->parent == added) {
        kept->parent = nullptr;
        model->looped = true;
    }
    // Asked before `stub` is cleared at the end: a stub's level was merely derived from its links,
    // so the deeper of the two levels is taken.
    if (kept->stub && !added->stub) kept->level = std::max(kept->level, added->level);
    if (!kept->parent && added->parent && added->parent != kept) adopt(added->parent, kept);
    // When both hang under the same parent, the kept element inherits the place of the added one.
    // Otherwise the added one simply leaves its list.
    if (added->listed_under == kept->parent && kept->parent) {
        VORN_TRY(replace_listing(added, kept));
    } else {
        unlist(added);
    }
    if (kept->values.empty()) std::swap(kept->values, added->values);

    // The children are taken one by one from the front until none is left, so that discard finds
    // nothing to cut loose. Finding `kept` among them means that an element is its own ancestor.
    while (Element* child = added->children.at(0)) {
        static_cast<void>(added->children.take_at(0));
        child->listed_under = nullptr;
        if (child == kept) {
            model->looped = true;
            continue;
        }
        child->parent = kept;
        child->level = kept->level + 1;
        VORN_TRY(list_child(kept, child));
    }
    if (kept->level == 0) kept->level = added->level;
    // Stays a stub only if both were. One real element is enough to make it real.
    kept->stub = kept->stub && added->stub;
    return ok;
}

// Enters a new element, or merges it into the one of its id, which `element` then points to.
vorn_result insert_or_merge(Model* model, Element** element, bool has_range, bool merge_range) {
    // When a child names parent 7 before 7 is read, by_id holds a stub for 7. The real 7 then
    // merges into that stub, and `element` is turned to the stub, so the child's parent pointer
    // remains valid.
    Element* added = *element;
    if (has_range) model->has_ranges = true;
    if (Element* kept = model->by_id.find(added->id)) {
        *element = kept;
        return merge(model, kept, added, merge_range);
    }
    // A failure frees the element: it is either in the model or gone.
    *element = nullptr;
    // The id index only points at elements; `elements` owns them. If the owner cannot take the
    // element, its id is removed again before it is freed, or the index would keep a dangling
    // pointer.
    if (const vorn_result result = model->by_id.insert(added->id, added)) {
        discard(added);
        return result;
    }
    Owned<Element> owned(added);
    if (const vorn_result result = model->elements.add(std::move(owned))) {
        static_cast<void>(owned.take());  // NOLINT(bugprone-use-after-move): add takes it only on success
        static_cast<void>(model->by_id.take(added->id));
        discard(added);
        return result;
    }
    *element = added;
    return ok;
}

// The element is not in the model yet and belongs to the caller until insert_or_merge or discard
// takes it. `order` records the sequence of creation and settles ties between equal indexes.
vorn_result new_element(Model* model, void* context, Element** element) {
    Owned<Element> made = create<Element>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->list = model->list;
    made->context = context;
    made->order = model->created++;
    *element = made.take();
    return ok;
}

// The element of exactly that id, stubs too; made as a stub when there is none.
vorn_result element_with_id(Model* model, void* context, uint32_t id, const Element* range_of, Element** found) {
    raise_highest(model, id);
    if (Element* there = model->by_id.find(id)) {
        *found = there;
        return ok;
    }
    Element* stub = nullptr;
    VORN_TRY(new_element(model, context, &stub));
    stub->id = id;
    stub->stub = 1;
    // The stub takes the range of the element that names it, until the real element brings its
    // own.
    if (range_of) {
        stub->low = range_of->low;
        stub->high = range_of->high;
    }
    const bool has_range = range_of && (range_of->low != 0 || range_of->high != 0);
    if (const vorn_result result = insert_or_merge(model, &stub, has_range, false)) return VORN_REPORT(result);
    *found = stub;
    return ok;
}

// Links an element to a child known only by its id. An element that names itself is noted as a
// loop and not listed, and the call still answers ok, so the failure shows only at the finish. The
// leaf mark set here is provisional; finish derives it from the children.
vorn_result stub_child(Model* model, Element* parent, void* context, uint32_t id) {
    Element* child = nullptr;
    VORN_TRY(element_with_id(model, context, id, parent, &child));
    if (child == parent) {
        model->looped = true;
        return ok;
    }
    adopt(parent, child);
    if (child->id != 0 && child->id == parent->mc) parent->leaf = 1;
    return list_child(parent, child);
}

vorn_result check(Model* model) {
    if (!model) return VORN_FAIL(invalid_argument);
    return model->magic == Model::type_value ? ok : VORN_FAIL(wrong_handle_type);
}

// ---- The finish ----

// Raises each level above its parent's, and fails for a parent chain that comes back on itself or goes deeper than
// levels can count.
vorn_result settle_level(Element* element) {
    Element* chain[deepest_level + 1];
    uint32_t length = 0;
    // `walk` is 0 for an element not visited, 1 on the chain being climbed and 2 once settled.
    // Meeting a 1 means that the chain has come back on itself. The length test comes before the
    // store and keeps the chain within its array. Stopping at a 2 spares the part above, so each
    // element is settled once.
    for (Element* at = element; at && at->walk != 2; at = at->parent) {
        if (at->walk == 1 || length == deepest_level + 1) return VORN_FAIL(invalid_format);
        at->walk = 1;
        chain[length++] = at;
    }
    // Goes from the topmost ancestor down, since each level depends on its parent's. With levels
    // 2, 0 and 1 from the top, the second becomes 1 and then 3, and the third 4.
    while (length != 0) {
        Element* at = chain[--length];
        if (at->level == 0) at->level = 1;
        if (at->parent && at->level <= at->parent->level) at->level = at->parent->level + 1;
        if (at->level > deepest_level) return VORN_FAIL(invalid_format);
        at->walk = 2;
    }
    return ok;
}

// Names are compared by their number in the string table, not by spelling, so values of one name
// lie together in the order in which they were added.
int32_t by_name(const Value& a, const Value& b) {
    if (a.name != b.name) return container::three_way(a.name, b.name);
    return container::three_way(a.order, b.order);
}

// Sorts a vector by the order of its view unless it is in that order already, as a list from the service mostly is.
template <class Elements>
vorn_result sort_unless_sorted(Elements& elements, auto order) {
    // `order` has to be the one that the container sorts by, or the test and the sort would
    // disagree.
    const auto all = elements.span();
    if (std::is_sorted(all.begin(), all.end(), [&](Element* a, Element* b) { return order(a, b) < 0; })) return ok;
    return elements.sort();
}

// Stubs do not count as children here: an element whose children are all stubs is a leaf, as is
// one with none.
bool is_leaf(Element* element) {
    if (element->stub) return true;
    for (Element* child : element->children.span()) {
        if (!child->stub) return false;
    }
    return true;
}

// The normal form of a text, interned; 0 for a text that has none.
vorn_result intern_normal(Model* model, const char* text, uint32_t* id) {
    *id = 0;
    Block<char> normal;
    VORN_TRY(fuzzy::normal_form(text, &normal));
    if (!normal) return ok;
    const Lock held(model->lock.get());
    return model->texts.add(normal.get(), id);
}

// A normal form of 0 means that it has not been worked out, and it is then made and kept. Without
// fuzzy matching only the display index is filled.
vorn_result index_text(Model* model, Element* element, uint32_t text, uint32_t* normal) {
    VORN_TRY(model->display_index.insert(text_of(model, text), element));
    if (!model->fuzzy) return ok;
    if (*normal == 0) VORN_TRY(intern_normal(model, text_of(model, text), normal));
    return fuzzy::index_words(model->word_index, element, text_of(model, *normal));
}

vorn_result index_texts(Model* model, Element* element) {
    if (element->display != 0) VORN_TRY(index_text(model, element, element->display, &element->normal));
    // Values can be found by text only when the catalog says so for this list; otherwise the
    // display text alone is indexed.
    if (!(model->list->catalog_flags & catalog_flags::match_values)) return ok;
    for (Value& value : element->values.span()) VORN_TRY(index_text(model, element, value.text, &value.normal));
    return ok;
}

// Relies on settle_level having given every element a level of at least 1, because level 1 is kept
// at index 0. Stubs belong to no level.
vorn_result fill_levels(Model* model) {
    for (Element* element : model->elements.span()) {
        if (element->stub) continue;
        while (model->levels.size() < element->level) VORN_TRY(model->levels.add(create<Level>()));
        VORN_TRY(model->levels.at(element->level - 1)->add(element));
    }
    for (Level* level : model->levels.span()) {
        VORN_TRY(sort_unless_sorted(*level, by_index));
        // Of two elements with one index, the first added keeps its place in the level.
        for (uint32_t at = 0; at < level->size();) {
            // Indexes 1, 2, 2, 3 lose the second 2 and get the positions 0, 1 and 2. After a
            // removal `at` stays, as the next element has moved into its place. The removed one is
            // still in the model and can be found by id.
            Element* element = level->at(at);
            if (at != 0 && element->index == level->at(at - 1)->index) {
                static_cast<void>(level->take_at(at));
                continue;
            }
            element->position = at++;
        }
        raise_highest(model, level->size());
    }
    return ok;
}

// Needs the leaf marks that finish sets beforehand: only real leaves that were added with a range
// are entered.
vorn_result fill_ranges(Model* model) {
    if (!model->has_ranges) return ok;
    for (Element* element : model->elements.span()) {
        if (!element->stub && element->leaf && element->ranged) VORN_TRY(model->ranges.add(element));
    }
    VORN_TRY(sort_unless_sorted(model->ranges, by_low));
    const auto ranges = model->ranges.span();
    // At least one entry is allocated, so that a null pointer means lack of memory and not an
    // empty list.
    model->range_reach = allocate<uint32_t>(std::max<size_t>(ranges.size(), 1));
    if (!model->range_reach) return VORN_FAIL(out_of_memory);
    // Each entry holds the highest upper end up to there. Ranges 10 to 20, 15 to 18 and 30 to 40
    // give 20, 20 and 40. Where the entry lies below a value, neither that range nor an earlier
    // one can contain it, even when ranges overlap.
    uint32_t reach = 0;
    for (size_t at = 0; at < ranges.size(); ++at) {
        reach = std::max(reach, ranges[at]->high);
        model->range_reach.get()[at] = reach;
    }
    return ok;
}

vorn_result fill_list(Model* model) {
    vorn_list* list = model->list;
    list->has_range_data = !model->ranges.empty();
    // Counts that the list has already are kept, together with its level count; only a list
    // without them gets the counts of the levels just filled.
    if (list->level_counts) return ok;
    const uint32_t levels = model->levels.size();
    list->level_counts = allocate<uint32_t>(std::max<uint32_t>(levels, 1));
    if (!list->level_counts) return VORN_FAIL(out_of_memory);
    for (uint32_t at = 0; at < levels; ++at) list->level_counts.get()[at] = model->levels.at(at)->size();
    list->level_count = levels;
    return ok;
}

// The order of the steps matters. Levels have to be settled for all elements before fill_levels,
// and leaves marked before fill_ranges. The sort by mc comes last because it breaks ties by the
// position that fill_levels gives. `finished` is set only when everything has succeeded.
vorn_result finish(Model* model) {
    VORN_TRY(check(model));
    if (model->looped) return VORN_FAIL(invalid_format);
    for (Element* element : model->elements.span()) {
        // An element without an mc of its own goes by its id, so the order by mc has a key for it.
        if (element->mc == 0) element->mc = element->id;
        VORN_TRY(settle_level(element));
    }
    for (Element* element : model->elements.span()) {
        element->leaf = is_leaf(element) ? 1 : 0;
        if (!element->children.empty()) VORN_TRY(sort_unless_sorted(element->children, by_index));
        element->stub_children = static_cast<uint32_t>(
            std::ranges::count_if(element->children.span(), [](const Element* child) { return child->stub != 0; }));
        if (!element->values.empty()) {
            std::sort(element->values.begin(), element->values.end(),
                      [](const Value& a, const Value& b) { return by_name(a, b) < 0; });
        }
    }
    VORN_TRY(fill_levels(model));
    VORN_TRY(fill_ranges(model));
    // A stored list matches fuzzily as its header says, which the reader learns after the model was made.
    model->fuzzy = (model->list->flags & list_flags::fuzzy) != 0;
    if (model->fuzzy) VORN_TRY(model->word_index.create());
    for (Element* element : model->elements.span()) {
        if (!element->stub) VORN_TRY(index_texts(model, element));
    }
    VORN_TRY(fill_list(model));
    VORN_TRY(sort_unless_sorted(model->elements, by_mc));
    model->finished = true;
    return ok;
}

}  // namespace

// Equal indexes fall back on the order of creation, which lets fill_levels keep the element that
// was made first.
int32_t by_index(Element* const& a, Element* const& b) {
    if (a->index != b->index) return container::three_way(a->index, b->index);
    return container::three_way(a->order, b->order);
}

int32_t by_mc(Element* const& a, Element* const& b) {
    if (a->mc != b->mc) return container::three_way(a->mc, b->mc);
    if (a->position != b->position) return container::three_way(a->position, b->position);
    return container::three_way(a->id, b->id);
}

// Of ranges with the same lower end, the one with the higher id comes first.
int32_t by_low(Element* const& a, Element* const& b) {
    if (a->low != b->low) return container::three_way(a->low, b->low);
    return container::three_way(b->id, a->id);
}

// 0 stands for no text and answers null. The lock guards the string table, which display_set and
// value_add extend.
const char* text_of(Model* model, uint32_t id) {
    if (id == 0) return nullptr;
    const Lock held(model->lock.get());
    return model->texts.at(id);
}

// ---- Slots ----

vorn_result model_create(vorn_lists_model** instance, vorn_list* list, uint32_t) {
    // The model points back at its list without owning it. The word index is made here only if the
    // list is already known to match fuzzily; finish looks at the flag again.
    if (!instance || !list) return VORN_FAIL(invalid_argument);
    Owned<Model> made = create<Model>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->list = list;
    made->fuzzy = (list->flags & list_flags::fuzzy) != 0;
    VORN_TRY(vorn_critsec_create(made->lock.out()));
    VORN_TRY(made->display_index.create());
    if (made->fuzzy) VORN_TRY(made->word_index.create());
    *instance = reinterpret_cast<vorn_lists_model*>(made.take());
    return ok;
}

vorn_result model_destroy(vorn_lists_model* instance) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    model->magic = 0;
    destroy(model);
    return ok;
}

vorn_result model_is_kind(vorn_lists_model* instance, uint32_t kind, uint8_t* answer) {
    VORN_TRY(check(model_of(instance)));
    if (!answer) return VORN_FAIL(invalid_argument);
    *answer = kind == model_kind::whole ? 1 : 0;
    return ok;
}

// The new element is outside the model: the caller fills it and then hands it to element_add, or
// gives it up through element_free.
vorn_result element_create(vorn_lists_model* instance, void* context, vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    Element* made = nullptr;
    VORN_TRY(new_element(model, context, &made));
    *element = made;
    return ok;
}

vorn_result element_free(vorn_lists_model* instance, vorn_lists_element* element) {
    VORN_TRY(check(model_of(instance)));
    if (!element) return VORN_FAIL(invalid_argument);
    discard(element_of(element));
    return ok;
}

vorn_result element_add(vorn_lists_model* instance, vorn_lists_element** element, uint8_t has_range) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element || !*element) return VORN_FAIL(invalid_argument);
    Element* added = element_of(*element);
    raise_highest(model, added->mc);
    raise_highest(model, added->id);
    if (has_range) added->ranged = 1;
    // Callers have to go on with the pointer that comes back in `element`. After a merge it is the
    // element that was there before, and the one passed in is freed; it is null when a new element
    // could not be entered.
    const vorn_result result = insert_or_merge(model, &added, has_range != 0, true);
    *element = added;
    return VORN_REPORT(result);
}

vorn_result load_finish(vorn_lists_model* instance) { return finish(model_of(instance)); }

vorn_result link_set(vorn_lists_model* instance, vorn_lists_element* element, void* context, uint32_t kind,
                     const void* value, uint64_t value_size) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element || (!value && kind != 0)) return VORN_FAIL(invalid_argument);
    Element* linked = element_of(element);
    if (kind == link_kind::mapped_mc) {
        if (value_size != sizeof(uint64_t)) return VORN_FAIL(invalid_argument);
        // Mapped mcs count only for elements on the last level that the list states; on any other
        // level the link is passed over with ok. The list's level count must therefore be known
        // before such links are set.
        if (linked->level != model->list->level_count) return ok;
        return stub_child(model, linked, context, static_cast<uint32_t>(*static_cast<const uint64_t*>(value)));
    }
    if (kind == link_kind::parent_id) {
        if (value_size != sizeof(uint64_t)) return VORN_FAIL(invalid_argument);
        const auto id = static_cast<uint32_t>(*static_cast<const uint64_t*>(value));
        Element* parent = nullptr;
        VORN_TRY(element_with_id(model, context, id, nullptr, &parent));
        // The ids are compared as well as the pointers, because `linked` may not be in the model
        // yet. If an element 5 names 5 as its parent, the lookup makes or finds another object
        // with id 5, and only the id shows the loop.
        if (parent == linked || parent->id == linked->id) {
            model->looped = true;
            return ok;
        }
        adopt(parent, linked);
        return list_child(parent, linked);
    }
    // Other kinds of link are accepted and ignored.
    return ok;
}

// Sets only the upward link and the level. Listing the element among the parent's children is the
// job of child_add, which in turn leaves the upward link alone.
vorn_result parent_set(vorn_lists_model*, vorn_lists_element* element, vorn_lists_element* parent) {
    if (!element || !parent) return VORN_FAIL(invalid_argument);
    adopt(element_of(parent), element_of(element));
    return ok;
}

vorn_result child_add(vorn_lists_model*, vorn_lists_element* element, vorn_lists_element* child) {
    if (!element || !child) return VORN_FAIL(invalid_argument);
    Element* parent = element_of(element);
    Element* added = element_of(child);
    if (added->id != 0 && added->id == parent->mc) parent->leaf = 1;
    return list_child(parent, added);
}

vorn_result child_id_add(vorn_lists_model* instance, vorn_lists_element* element, void* context, uint32_t id) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    return stub_child(model, element_of(element), context, id);
}

vorn_result display_set(vorn_lists_model* instance, vorn_lists_element* element, const char* text) {
    Model* model = model_of(instance);
    if (!model || !element) return VORN_FAIL(invalid_argument);
    // An empty text leaves an earlier display text in place.
    if (vorn_string_is_empty(text)) return ok;
    uint32_t id = 0;
    const Lock held(model->lock.get());
    VORN_TRY(model->texts.add(text, &id));
    element_of(element)->display = id;
    // The former normal form belongs to the former text; 0 makes index_text work out a new one.
    element_of(element)->normal = 0;
    return ok;
}

vorn_result value_add(vorn_lists_model* instance, vorn_lists_element* element, const char* name, const char* text) {
    Model* model = model_of(instance);
    if (!model || !element || vorn_string_is_empty(name) || !text) return VORN_FAIL(invalid_argument);
    // The string table holds no empty text, and takes a text that begins with a four-byte character for one.
    if (vorn_string_is_empty(text)) return ok;
    Element* owner = element_of(element);
    // The count of values so far serves as the order, so the first value gets 0 and values of one
    // name keep their sequence when finish sorts them.
    Value value{.order = owner->values.size()};
    {
        const Lock held(model->lock.get());
        VORN_TRY(model->texts.add(name, &value.name));
        VORN_TRY(model->texts.add(text, &value.text));
    }
    return owner->values.add(value);
}

}  // namespace vorn::lists::full
