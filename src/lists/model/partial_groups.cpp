// Loading the partial model's groups, each once, and searching the elements that are loaded.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "lists/catalog/catalog_row.h"
#include "lists/model/fuzzy.h"
#include "lists/model/nearest.h"
#include "lists/model/partial_records.h"
#include "lists/records/element.h"
#include "lists/records/list.h"
#include "lists/registry/load_manager.h"
#include "lists/sources/calls.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/hashtable.h"
#include "runtime/containers/vector.h"
#include "runtime/containers/vector2.h"
#include "runtime/core/sync.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_ram_model_partial");

namespace vorn::lists::partial {

vorn_result check(Model* model) {
    if (!model) return VORN_FAIL(invalid_argument);
    return model->magic == Model::type_value ? ok : VORN_FAIL(wrong_handle_type);
}

namespace {

uint32_t key_of(const Model* model, uint32_t value) {
    return model->group_size == 0 ? 0 : value / model->group_size * model->group_size;
}

bool is_loaded(Model* model, uint32_t key) {
    const vorn::Lock held(model->lock.get());
    return model->loaded.find(key) != nullptr;
}

// Runs inside the load manager's fetch of the key, so that the key is marked before any waiter returns, and a caller
// that comes after the fetch finds it marked.
vorn_result fetch_once(vorn_list* list, uint32_t kind, uint32_t key, uint8_t flag,
                       vorn_lists_element_callback on_element, void* callback_data, void* source_data) {
    Model* model = model_of(list->model);
    if (is_loaded(model, key)) return ok;
    const vorn_result result = model->loader(list, kind, key, flag, on_element, callback_data, source_data);
    if (vorn_failed(result)) return result;
    const vorn::Lock held(model->lock.get());
    VORN_TRY(model->loaded.insert(key, model));
    ++model->groups_loaded;
    return ok;
}

vorn_result load_key(Model* model, uint32_t key) {
    if (is_loaded(model, key)) return ok;
    if (!model->loader) return VORN_STATUS(not_found);
    return vorn_lists_load_manager_group_load(model->list, 0, key, 0, model->source_data, fetch_once, nullptr, nullptr);
}

}  // namespace

vorn_result load_for(Model* model, uint32_t value) {
    if (value > model->list->highest_index && model->group_size != 0) return ok;
    return load_key(model, key_of(model, value));
}

vorn_result load_all(Model* model) {
    {
        const vorn::Lock held(model->lock.get());
        if (model->all_loaded) return ok;
    }
    const vorn_list* list = model->list;
    if (model->group_size == 0) {
        VORN_TRY(load_key(model, 0));
    } else {
        // The source's own list of its groups bounds the walk, whatever the header claims.
        vorn::Array<uint32_t> keys;
        bool listed = false;
        VORN_TRY(vorn::lists::source_group_keys(list->source, model->source_data, list->name.get(), keys, &listed));
        if (listed) {
            for (const uint32_t key : keys.span()) {
                if (key <= list->highest_index) VORN_TRY(load_key(model, key));
            }
        } else {
            for (uint64_t key = key_of(model, list->lowest_index); key <= list->highest_index;
                 key += model->group_size) {
                VORN_TRY(load_key(model, static_cast<uint32_t>(key)));
            }
        }
    }
    const vorn::Lock held(model->lock.get());
    model->all_loaded = true;
    return ok;
}

namespace {

Element* exact_id(Model* model, uint32_t id) {
    const vorn::Lock held(model->lock.get());
    return model->by_id.find(id);
}

}  // namespace

// The element with exactly that id, its group loaded first.
vorn_result with_id(Model* model, uint32_t id, Element** found) {
    VORN_TRY(load_for(model, id));
    *found = exact_id(model, id);
    return *found ? ok : VORN_STATUS(not_found);
}

namespace {

// Of the elements filed under the value in the indexes, the one of exactly `level` when there is one, else the
// deepest; of two at one level, the one of the index named first.
Element* under(Model* model, std::initializer_list<const vorn::Map64<Element>*> indexes, uint32_t value,
               uint32_t level) {
    const auto at = [&](uint32_t depth) -> Element* {
        for (const vorn::Map64<Element>* index : indexes) {
            if (Element* found = index->find(at_level(depth, value))) return found;
        }
        return nullptr;
    };
    const vorn::Lock held(model->lock.get());
    if (level != 0) {
        if (Element* exact = at(level)) return exact;
    }
    for (uint32_t depth = std::min(level_count(model), deepest_level); depth >= 1; --depth) {
        if (Element* deepest = at(depth)) return deepest;
    }
    return nullptr;
}

// Up the parents, by their ids, while `go_on`.
vorn_result walk_up(Model* model, Element** element, auto go_on) {
    for (uint32_t steps = 0; go_on(*element) && (*element)->parent != 0; ++steps) {
        if (steps > deepest_level || (*element)->parent == (*element)->id) return VORN_FAIL(invalid_format);
        Element* parent = nullptr;
        const vorn_result result = with_id(model, (*element)->parent, &parent);
        if (vorn_not_found(result)) return ok;
        VORN_TRY(result);
        *element = parent;
    }
    return ok;
}

// Level 0 answers the element, a shallower level its ancestor, a deeper one the deepest element of its mc up to it.
vorn_result reach_level(Model* model, Element** element, uint32_t level) {
    Element* at = *element;
    if (level == 0 || level == at->level) return ok;
    if (level < at->level) return walk_up(model, element, [&](Element* e) { return e->level != level; });
    Element* deepest = under(model, {&model->by_mc}, at->mc, level);
    if (deepest && deepest->level > at->level) *element = deepest;
    if ((*element)->level <= level) return ok;
    return walk_up(model, element, [&](Element* e) { return e->level > level; });
}

}  // namespace

// Of the loaded leaves with a range that holds the value, the one with the highest low bound, or its ancestor.
vorn_result by_range(Model* model, uint32_t value, uint32_t level, Element** found) {
    if (!model->list->has_range_data) return VORN_STATUS(not_found);
    VORN_TRY(value > model->list->highest_index ? load_all(model) : load_for(model, value));
    Element* leaf = nullptr;
    {
        const vorn::Lock held(model->lock.get());
        leaf = model->ranges.containing(value);
    }
    if (!leaf) return VORN_STATUS(not_found);
    if (level != 0 && level < leaf->level) {
        VORN_TRY(walk_up(model, &leaf, [&](Element* e) { return e->level != level; }));
    }
    *found = leaf;
    return ok;
}

// An id goes before a range: its own element, else of the elements of that mc or that map it, the one of the level,
// else the deepest.
vorn_result by_id(Model* model, uint32_t id, uint32_t level, Element** found) {
    VORN_TRY(load_for(model, id));
    Element* element = exact_id(model, id);
    if (element && level != 0 && level < element->level) {
        // A shallower level takes an element of its mc there, else the shallowest of those deeper, before the
        // element's own ancestors: the group of the mc holds the first of each of its levels.
        VORN_TRY(load_for(model, element->mc));
        const vorn::Lock held(model->lock.get());
        for (uint32_t depth = level; depth < element->level; ++depth) {
            if (Element* shallower = model->by_mc.find(at_level(depth, element->mc))) {
                element = shallower;
                break;
            }
        }
    }
    if (!element) element = under(model, {&model->by_mc, &model->by_mapped}, id, level);
    if (!element) return by_range(model, id, level, found);
    VORN_TRY(reach_level(model, &element, level));
    *found = element;
    return ok;
}

vorn_result by_text(Model* model, const char* text, uint32_t level, Element** found) {
    VORN_TRY(load_for(model, vorn_lists_display_hash(text)));
    const vorn::Lock held(model->lock.get());
    Element* kept = vorn::lists::nearest_level<Element>(model->display_index.values(text), level);
    if (!kept) return VORN_STATUS(not_found);
    *found = kept;
    return ok;
}

// Over the loaded elements only: the display text of each candidate is scored, and on equal scores an element of the
// wanted level wins over one that is not.
vorn_result fuzzy_search(Model* model, const char* text, uint32_t level, uint32_t* score, Element** found) {
    vorn::Block<char> query;
    VORN_TRY(vorn_lists_text_normalize(text, query.out()));
    const auto offer = [&](Element* element, vorn::lists::fuzzy::Best<Element>& best) {
        return best.offer(element, element->normal.get(), element->level == level);
    };
    const vorn::Lock held(model->lock.get());
    return vorn::lists::fuzzy::search(model->word_index, query.get(), offer, score, found);
}

}  // namespace vorn::lists::partial
