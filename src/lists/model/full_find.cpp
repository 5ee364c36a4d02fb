// The look-ups and getters of the full model.
#include <algorithm>

#include "lists/catalog/catalog_row.h"
#include "lists/model/full_records.h"
#include "lists/model/nearest.h"
#include "lists/model/ranges.h"
#include "lists/normaliser/list_text.h"
#include "lists/records/list.h"
#include "runtime/text/string.h"

// Answers queries on a list held in memory: it finds elements by id, range value, text or place in
// a level, and reads or writes fields of an element already found. The find functions check the
// model handle, then hand over to helpers in the unnamed namespaces. An id that leads nowhere is
// tried as an mc and then against the ranges, and both id and range results are moved to the
// wanted level and off stubs. Text is tried exactly first and fuzzily after. The hash index is
// shared state under the model's lock: hash_index_build comes first, then the bucket calls, then
// one hash_index_drop for each successful build.
VORN_SOURCE(lists, "vorn_lists_ram_model_full");

namespace vorn::lists::full {

namespace {

// The magic tells a model from another kind of handle, so a handle of the wrong type gets its own
// error before any other field is used.
vorn_result check(Model* model) {
    if (!model) return VORN_FAIL(invalid_argument);
    return model->magic == Model::type_value ? ok : VORN_FAIL(wrong_handle_type);
}

// Walks up from `element` while `go_on(element)` and there is a parent.
vorn_result walk_up(Element** element, auto go_on) {
    // Running out of parents is no error: the walk ends on the root with ok even if go_on still
    // holds, so callers may get an element that is not on the level they asked for.
    for (uint32_t steps = 0; go_on(*element) && (*element)->parent; ++steps) {
        // A damaged parent chain could loop. The first test catches an element that is its own
        // parent, and the step limit catches longer cycles.
        if ((*element)->parent == *element || steps > deepest_level) return VORN_FAIL(invalid_format);
        *element = (*element)->parent;
    }
    return ok;
}

// The elements of one mc, in the order of the finished model.
std::span<Element* const> sharing_mc(Model* model, uint32_t mc) {
    // The binary searches below need the elements sorted by mc, which holds once the model is
    // finished. Before that the answer is empty, and callers fall back on the element they already
    // have.
    if (!model->finished) return {};
    const auto all = model->elements.span();
    const auto low = std::lower_bound(all.begin(), all.end(), mc, [](Element* e, uint32_t v) { return e->mc < v; });
    const auto high = std::upper_bound(low, all.end(), mc, [](uint32_t v, Element* e) { return v < e->mc; });
    return {low, high};
}

// Moves the element to the wanted level, where larger numbers lie deeper and 0 means any level.
// Going up follows the parents. Going down cannot pick one child among several, so it looks among
// the elements that share the mc instead.
vorn_result reach_level(Model* model, Element** element, uint32_t level) {
    Element* at = *element;
    if (level == 0 || level == at->level) return ok;
    if (level < at->level) return walk_up(element, [&](Element* e) { return e->level != level; });

    // An exact level wins at once, otherwise the deepest sharer is taken. From level 2 with 4
    // wanted and sharers on 3 and 6, the loop ends with 6 and the walk below climbs from there
    // until the level is 4 or less.
    Element* deepest = at;
    for (Element* other : sharing_mc(model, at->mc)) {
        if (other->level == level) {
            deepest = other;
            break;
        }
        if (other->level > deepest->level) deepest = other;
    }
    *element = deepest;
    // Nothing lies deeper than the wanted level, so the deepest element there is serves as the
    // answer.
    if (deepest->level <= level) return ok;
    // The test is "greater" and not "unequal", so that a chain which skips the wanted level stops
    // at the first element above it instead of running on to the root.
    return walk_up(element, [&](Element* e) { return e->level > level; });
}

// A stub stands for its parent.
vorn_result past_stubs(Element** element) {
    for (uint32_t steps = 0; (*element)->stub; ++steps) {
        Element* parent = (*element)->parent;
        // A stub without a parent has nothing to stand for, which counts as not found and not as a
        // broken model.
        if (!parent) return VORN_STATUS(not_found);
        if (parent == *element || steps > deepest_level) return VORN_FAIL(invalid_format);
        *element = parent;
    }
    return ok;
}

// Finds the element whose range holds the value, then climbs to the wanted level. A level deeper
// than the element found is ignored, as a range has no deeper match to offer. The result is
// written on success alone.
vorn_result by_range(Model* model, uint32_t value, uint32_t level, Element** found) {
    const auto ranges = model->ranges.span();
    if (ranges.empty() || !model->range_reach) return VORN_STATUS(not_found);
    Element* leaf = containing<Element>(ranges, model->range_reach.get(), value);
    if (!leaf) return VORN_STATUS(not_found);
    if (level != 0 && level < leaf->level) VORN_TRY(walk_up(&leaf, [&](Element* e) { return e->level != level; }));
    VORN_TRY(past_stubs(&leaf));
    *found = leaf;
    return ok;
}

// Tries the number as an element id, then as an mc. In both cases it first picks the best starting
// element among those sharing the mc, and reach_level and past_stubs do the rest.
vorn_result by_id(Model* model, uint32_t id, uint32_t level, Element** found) {
    Element* element = model->by_id.find(id);
    // The wanted level lies above the element, so a sharer on that level is preferred to a parent.
    // Failing that, the sharer nearest below it is the start of the climb: with 2 wanted, an
    // element on 5 and sharers on 1, 3 and 4, level 1 is skipped and 3 is kept.
    if (element && level != 0 && level < element->level) {
        Element* kept = element;
        for (Element* other : sharing_mc(model, element->mc)) {
            if (other->level < level) continue;
            if (other->level == level) {
                kept = other;
                break;
            }
            if (other->level < kept->level) kept = other;
        }
        element = kept;
    } else if (!element) {
        // An id that only names an mc: of its elements, the one of the wanted level, else the deepest, so that a
        // stored list, which cannot know which of them came first, answers alike.
        const auto same = sharing_mc(model, id);
        if (same.empty()) return VORN_STATUS(not_found);
        element = same.front();
        for (Element* other : same) {
            if (level != 0 && other->level == level) {
                element = other;
                break;
            }
            if (other->level > element->level) element = other;
        }
    }
    VORN_TRY(reach_level(model, &element, level));
    VORN_TRY(past_stubs(&element));
    *found = element;
    return ok;
}

// ---- Text ----

vorn_result exact(Model* model, const char* text, uint32_t level, Element** found) {
    // Several elements may carry the same display text, so the level decides between them.
    Element* kept = vorn::lists::nearest_level<Element>(model->display_index.values(text), level);
    if (!kept) return VORN_STATUS(not_found);
    *found = kept;
    return ok;
}

// Scores every text of a candidate; the level has no say.
vorn_result fuzzy_search(Model* model, const char* text, uint32_t* score, Element** found) {
    if (!model->fuzzy) return VORN_STATUS(not_found);
    Block<char> query;
    VORN_TRY(vorn_lists_text_normalize(text, query.out()));
    // Values take part in the search only if the catalog asks for it with this flag.
    const bool values = (model->list->catalog_flags & catalog_flags::match_values) != 0;
    // Offers the element's own text first and then its values. The first true from best.offer ends
    // the work on this candidate and is passed on to the search.
    const auto offer = [&](Element* element, fuzzy::Best<Element>& best) {
        if (best.offer(element, text_of(model, element->normal))) return true;
        if (!values) return false;
        for (const Value& value : element->values.span()) {
            if (best.offer(element, text_of(model, value.normal))) return true;
        }
        return false;
    };
    return fuzzy::search(model->word_index, query.get(), offer, score, found);
}

}  // namespace

// Level 0 accepts any level. The caller's element pointer stays untouched unless the look-up
// succeeds.
vorn_result find_by_id(vorn_lists_model* instance, void*, uint32_t id, uint32_t level, vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    Element* found = nullptr;
    vorn_result result = by_id(model, id, level, &found);
    // Only "not found" leads on to the ranges, and that includes a stub without a parent. Other
    // errors, such as a looping parent chain, are returned as they are.
    if (vorn_not_found(result) && !model->ranges.empty()) result = by_range(model, id, level, &found);
    if (result != ok) return result;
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
    // No wish for a level becomes the last level, so among equal texts the choice is made from the
    // deepest level.
    if (level == 0) level = model->list->level_count;
    Element* found = nullptr;
    if (exact(model, text, level, &found) == ok) {
        // An exact match reports the score 100 and skips the fuzzy search, which would ignore the
        // level.
        set_if_wanted(score, 100);
        *element = found;
        return ok;
    }
    VORN_TRY(fuzzy_search(model, text, score, &found));
    *element = found;
    return ok;
}

// ---- The hash index, which a storage writer reads between build and drop ----

int32_t by_hash(const HashEntry& a, const HashEntry& b) {
    if (a.hash != b.hash) return container::three_way(a.hash, b.hash);
    return container::three_way(a.order, b.order);
}

vorn_result hash_index_build(vorn_lists_model* instance) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    const Lock held(model->lock.get());
    // Two writers of one list share the index; the last to end drops it.
    if (model->hash_users++ != 0) return ok;
    uint32_t order = 0;
    const auto enter = [&](Element* element, const char* text) {
        const uint32_t hash = vorn_lists_display_hash(text);
        // The list's highest_index is raised to the largest hash entered. Dropping the index does
        // not lower it again.
        model->list->highest_index = std::max(model->list->highest_index, hash);
        return model->hash_index.add({element, text, hash, order++});
    };
    vorn_result result = ok;
    // Display texts go in before the words, so with equal hashes they come first in the bucket. An
    // element is entered again for each word that lists it.
    for (auto [key, element] : model->display_index) {
        if ((result = enter(element, key)) != ok) break;
    }
    for (auto [word, entry] : model->word_index) {
        for (Element* element : entry->elements.span()) {
            // Once an entry has failed, the rest are passed over and the first error is kept.
            if (result == ok) result = enter(element, word);
        }
    }
    if (result == ok) result = model->hash_index.sort();
    // A failed build leaves neither a count nor half an index, so its caller must not drop it and
    // the next build starts from nothing.
    if (result != ok) {
        model->hash_users = 0;
        model->hash_index.reset();
    }
    return VORN_REPORT(result);
}

