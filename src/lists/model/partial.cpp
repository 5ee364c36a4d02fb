// The slots of the partial model and the table that lists them.
#include "lists/model/partial.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lists/catalog/catalog_row.h"
#include "lists/model/fuzzy.h"
#include "lists/model/partial_records.h"
#include "lists/records/element.h"
#include "lists/records/list.h"
#include "lists/registry/load_manager.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/containers/vector2.h"
#include "runtime/core/sync.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_ram_model_partial");

using namespace vorn::lists::partial;

namespace {

using vorn::ok;

// The instance is handed out after the lock exists; until then the Owned box holds the model, so a
// failing step frees it and leaves the caller's pointer as it was.
vorn_result model_create(vorn_lists_model** instance, vorn_list* list, uint32_t) {
    if (!instance || !list) return VORN_FAIL(invalid_argument);
    vorn::Owned<Model> made = vorn::create<Model>();
    if (!made) return VORN_FAIL(out_of_memory);
    // The list is kept as a plain pointer, and its flags and level counts are read again in later
    // calls, so it has to outlive the model.
    made->list = list;
    VORN_TRY(vorn_critsec_create(made->lock.out()));
    *instance = reinterpret_cast<vorn_lists_model*>(made.take());
    return ok;
}

// Destroying nothing succeeds. The elements in by_id belong to the model and go with it, so
// pointers that the finds and element_add gave out end here.
vorn_result model_destroy(vorn_lists_model* instance) {
    if (!instance) return ok;
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    model->magic = 0;
    vorn::destroy(model);
    return ok;
}

vorn_result model_is_kind(vorn_lists_model* instance, uint32_t kind, uint8_t* answer) {
    VORN_TRY(check(model_of(instance)));
    if (!answer) return VORN_FAIL(invalid_argument);
    *answer = kind == vorn::lists::model_kind::partial ? 1 : 0;
    return ok;
}

// The loader is stored without taking the lock, as the options are, so it has to be in place
// before other threads start their lookups.
vorn_result model_set_loader(vorn_lists_model* instance, vorn_lists_group_loader loader) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    model->loader = loader;
    return ok;
}

// A number arrives as the address of a 64-bit value and a pointer as the address of that pointer;
// the size is compared to catch a caller that passes something else. An option that is not named
// here changes nothing and still answers ok.
vorn_result model_set_option(vorn_lists_model* instance, uint32_t option, const void* value, uint64_t size) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (option == vorn::lists::model_option::group_size) {
        if (!value || size != sizeof(uint64_t)) return VORN_FAIL(invalid_argument);
        model->group_size = static_cast<uint32_t>(*static_cast<const uint64_t*>(value));
    } else if (option == vorn::lists::model_option::source_data) {
        if (!value || size != sizeof(void*)) return VORN_FAIL(invalid_argument);
        // What is kept is the pointer itself, not a copy of the data behind it, so that data must
        // live as long as it is used through the model.
        model->source_data = *static_cast<void* const*>(value);
    } else if (option == vorn::lists::model_option::all_groups) {
        // This option is an action and not a setting: the loading happens within the call, value
        // and size are not looked at, and the caller gets the result of the load.
        return load_all(model);
    }
    return ok;
}

// The new element belongs to the caller and is in no index yet. It is filled through the setters
// and then ends in element_add, which takes it over, or in element_free.
vorn_result element_create(vorn_lists_model* instance, void* context, vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    vorn::Owned<Element> made = vorn::create<Element>();
    if (!made) return VORN_FAIL(out_of_memory);
    made->list = model->list;
    made->context = context;
    *element = made.take();
    return ok;
}

// This is for an element that has not been added: one that element_add has filed belongs to by_id,
// and freeing it here would leave the indexes pointing at freed memory.
vorn_result element_free(vorn_lists_model*, vorn_lists_element* element) {
    vorn::destroy(element_of(element));
    return ok;
}

// A text that names the element already (a value equal to its display text) is filed once. Called under the lock.
vorn_result enter_text(Model* model, Element* element, const char* text) {
    if (vorn_string_is_empty(text) || model->display_index.find(text) == element) return ok;
    return model->display_index.insert(text, element);
}

