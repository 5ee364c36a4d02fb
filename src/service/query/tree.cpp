#include "service/query/tree.h"

#include <algorithm>

#include "runtime/core/memory.h"

VORN_SOURCE(yelt, "yelt_request");

namespace vorn::yelt {

vorn_result put_value(vorn_hdo_node* node, const char* name, const char* text) {
    return vorn_hdo_value_add_string(node, name, text, hdo::replace, nullptr);
}

vorn_result add_value(vorn_hdo_node* node, const char* name, const char* text) {
    return vorn_hdo_value_add_string(node, name, text, 0, nullptr);
}

vorn_result put_value_attribute(vorn_hdo_node* node, const char* value, uint32_t ordinal, const char* name,
                                const char* text) {
    Ref<vorn_hdo_value_handle> handle;
    VORN_TRY(vorn_hdo_value_get(node, value, ordinal, handle.out()));
    return vorn_hdo_value_attr_set(handle.get(), name, text);
}

vorn_result new_child(vorn_hdo_node* node, const char* name, bool replacing, Node& out) {
    Node made;
    VORN_TRY(vorn_hdo_create(made.out()));
    VORN_TRY(vorn_hdo_child_add(node, name, made.get(), replacing ? hdo::replace : 0));
    out = std::move(made);
    return ok;
}

vorn_result child_at(vorn_hdo_node* node, const char* name, uint32_t ordinal, Node& out) {
    const vorn_result found = vorn_hdo_child_get(node, name, ordinal, out.out());
    if (found == ok) return ok;
    if (!vorn_not_found(found)) return found;
    return new_child(node, name, false, out);
}

vorn_result child(vorn_hdo_node* node, const char* name, Node& out) { return child_at(node, name, 0, out); }

vorn_result type_of(vorn_hdo_node* request, uint32_t& type) {
    type = 0;
    Ref<vorn_hdo_value_handle> handle;
    const void* data = nullptr;
    uint64_t size = 0;
    const vorn_result found = vorn_hdo_value_get(request, type_value_name, 0, handle.out());
    if (vorn_failed(found)) return found;
    if (found != ok || vorn_hdo_value_get_data(handle.get(), &data, &size) != ok || size != sizeof(uint32_t)) {
        return ok;
    }
    vorn_memory_copy(&type, data, sizeof type);
    return ok;
}

const Place* place_for(std::span<const Place> places, std::string_view key) {
    const auto found = std::ranges::find(places, key, &Place::key);
    return found == places.end() ? nullptr : &*found;
}

vorn_result put(vorn_hdo_node* request, const Place& place, const char* text, uint32_t index) {
    Node target;
    vorn_hdo_node* node = request;
    switch (place.where) {
        case Where::request: break;
        case Where::child: VORN_TRY(child(request, place.child, target)); break;
        case Where::numbered: VORN_TRY(child_at(request, place.child, index, target)); break;
        case Where::fresh: VORN_TRY(new_child(request, place.child, true, target)); break;
        case Where::appended: VORN_TRY(new_child(request, place.child, false, target)); break;
    }
    if (target) node = target.get();
    switch (place.what) {
        case What::value: return put_value(node, place.name, text);
        case What::added_value: return add_value(node, place.name, text);
        case What::attribute: return vorn_hdo_attr_set(node, place.name, text);
    }
    return VORN_FAIL(invalid_argument);
}

}  // namespace vorn::yelt