vorn_result hash_index_drop(vorn_lists_model* instance) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    const Lock held(model->lock.get());
    // The test for zero keeps a surplus drop from wrapping the unsigned count.
    if (model->hash_users != 0 && --model->hash_users == 0) model->hash_index.reset();
    return ok;
}

namespace {

// The entries of one hash, found by binary search in the sorted index: for hashes 5, 7, 7, 9 a
// search for 7 gives the two in the middle. Callers hold the lock while they use the span, since a
// drop resets the index it points into.
std::span<HashEntry> bucket(Model* model, uint32_t hash) {
    const auto all = model->hash_index.span();
    const auto low =
        std::lower_bound(all.begin(), all.end(), hash, [](const HashEntry& e, uint32_t v) { return e.hash < v; });
    const auto high = std::upper_bound(low, all.end(), hash, [](uint32_t v, const HashEntry& e) { return v < e.hash; });
    return {low, high};
}

}  // namespace

// An unknown hash, or an index that is not built, gives a count of 0 and ok.
vorn_result hash_bucket_count(vorn_lists_model* instance, uint32_t hash, uint32_t* count) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!count) return VORN_FAIL(invalid_argument);
    const Lock held(model->lock.get());
    *count = static_cast<uint32_t>(bucket(model, hash).size());
    return ok;
}