// Of the elements of one level under one mc, the first in the level, else the one with the smaller id: the one that
// the full model answers, whichever group was loaded first. Called under the lock.
vorn_result file_first(vorn::Map64<Element>& index, uint64_t key, Element* element) {
    // An element without an index counts as the last possible place, so that one with an index
    // goes before it.
    const auto place = [](const Element* e) { return e->has_index ? e->index : UINT32_MAX; };
    const Element* held = index.find(key);
    // The held element stays when its place is lower, or when the places are equal and its id is
    // smaller. With index 4 held, a newcomer with index 2 takes the key; with no index on either
    // side, id 30 takes it from id 70.
    if (held && (place(held) != place(element) ? place(held) < place(element) : held->id < element->id)) return ok;
    return index.insert(key, element);
}

// Files the element in each index that has no element there yet, or none before it. Called under the lock.
vorn_result enter(Model* model, Element* element, bool has_range) {
    // Unlike file_first, this leaves a key to whichever element came first, so two elements with
    // one index in one level do not displace each other.
    const auto first = [](vorn::Map64<Element>& index, uint64_t key, Element* e) -> vorn_result {
        return index.find(key) ? ok : index.insert(key, e);
    };
    // The key joins level and mc, so one mc can lead to a different element on each level. Level,
    // mc, index and texts are read here once: a setter called after the add would not move the
    // element in the indexes.
    VORN_TRY(file_first(model->by_mc, at_level(element->level, element->mc), element));
    for (const uint32_t mc : element->mapped.span())
        VORN_TRY(file_first(model->by_mapped, at_level(element->level, mc), element));
    // An element left out of its level has no index, and stays out of the level.
    if (element->has_index) VORN_TRY(first(model->by_level_index, at_level(element->level, element->index), element));
    // The test for a leaf looks at the child ids present now, so they have to be linked before the
    // element is added.
    if (has_range && element->children.empty()) VORN_TRY(model->ranges.add(element));
    const bool match_values = (model->list->catalog_flags & vorn::lists::catalog_flags::match_values) != 0;
    if (element->display) VORN_TRY(enter_text(model, element, element->display.get()));
    if (match_values) {
        for (const Value& value : element->values.span()) VORN_TRY(enter_text(model, element, value.text));
    }
    // Values of an element without a display text are still found by their exact text above, but
    // their words are not indexed.
    if (!(model->list->flags & vorn::lists::list_flags::fuzzy) || !element->display) return ok;
    // index_words recognises a repeat by the last element filed under a word, so the display text
    // and the values of one element must follow each other with no other element between. With the
    // display text "red car" and the value "red paint", the element then stands once under "red".
    VORN_TRY(vorn::lists::fuzzy::index_words(model->word_index, element, element->normal.get()));
    if (!match_values) return ok;
    for (Value& value : element->values.span()) {
        VORN_TRY(vorn::lists::fuzzy::index_words(model->word_index, element, value.normal));
        // The index does not point into the normal form, since each_word splits a copy of it, so
        // the form can go once its words are filed. The exchange leaves null behind and no pointer
        // to freed memory.
        vorn_memory_free_if_set(std::exchange(value.normal, nullptr));
    }
    return ok;
}

// The normal forms that indexing needs, made before the indexes are locked. A display text's stays for scoring.
vorn_result prepare_words(const Model* model, Element* element) {
    // These conditions are the same as in enter, which reads the normal forms made here. A change
    // to one has to be made in the other, or words would be missing from the index.
    if (!(model->list->flags & vorn::lists::list_flags::fuzzy) || !element->display) return ok;
    VORN_TRY(vorn::lists::fuzzy::normal_form(element->display.get(), &element->normal));
    if (!(model->list->catalog_flags & vorn::lists::catalog_flags::match_values)) return ok;
    for (Value& value : element->values.span()) {
        vorn::Block<char> normal;
        VORN_TRY(vorn::lists::fuzzy::normal_form(value.text, &normal));
        // The value takes over the new form as a plain pointer, and the one it held before, if
        // any, is freed.
        vorn_memory_free_if_set(std::exchange(value.normal, normal.take()));
    }
    return ok;
}

