#include "lists/elements/element.h"

#include "lists/package.h"
#include "lists/records/list.h"
#include "lists/registry/registry.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists_element");

namespace {

vorn_result check(const vorn_lists_element* element, const void* out) {
    if (!vorn_lists_is_started()) return VORN_FAIL(not_initialized);
    if (!element || !out) return VORN_FAIL(invalid_argument);
    if (element->magic != vorn_lists_element::type_value || !element->list ||
        element->list->magic != vorn_list::type_value) {
        return VORN_FAIL(wrong_handle_type);
    }
    return vorn::ok;
}

// Calls a slot of the element's model with the instance and the element; an empty slot answers 0.
template <class Slot, class... Arguments>
vorn_result ask(vorn_lists_element* element, Slot slot, Arguments... arguments) {
    const vorn_list& list = *element->list;
    const auto function = list.model_table->*slot;
    return function ? function(list.model, element, arguments...) : vorn::ok;
}

// The same for a slot that answers an element, which comes with a reference.
template <class Slot, class... Arguments>
vorn_result ask_element(vorn_lists_element* element, vorn_lists_element** found, Slot slot, Arguments... arguments) {
    VORN_TRY(check(element, found));
    vorn_lists_element* answer = nullptr;
    VORN_TRY(ask(element, slot, element->context, arguments..., &answer));
    if (!answer) return VORN_STATUS(not_found);
    vorn_lists_element_addref(answer);
    *found = answer;
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_element_get_child(vorn_lists_element* element, uint32_t index, vorn_lists_element** child) {
    return ask_element(element, child, &vorn_lists_ram_model::child_get, index, uint8_t{0});
}

vorn_result vorn_lists_element_get_parent(vorn_lists_element* element, vorn_lists_element** parent) {
    return ask_element(element, parent, &vorn_lists_ram_model::parent_get);
}

vorn_result vorn_lists_element_get_child_count(vorn_lists_element* element, uint32_t* count) {
    VORN_TRY(check(element, count));
    return ask(element, &vorn_lists_ram_model::child_count_get, uint8_t{0}, count);
}

vorn_result vorn_lists_element_get_display(vorn_lists_element* element, const char** display) {
    VORN_TRY(check(element, display));
    return ask(element, &vorn_lists_ram_model::display_get, display);
}

vorn_result vorn_lists_element_get_id(vorn_lists_element* element, uint32_t* id) {
    VORN_TRY(check(element, id));
    return ask(element, &vorn_lists_ram_model::id_get, id);
}

vorn_result vorn_lists_element_get_level(vorn_lists_element* element, uint32_t* level) {
    VORN_TRY(check(element, level));
    return ask(element, &vorn_lists_ram_model::level_get, level);
}

vorn_result vorn_lists_element_get_mc(vorn_lists_element* element, uint32_t* mc) {
    VORN_TRY(check(element, mc));
    return ask(element, &vorn_lists_ram_model::mc_get, mc);
}

vorn_result vorn_lists_element_get_range(vorn_lists_element* element, uint32_t* low, uint32_t* high) {
    VORN_TRY(check(element, low));
    if (!high) return VORN_FAIL(invalid_argument);
    return ask(element, &vorn_lists_ram_model::range_get, low, high);
}

vorn_result vorn_lists_element_get_list_type(vorn_lists_element* element, const char** list_key) {
    VORN_TRY(check(element, list_key));
    if (!element->list->list_key) return VORN_STATUS(not_found);
    *list_key = element->list->list_key;
    return vorn::ok;
}

vorn_result vorn_lists_element_get_value(vorn_lists_element* element, const char* name, const char** value) {
    VORN_TRY(check(element, value));
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    const char* found = nullptr;
    if (ask(element, &vorn_lists_ram_model::value_get_by_name, name, &found) != vorn::ok || !found) {
        return VORN_STATUS(not_found);
    }
    *value = found;
    return vorn::ok;
}

vorn_result vorn_lists_element_release(vorn_lists_element* element) {
    if (!element) return vorn::ok;
    VORN_TRY(check(element, element));
    vorn_lists_element_release_ref(element);
    return vorn::ok;
}

void vorn_lists_element_addref(vorn_lists_element* element) {
    if (element->references.fetch_add(1) == 0) element->list->element_count.fetch_add(1);
}

namespace {

// `list_held`: the caller holds the element's list in the registry until after this step.
void let_go(vorn_lists_element* element, bool list_held) {
    uint32_t count = element->references.load();
    do {
        if (count == 0) return;
    } while (!element->references.compare_exchange_weak(count, count - 1));
    if (count != 1) return;

    vorn_list* list = element->list;
    if (list->model_table->element_release) list->model_table->element_release(list->model, element);
    // The caller's holder keeps the registry count above 0, so the list cannot end at this step.
    if (list_held) {
        list->element_count.fetch_sub(1);
        return;
    }
    // Whether the list ends is decided under the registry's lock: a finder that takes the list and lets it go
    // meanwhile would end it after this count, and the list would be gone before the test that follows.
    const vorn::lists::RegistryLock registry;
    if (list->element_count.fetch_sub(1) == 1 && list->registry_count.load() == 0) {
        vorn_lists_manager_release_unused(list);
    }
}

}  // namespace

void vorn_lists_element_release_ref(vorn_lists_element* element) { let_go(element, false); }

vorn_result vorn_lists_element_release_held(vorn_lists_element* element, const vorn_list* held) {
    if (!element) return vorn::ok;
    VORN_TRY(check(element, element));
    let_go(element, held && element->list == held);
    return vorn::ok;
}