vorn_result hash_bucket_get(vorn_lists_model* instance, uint32_t hash, uint32_t n, vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element) return VORN_FAIL(invalid_argument);
    // The lock covers this one call. A reader that steps n from 0 to the count needs its own build
    // in force throughout, or the index may be dropped in between.
    const Lock held(model->lock.get());
    const auto entries = bucket(model, hash);
    if (n >= entries.size()) return VORN_STATUS(index_out_of_range);
    *element = entries[n].element;
    return ok;
}

// ---- Levels and counts ----

vorn_result level_count_get(vorn_lists_model* instance, uint32_t* count) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!count) return VORN_FAIL(invalid_argument);
    *count = model->list->level_count;
    return ok;
}

vorn_result level_element_count_get(vorn_lists_model* instance, uint32_t level, uint32_t* count) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!count || level == 0) return VORN_FAIL(invalid_argument);
    return vorn::lists::level_element_count(*model->list, level, count);
}

vorn_result find_by_level_index(vorn_lists_model* instance, void*, uint32_t level, uint32_t index,
                                vorn_lists_element** element) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!element || level == 0) return VORN_FAIL(invalid_argument);
    // Levels count from 1 and the array from 0. A level beyond the last is taken as the last: with
    // 3 levels, 7 reads entry 2.
    const Level* members = model->levels.at(std::min(level, model->list->level_count) - 1);
    if (!members) return VORN_STATUS(not_found);
    if (index >= members->size()) return VORN_STATUS(index_out_of_range);
    *element = members->at(index);
    return ok;
}