// Stored parent ids may come back to where they began. Each loaded element's chain of loaded parents ends, so a cycle
// among them closes at the element that comes last, which then keeps no parent: a walk up ends at the root. A chain
// deeper than levels go is cut alike. Called under the lock.
void cut_cycle(Model* model, Element* element) {
    uint32_t up = element->parent;
    // Say element 5 names parent 7 and 7 names parent 5. When 5 is added, 7 is not loaded and the
    // walk stops. When 7 is added, the walk goes to 5 and from there back to 7, its own id, so 7
    // loses its parent. The count of steps bounds the walk in any case.
    for (uint32_t steps = 0; up != 0; ++steps) {
        if (up == element->id || steps > deepest_level) {
            element->parent = 0;
            return;
        }
        const Element* parent = model->by_id.find(up);
        // A parent that is not loaded ends the walk without a verdict: when that parent is added
        // later, its own walk covers the rest of the chain.
        if (!parent) return;
        up = parent->parent;
    }
}

// The call takes over the given element at once, before the model is even checked, so on a failure
// the caller must not free it. On success the caller's pointer leads to an element that the model
// owns, either this one or the one filed earlier under the same id.
vorn_result element_add(vorn_lists_model* instance, vorn_lists_element** given, uint8_t has_range) {
    Model* model = model_of(instance);
    vorn::Owned<Element> element(given ? element_of(*given) : nullptr);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    VORN_TRY(prepare_words(model, element.get()));
    // The normal forms are made by now, so the lock covers just the lookups and the filing. It is
    // declared after the element and so released before a newcomer that was not needed is
    // destroyed.
    const vorn::Lock held(model->lock.get());
    // Groups overlap: an element that a group filed already stays, and takes the newcomer's mapped mcs.
    if (Element* kept = model->by_id.find(element->id)) {
        // Nothing but the mapped mcs is taken over: the kept element's texts, links and level stay
        // as they were first loaded. Suppose it maps 8 and 9, and another element holds 9 in the
        // index. Of a newcomer's 8, 9 and 10, the first is passed over by the index, the second by
        // the search among its own, and 10 is added.
        for (const uint32_t mc : element->mapped.span()) {
            // The index answers for the mcs that the element took first; only an mc that another element holds there
            // is looked for among its own, so that a parent met in many groups is not searched through each time.
            const Element* holder = model->by_mapped.find(at_level(kept->level, mc));
            if (holder == kept) continue;
            // The span is taken afresh for each mc, because an add in an earlier round may have
            // moved the array.
            const auto present = kept->mapped.span();
            // With no holder at all, the kept element cannot have the mc either, since its own
            // were filed when it was added, so the search is skipped.
            if (holder && std::find(present.begin(), present.end(), mc) != present.end()) continue;
            VORN_TRY(kept->mapped.add(mc));
            VORN_TRY(file_first(model->by_mapped, at_level(kept->level, mc), kept));
        }
        *given = kept;
        return ok;
    }
    Element* added = element.get();
    cut_cycle(model, added);
    // The id is read through the plain pointer because the box is moved from in the same call.
    // From here on the model owns the element, even if filing it in the other indexes fails.
    VORN_TRY(model->by_id.insert(added->id, std::move(element)));
    *given = added;
    return enter(model, added, has_range != 0);
}

vorn_result find_by_id(vorn_lists_model* instance, void*, uint32_t id, uint32_t level, vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    // The answer goes through a local, so the caller's pointer is written on success alone. The
    // other finds do the same.
    Element* found = nullptr;
    VORN_TRY(by_id(model, id, level, &found));
    *element = found;
    return ok;
}

vorn_result find_by_range(vorn_lists_model* instance, void*, uint32_t value, uint32_t level,
                          vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    Element* found = nullptr;
    VORN_TRY(by_range(model, value, level, &found));
    *element = found;
    return ok;
}

