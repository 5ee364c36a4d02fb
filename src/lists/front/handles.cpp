// What callers read through a list handle: the list's fields, and its elements by level, id, range and text.
#include <string_view>

#include "lists/catalog/codes.h"
#include "lists/elements/element.h"
#include "lists/front/common.h"
#include "lists/records/related.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(lists, "vorn_lists");

namespace {

using vorn::lists::front::ask;
using vorn::lists::front::check_handle;

vorn_result checked(const vorn_list_handle* handle, const void* out) {
    VORN_TRY(VORN_REPORT(check_handle(handle)));
    return out ? vorn::ok : VORN_FAIL(invalid_argument);
}

// `read` gets the checked list.
vorn_result give_text(const vorn_list_handle* handle, const char** out, auto read) {
    VORN_TRY(checked(handle, out));
    const char* text = read(*handle->list);
    if (!text) return VORN_STATUS(not_found);
    *out = text;
    return vorn::ok;
}

vorn_result give_number(const vorn_list_handle* handle, uint32_t* out, uint32_t vorn_list::*field) {
    VORN_TRY(checked(handle, out));
    *out = handle->list->*field;
    return vorn::ok;
}

// Asks a look-up slot of the handle's list, and hands out the element found with a reference for the caller.
template <class Slot, class... Arguments>
vorn_result look_up(vorn_list_handle* handle, vorn_lists_element** out, Slot slot, Arguments... arguments) {
    vorn_lists_element* found = nullptr;
    VORN_TRY(ask(handle->list, slot, handle->context, arguments..., &found));
    if (!found) return VORN_STATUS(not_found);
    vorn_lists_element_addref(found);
    *out = found;
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_handle_release(vorn_list_handle* handle) {
    if (!handle) return vorn::ok;
    VORN_TRY(VORN_REPORT(check_handle(handle)));
    vorn_lists_handle_free(handle);
    return vorn::ok;
}

vorn_result vorn_lists_get_type(vorn_list_handle* handle, const char** list_key) {
    return give_text(handle, list_key, [](const vorn_list& list) { return list.list_key; });
}
vorn_result vorn_lists_get_region(vorn_list_handle* handle, const char** region) {
    return give_text(handle, region, [](const vorn_list& list) { return list.region; });
}
vorn_result vorn_lists_get_descriptor(vorn_list_handle* handle, const char** descriptor) {
    return give_text(handle, descriptor, [](const vorn_list& list) { return list.descriptor; });
}
vorn_result vorn_lists_get_name(vorn_list_handle* handle, const char** name) {
    return give_text(handle, name, [](const vorn_list& list) { return list.name.get(); });
}

vorn_result vorn_lists_get_language(vorn_list_handle* handle, const char** language) {
    VORN_TRY(checked(handle, language));
    const vorn_list* list = handle->list;
    if (list->language_code) {
        *language = list->language_code;
        return vorn::ok;
    }
    if (!list->language_id || vorn_lists_maps_legacy_find(list->language_id.get(), language) != vorn::ok) {
        return VORN_STATUS(not_found);
    }
    return vorn::ok;
}

vorn_result vorn_lists_get_id(vorn_list_handle* handle, uint32_t* id) {
    return give_number(handle, id, &vorn_list::id);
}
vorn_result vorn_lists_get_revision(vorn_list_handle* handle, uint32_t* revision) {
    VORN_TRY(checked(handle, revision));
    *revision = handle->list->revision;
    return vorn::ok;
}
vorn_result vorn_lists_get_flags(vorn_list_handle* handle, uint32_t* flags) {
    return give_number(handle, flags, &vorn_list::flags);
}

vorn_result vorn_lists_get_level_count(vorn_list_handle* handle, uint32_t* count) {
    VORN_TRY(checked(handle, count));
    return ask(handle->list, &vorn_lists_ram_model::level_count_get, count);
}

vorn_result vorn_lists_get_level_element_count(vorn_list_handle* handle, uint32_t level, uint32_t* count) {
    VORN_TRY(checked(handle, count));
    if (level == 0) return VORN_FAIL(invalid_argument);
    return ask(handle->list, &vorn_lists_ram_model::level_element_count_get, level, count);
}

vorn_result vorn_lists_get_updated(vorn_list_handle* handle, uint8_t* updated) {
    VORN_TRY(checked(handle, updated));
    *updated = handle->list->updated ? 1 : 0;
    for (uint32_t at = 0; !*updated; ++at) {
        vorn::Ref<vorn_list> related;
        if (vorn_lists_related_get(handle->list, at, related.out()) != vorn::ok) break;
        *updated = related->updated ? 1 : 0;
    }
    return vorn::ok;
}

vorn_result vorn_lists_get_element_by_level_index(vorn_list_handle* handle, uint32_t level, uint32_t index,
                                                  vorn_lists_element** element) {
    VORN_TRY(checked(handle, element));
    if (level == 0) return VORN_FAIL(invalid_argument);
    return look_up(handle, element, &vorn_lists_ram_model::find_by_level_index, level, index);
}

vorn_result vorn_lists_get_element_by_id(vorn_list_handle* handle, uint32_t id, uint32_t level,
                                         vorn_lists_element** element) {
    VORN_TRY(checked(handle, element));
    return look_up(handle, element, &vorn_lists_ram_model::find_by_id, id, level);
}

vorn_result vorn_lists_get_element_by_range(vorn_list_handle* handle, uint32_t value, uint32_t level,
                                            vorn_lists_element** element) {
    VORN_TRY(checked(handle, element));
    return look_up(handle, element, &vorn_lists_ram_model::find_by_range, value, level);
}

namespace {

struct Best {
    vorn_lists_element* element = nullptr;  // of the handle's list
    uint32_t mc = 0;                        // of a related list's element, when that is the best
    bool related = false;
    uint32_t score = 0;
};

// Offers the best match of one list. A failure ends the search.
vorn_result search(vorn_list* list, void* context, const char* text, uint32_t level, bool related, Best& best) {
    vorn_lists_element* found = nullptr;
    uint32_t score = 0;
    const vorn_result result = ask(list, &vorn_lists_ram_model::find_by_string, context, text, level, &score, &found);
    if (vorn_not_found(result) || !found) return vorn::ok;
    VORN_TRY(result);
    if (score <= best.score) return vorn::ok;
    best.score = score;
    best.related = related;
    best.element = related ? nullptr : found;
    if (related) VORN_TRY(ask(list, &vorn_lists_ram_model::mc_get, found, &best.mc));
    return vorn::ok;
}

// In the list of languages a text may be a language code, which the language map takes to the legacy number that is
// the element's id.
vorn_result language_by_code(vorn_list_handle* handle, const char* text, uint32_t level, vorn_lists_element** element) {
    const char* mapped = nullptr;
    if (vorn_lists_maps_language_get(text, &mapped) != vorn::ok) return VORN_STATUS(not_found);
    const uint32_t id = vorn_string_to_uint(mapped);
    if (id == 0 || mapped[0] < '0' || mapped[0] > '9') return VORN_STATUS(not_found);
    return vorn_lists_get_element_by_id(handle, id, level, element);
}

}  // namespace

vorn_result vorn_lists_get_element_by_string(vorn_list_handle* handle, const char* text, uint32_t level,
                                             vorn_lists_element** element) {
    VORN_TRY(checked(handle, element));
    if (vorn_string_is_empty(text)) return VORN_FAIL(invalid_argument);
    vorn_list* list = handle->list;
    Best best;
    VORN_TRY(search(list, handle->context, text, level, false, best));
    for (uint32_t n = 0; best.score < 100; ++n) {
        vorn::Ref<vorn_list> related;
        if (vorn_lists_related_get_by_kind(list, vorn::lists::related_kind::second, n, related.out()) != vorn::ok) {
            break;
        }
        VORN_TRY(search(related.get(), handle->context, text, level, true, best));
    }
    if (best.element) {
        vorn_lists_element_addref(best.element);
        *element = best.element;
        return vorn::ok;
    }
    if (best.related) return vorn_lists_get_element_by_id(handle, best.mc, level, element);
    if (list->name && std::string_view(list->name.get()) == "LANGUAGES") {
        return language_by_code(handle, text, level, element);
    }
    return VORN_STATUS(not_found);
}