vorn_result element_count_get(vorn_lists_model* instance, uint32_t* count) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!count) return VORN_FAIL(invalid_argument);
    *count = model->elements.size();
    return ok;
}

vorn_result element_mc_at(vorn_lists_model* instance, uint32_t position, uint32_t* mc) {
    Model* model = model_of(instance);
    VORN_TRY(check(model));
    if (!mc) return VORN_FAIL(invalid_argument);
    const Element* element = model->elements.at(position);
    if (!element) return VORN_STATUS(index_out_of_range);
    *mc = element->mc;
    return ok;
}

// ---- Getters and setters of an element, which need only the element ----

namespace {

template <class T>
vorn_result give(vorn_lists_element* element, T* out, auto read) {
    if (!element || !out) return VORN_FAIL(invalid_argument);
    *out = read(*element_of(element));
    return ok;
}

// Writes the field and nothing more. The id look-up, the order by mc and a parent's stub_children
// are not brought up to date, so values they depend on have to be set before those are built.
vorn_result change(vorn_lists_element* element, auto write) {
    if (!element) return VORN_FAIL(invalid_argument);
    write(*element_of(element));
    return ok;
}

}  // namespace

vorn_result id_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* id) {
    return give(element, id, [](const Element& e) { return e.id; });
}
vorn_result mc_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* mc) {
    return give(element, mc, [](const Element& e) { return e.mc; });
}
vorn_result mapped_mc_count_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* count) {
    return give(element, count, [](const Element&) { return 0u; });
}
// Agrees with mapped_mc_count_get, whose count is 0: no index can be in range.
vorn_result mapped_mc_get(vorn_lists_model*, vorn_lists_element*, uint32_t, uint32_t*) {
    return VORN_FAIL(index_out_of_range);
}
vorn_result level_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* level) {
    return give(element, level, [](const Element& e) { return e.level; });
}
vorn_result index_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* index) {
    return give(element, index, [](const Element& e) { return e.index; });
}
vorn_result position_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* position) {
    VORN_TRY(give(element, position, [](const Element& e) { return e.position; }));
    // The field is copied out before this test, so on "not found" the caller's variable holds
    // no_position.
    return *position == no_position ? VORN_STATUS(not_found) : ok;
}
vorn_result display_get(vorn_lists_model* instance, vorn_lists_element* element, const char** text) {
    if (!instance || !element || !text) return VORN_FAIL(invalid_argument);
    *text = text_of(model_of(instance), element_of(element)->display);
    return ok;
}
vorn_result range_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* low, uint32_t* high) {
    if (!element || !low || !high) return VORN_FAIL(invalid_argument);
    *low = element_of(element)->low;
    *high = element_of(element)->high;
    return ok;
}
vorn_result parent_get(vorn_lists_model*, vorn_lists_element* element, void*, vorn_lists_element** parent) {
    if (!element || !parent) return VORN_FAIL(invalid_argument);
    Element* found = element_of(element)->parent;
    if (!found) return VORN_STATUS(not_found);
    *parent = found;
    return ok;
}
// Stubs among the children are counted only if all is set. For children A, a stub and B the count
// is 2, or 3 with all.
vorn_result child_count_get(vorn_lists_model*, vorn_lists_element* element, uint8_t all, uint32_t* count) {
    if (!element || !count) return VORN_FAIL(invalid_argument);
    const Element& parent = *element_of(element);
    *count = 0;
    // A stub shows no children of its own, whatever all says; child_get keeps to the same rule.
    if (parent.stub) return ok;
    if (all || parent.stub_children == 0) {
        *count = parent.children.size();
        return ok;
    }
    for (Element* child : parent.children.span()) *count += child->stub ? 0 : 1;
    return ok;
}
vorn_result child_get(vorn_lists_model*, vorn_lists_element* element, void*, uint32_t position, uint8_t all,
                      vorn_lists_element** child) {
    if (!element || !child) return VORN_FAIL(invalid_argument);
    const Element& parent = *element_of(element);
    if (parent.stub || parent.children.empty()) return VORN_STATUS(not_found);
    // Without hidden stubs the position is a plain index, which saves the walk below.
    if (all || parent.stub_children == 0) {
        if (position >= parent.children.size()) return VORN_STATUS(index_out_of_range);
        *child = parent.children.at(position);
        return ok;
    }
    for (Element* each : parent.children.span()) {
        if (!all && each->stub) continue;
        // The position counts down over visible children alone: for A, a stub and B, position 1
        // gives B. If all children are stubs, the loop runs out and the answer is out of range,
        // not "not found".
        if (position-- == 0) {
            *child = each;
            return ok;
        }
    }
    return VORN_STATUS(index_out_of_range);
}
vorn_result value_count_get(vorn_lists_model*, vorn_lists_element* element, uint32_t* count) {
    return give(element, count, [](const Element& e) { return e.values.size(); });
}
vorn_result value_get_by_name(vorn_lists_model* instance, vorn_lists_element* element, const char* name,
                              const char** text) {
    if (!instance || !element || !text || vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    Model* model = model_of(instance);
    uint32_t id = 0;
    {
        // The lock is needed for the search in the shared texts only and is released before the
        // element's values are read.
        const Lock held(model->lock.get());
        id = model->texts.find(name);
    }
    // Id 0 means the name is not among the model's texts, so no value can bear it. Otherwise
    // comparing ids replaces comparing strings, and the first value of that name wins.
    if (id == 0) return VORN_STATUS(not_found);
    for (const Value& value : element_of(element)->values.span()) {
        if (value.name != id) continue;
        *text = text_of(model, value.text);
        return ok;
    }
    return VORN_STATUS(not_found);
}
vorn_result value_get_by_index(vorn_lists_model* instance, vorn_lists_element* element, uint32_t position,
                               const char** name, const char** text) {
    if (!instance || !element || !text) return VORN_FAIL(invalid_argument);
    const Value* value = element_of(element)->values.at(position);
    if (!value) return VORN_STATUS(not_found);
    // The name is optional for the caller, while the text is required.
    set_if_wanted(name, text_of(model_of(instance), value->name));
    *text = text_of(model_of(instance), value->text);
    return ok;
}
vorn_result stub_get(vorn_lists_model*, vorn_lists_element* element, uint8_t* stub) {
    return give(element, stub, [](const Element& e) { return e.stub; });
}

vorn_result id_set(vorn_lists_model*, vorn_lists_element* element, uint32_t id) {
    return change(element, [&](Element& e) { e.id = id; });
}
vorn_result mc_set(vorn_lists_model*, vorn_lists_element* element, uint32_t mc) {
    return change(element, [&](Element& e) { e.mc = mc; });
}
vorn_result level_set(vorn_lists_model*, vorn_lists_element* element, uint32_t level) {
    return change(element, [&](Element& e) { e.level = level; });
}
vorn_result range_low_set(vorn_lists_model*, vorn_lists_element* element, uint32_t low) {
    return change(element, [&](Element& e) { e.low = low; });
}
vorn_result range_high_set(vorn_lists_model*, vorn_lists_element* element, uint32_t high) {
    return change(element, [&](Element& e) { e.high = high; });
}
vorn_result index_set(vorn_lists_model*, vorn_lists_element* element, uint32_t index) {
    return change(element, [&](Element& e) { e.index = index; });
}
vorn_result stub_set(vorn_lists_model*, vorn_lists_element* element, uint8_t stub) {
    return change(element, [&](Element& e) { e.stub = stub; });
}

}  // namespace vorn::lists::full