vorn_result find_by_string(vorn_lists_model* instance, void*, const char* text, uint32_t level, uint32_t* score,
                           vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element || vorn_string_is_empty(text)) return VORN_FAIL(invalid_argument);
    const uint32_t count = level_count(model);
    // Level 0 and levels beyond the last mean the deepest one: with 3 levels, 0 and 7 both become
    // 3, while 2 stays 2.
    const uint32_t wanted = level == 0 || level > count ? count : level;
    Element* found = nullptr;
    vorn_result result = by_text(model, text, wanted, &found);
    if (result == ok) {
        // A text found exactly gets the score that the fuzzy search calls perfect.
        vorn::set_if_wanted(score, 100u);
        *element = found;
        return ok;
    }
    // The fuzzy search is tried after a plain miss; any other result, such as a lack of memory,
    // goes back to the caller.
    if (!vorn_not_found(result)) return result;
    result = fuzzy_search(model, text, wanted, score, &found);
    // The shared word search has two answers for a miss, one of them the container's for a word
    // that the index lacks. The caller sees the lists' own status for both.
    if (vorn_not_found(result)) return VORN_STATUS(not_found);
    VORN_TRY(result);
    *element = found;
    return ok;
}

vorn_result unsupported_bucket_count(vorn_lists_model*, uint32_t, uint32_t*) { return VORN_FAIL(unsupported); }
vorn_result unsupported_bucket_get(vorn_lists_model*, uint32_t, uint32_t, vorn_lists_element**) {
    return VORN_FAIL(unsupported);
}

vorn_result level_count_get(vorn_lists_model* instance, uint32_t* count) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!count) return VORN_FAIL(invalid_argument);
    *count = level_count(model);
    return ok;
}

vorn_result level_element_count_get(vorn_lists_model* instance, uint32_t level, uint32_t* count) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!count || level == 0) return VORN_FAIL(invalid_argument);
    // The count comes from the list's record and not from the elements loaded so far, which may be
    // a part of the level.
    return vorn::lists::level_element_count(*model->list, level, count);
}

vorn_result find_by_level_index(vorn_lists_model* instance, void*, uint32_t level, uint32_t index,
                                vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element || level == 0) return VORN_FAIL(invalid_argument);
    const vorn_list* list = model->list;
    if (list->level_count == 0 || !list->level_counts) return VORN_STATUS(not_found);
    // A level past the last counts as the last. The counts start at level 1 in slot 0, and a count
    // of 10 admits the indexes 0 to 9.
    const uint32_t wanted = std::min(level, list->level_count);
    if (index >= list->level_counts.get()[wanted - 1]) return VORN_STATUS(index_out_of_range);
    // The load runs before the lock is taken, because element_add takes that lock itself to file
    // what is loaded.
    VORN_TRY(load_for(model, index));
    const vorn::Lock held(model->lock.get());
    Element* found = model->by_level_index.find(at_level(wanted, index));
    // This can happen after a load that succeeded, as an element left out of its level is not
    // filed under an index.
    if (!found) return VORN_STATUS(not_found);
    *element = found;
    return ok;
}

// The model holds the elements loaded so far, and a count or a position among them would shift
// with each further load, so both questions are declined.
vorn_result unsupported_count(vorn_lists_model*, uint32_t*) { return VORN_STATUS(unsupported); }
vorn_result unsupported_mc_at(vorn_lists_model*, uint32_t, uint32_t*) { return VORN_STATUS(unsupported); }

// Shared by the getters that copy one field: it refuses a null element or target and otherwise
// writes what `read` returns. It neither checks the model nor takes the lock.
template <class Out>
vorn_result give(vorn_lists_element* element, Out* out, auto read) {
    if (!element || !out) return VORN_FAIL(invalid_argument);
    *out = read(*element_of(element));
    return ok;
}

vorn_result id_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* id) {
    return give(e, id, [](const Element& x) { return x.id; });
}
vorn_result mc_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* mc) {
    return give(e, mc, [](const Element& x) { return x.mc; });
}
vorn_result mapped_mc_count_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* count) {
    return give(e, count, [](const Element& x) { return x.mapped.size(); });
}
vorn_result mapped_mc_get(vorn_lists_model*, vorn_lists_element* e, uint32_t position, uint32_t* mc) {
    if (!e || !mc) return VORN_FAIL(invalid_argument);
    const uint32_t* found = element_of(e)->mapped.at(position);
    if (!found) return VORN_FAIL(index_out_of_range);
    *mc = *found;
    return ok;
}
vorn_result level_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* level) {
    return give(e, level, [](const Element& x) { return x.level; });
}
vorn_result index_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* index) {
    return give(e, index, [](const Element& x) { return x.index; });
}
// The number is written before has_index is looked at. An element left out of its level thus
// answers not_found, and what was written is then no position.
vorn_result position_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* position) {
    VORN_TRY(give(e, position, [](const Element& x) { return x.index; }));
    return element_of(e)->has_index ? ok : VORN_STATUS(not_found);
}
// An element without a display text answers ok with a null text. The text stays the element's own
// and must not be freed by the caller.
vorn_result display_get(vorn_lists_model*, vorn_lists_element* e, const char** text) {
    return give(e, text, [](const Element& x) -> const char* { return x.display.get(); });
}
vorn_result range_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* low, uint32_t* high) {
    if (!e || !low || !high) return VORN_FAIL(invalid_argument);
    *low = element_of(e)->low;
    *high = element_of(e)->high;
    return ok;
}

// Links are stored ids: each answers the element with exactly that id.
vorn_result parent_get(vorn_lists_model* instance, vorn_lists_element* e, void*, vorn_lists_element** parent) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!e || !parent) return VORN_FAIL(invalid_argument);
    const uint32_t id = element_of(e)->parent;
    // An id of 0 means no parent: the element is a root, or cut_cycle took its parent away.
    if (id == 0) return VORN_STATUS(not_found);
    Element* found = nullptr;
    VORN_TRY(with_id(model, id, &found));
    *parent = found;
    return ok;
}

// The last level of a list stored with fewer levels keeps no children.
uint32_t children_of(const Model* model, const Element& element) {
    // In a list with 2 levels, an element of level 2 with 5 child ids counts 0 children, and one
    // of level 1 counts all of its ids.
    return element.level >= level_count(model) ? 0 : element.children.size();
}

// This counts stored ids and loads nothing, so child_get may still answer not_found for a position
// below the count.
vorn_result child_count_get(vorn_lists_model* instance, vorn_lists_element* e, uint8_t, uint32_t* count) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!e || !count) return VORN_FAIL(invalid_argument);
    *count = children_of(model, *element_of(e));
    return ok;
}

vorn_result child_get(vorn_lists_model* instance, vorn_lists_element* e, void*, uint32_t position, uint8_t,
                      vorn_lists_element** child) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!e || !child) return VORN_FAIL(invalid_argument);
    const Element& parent = *element_of(e);
    if (children_of(model, parent) == 0) return VORN_STATUS(not_found);
    const uint32_t* id = parent.children.at(position);
    // Positions count from 0 in the order in which the ids were added.
    if (!id) return VORN_STATUS(index_out_of_range);
    Element* found = nullptr;
    VORN_TRY(with_id(model, *id, &found));
    // A child no deeper than its parent is the trace of a loop in damaged records: a walk down ends there.
    if (found->level <= parent.level) return VORN_STATUS(not_found);
    *child = found;
    return ok;
}

vorn_result value_count_get(vorn_lists_model*, vorn_lists_element* e, uint32_t* count) {
    return give(e, count, [](const Element& x) { return x.values.size(); });
}
vorn_result value_get_by_name(vorn_lists_model*, vorn_lists_element* e, const char* name, const char** text) {
    if (!e || !name || !text) return VORN_FAIL(invalid_argument);
    for (const Value& value : element_of(e)->values.span()) {
        // Names are compared byte by byte, so case matters. value_add drops repeats, so the first
        // match is the only one.
        if (std::strcmp(value.name, name) == 0) {
            *text = value.text;
            return ok;
        }
    }
    return VORN_STATUS(not_found);
}
vorn_result value_get_by_index(vorn_lists_model*, vorn_lists_element* e, uint32_t position, const char** name,
                               const char** text) {
    if (!e || !text) return VORN_FAIL(invalid_argument);
    const Value* value = element_of(e)->values.at(position);
    if (!value) return VORN_FAIL(index_out_of_range);
    // The name is optional here, while the text is required.
    vorn::set_if_wanted(name, static_cast<const char*>(value->name));
    *text = value->text;
    return ok;
}
vorn_result stub_get(vorn_lists_model*, vorn_lists_element* e, uint8_t* stub) {
    return give(e, stub, [](const Element&) { return uint8_t{0}; });
}

vorn_result link_set(vorn_lists_model*, vorn_lists_element* e, void*, uint32_t kind, const void* value, uint64_t size) {
    if (!e) return VORN_FAIL(invalid_argument);
    // Other kinds of links are passed over with ok, even when they come without a value, so a
    // loader can offer them to this model too.
    if (kind != vorn::lists::link_kind::parent_id && kind != vorn::lists::link_kind::mapped_mc) return ok;
    // The value arrives as 64 bits whatever the link, although the ids and mcs kept here have 32.
    if (!value || size != sizeof(uint64_t)) return VORN_FAIL(invalid_argument);
    Element& element = *element_of(e);
    const auto linked = static_cast<uint32_t>(*static_cast<const uint64_t*>(value));
    if (kind == vorn::lists::link_kind::parent_id) {
        element.parent = linked;
        return ok;
    }
    const auto present = element.mapped.span();
    // A repeat would be counted twice by mapped_mc_count_get. These links belong before
    // element_add, which files them in the index.
    if (std::find(present.begin(), present.end(), linked) != present.end()) return ok;
    return element.mapped.add(linked);
}

// The id has to be final before element_add, which uses it as the key in by_id, and before
// parent_set or child_add copies it into a link.
vorn_result id_set(vorn_lists_model*, vorn_lists_element* e, uint32_t id) {
    if (!e) return VORN_FAIL(invalid_argument);
    element_of(e)->id = id;
    return ok;
}
vorn_result mc_set(vorn_lists_model*, vorn_lists_element* e, uint32_t mc) {
    if (!e) return VORN_FAIL(invalid_argument);
    element_of(e)->mc = mc;
    return ok;
}
// Level 0 counts as 1; a level above 255 is no level of a sound list.
vorn_result level_set(vorn_lists_model*, vorn_lists_element* e, uint32_t level) {
    if (!e) return VORN_FAIL(invalid_argument);
    if (level > deepest_level) return VORN_FAIL(invalid_format);
    element_of(e)->level = std::max(level, 1u);
    return ok;
}
vorn_result display_set(vorn_lists_model*, vorn_lists_element* e, const char* text) {
    if (!e || vorn_string_is_empty(text)) return VORN_FAIL(invalid_argument);
    // The copy is made before the old text is let go, so a lack of memory leaves the element with
    // the display text it had.
    vorn::Block<char> copy(vorn_string_dup(text));
    if (!copy) return VORN_FAIL(out_of_memory);
    element_of(e)->display = std::move(copy);
    return ok;
}
vorn_result range_low_set(vorn_lists_model*, vorn_lists_element* e, uint32_t low) {
    if (!e) return VORN_FAIL(invalid_argument);
    element_of(e)->low = low;
    return ok;
}
vorn_result range_high_set(vorn_lists_model*, vorn_lists_element* e, uint32_t high) {
    if (!e) return VORN_FAIL(invalid_argument);
    element_of(e)->high = high;
    return ok;
}
// A child sits a level below its parent, whichever of the two was given its level first.
vorn_result parent_set(vorn_lists_model*, vorn_lists_element* e, vorn_lists_element* p) {
    if (!e || !p) return VORN_FAIL(invalid_argument);
    Element& element = *element_of(e);
    const Element& parent = *element_of(p);
    element.parent = parent.id;
    // With a parent on level 2, an element on level 1 moves to 3, while one already on level 4
    // stays there. The parent's id and level are copied now, so later changes to the parent do not
    // reach the child.
    if (parent.level != 0 && parent.level >= element.level) element.level = parent.level + 1;
    return ok;
}
// Links are ids: the child's record is no longer needed, and goes.
vorn_result child_add(vorn_lists_model*, vorn_lists_element* e, vorn_lists_element* c) {
    // On success the child is destroyed, so it must be one that the model does not own yet. If
    // adding the id fails, the child is left alone and still belongs to the caller.
    if (!e || !c) return VORN_FAIL(invalid_argument);
    Element& element = *element_of(e);
    const uint32_t id = element_of(c)->id;
    if (!element.children.find(id)) VORN_TRY(element.children.add(id));
    vorn::destroy(element_of(c));
    return ok;
}
// Children keep the order of the record, which lists each child once: a search for a repeat would make a parent of
// many children cost the square of their number.
vorn_result child_id_add(vorn_lists_model*, vorn_lists_element* e, void*, uint32_t id) {
    if (!e) return VORN_FAIL(invalid_argument);
    return element_of(e)->children.add(id);
}
// A repeated name is dropped.
vorn_result value_add(vorn_lists_model*, vorn_lists_element* e, const char* name, const char* text) {
    // An empty text is a value like any other, though enter_text does not file it; an empty name
    // is refused.
    if (!e || vorn_string_is_empty(name) || !text) return VORN_FAIL(invalid_argument);
    Element& element = *element_of(e);
    for (const Value& value : element.values.span()) {
        if (std::strcmp(value.name, name) == 0) return ok;
    }
    vorn::Block<char> name_copy(vorn_string_dup(name));
    vorn::Block<char> text_copy(vorn_string_dup(text));
    if (!name_copy || !text_copy) return VORN_FAIL(out_of_memory);
    VORN_TRY(element.values.add({name_copy.get(), text_copy.get()}));
    // The element stores plain pointers, so the two blocks let go of their copies after the add
    // has succeeded. Released any earlier, the copies would leak if the add failed.
    static_cast<void>(name_copy.take());
    static_cast<void>(text_copy.take());
    return ok;
}
vorn_result index_set(vorn_lists_model*, vorn_lists_element* e, uint32_t index) {
    if (!e) return VORN_FAIL(invalid_argument);
    element_of(e)->index = index;
    // The flag is needed because 0 is a real index, the first of a level, and so cannot stand for
    // none.
    element_of(e)->has_index = true;
    return ok;
}

// There is no load_finish here: element_add files each element in the indexes at once, so lookups
// work between loads. The slots for building and dropping a hash index and for setting a stub mark
// are likewise left out.
constexpr vorn_lists_ram_model table{
    .model_create = model_create,
    .model_destroy = model_destroy,
    .model_is_kind = model_is_kind,
    .model_set_loader = model_set_loader,
    .model_set_option = model_set_option,
    .element_create = element_create,
    .element_free = element_free,
    .element_add = element_add,
    .find_by_id = find_by_id,
    .find_by_range = find_by_range,
    .find_by_string = find_by_string,
    .hash_bucket_count = unsupported_bucket_count,
    .hash_bucket_get = unsupported_bucket_get,
    .level_count_get = level_count_get,
    .level_element_count_get = level_element_count_get,
    .find_by_level_index = find_by_level_index,
    .element_count_get = unsupported_count,
    .element_mc_at = unsupported_mc_at,
    .id_get = id_get,
    .mc_get = mc_get,
    .mapped_mc_count_get = mapped_mc_count_get,
    .mapped_mc_get = mapped_mc_get,
    .level_get = level_get,
    .index_get = index_get,
    .position_get = position_get,
    .display_get = display_get,
    .range_get = range_get,
    .parent_get = parent_get,
    .child_count_get = child_count_get,
    .child_get = child_get,
    .value_count_get = value_count_get,
    .value_get_by_name = value_get_by_name,
    .value_get_by_index = value_get_by_index,
    .stub_get = stub_get,
    .link_set = link_set,
    .id_set = id_set,
    .mc_set = mc_set,
    .level_set = level_set,
    .display_set = display_set,
    .range_low_set = range_low_set,
    .range_high_set = range_high_set,
    .parent_set = parent_set,
    .child_add = child_add,
    .child_id_add = child_id_add,
    .value_add = value_add,
    .index_set = index_set,
};

}  // namespace

// One constant table serves all partial models; what differs between them lives in the instance
// passed to each slot.
const vorn_lists_ram_model* vorn_lists_partial_model() { return &table; }
