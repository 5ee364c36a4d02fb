#include "runtime/xml/element.h"

#include <algorithm>

#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(xml, "vorn_xml");

namespace {

// An element or an attribute, in one block with its two texts. NULL without a name and when memory runs out.
template <class Record>
Record* create_named(std::string_view name, std::string_view value) {
    if (name.empty()) return nullptr;
    auto record = vorn::create_with_tail<Record>(name.size() + 1 + value.size() + 1);
    if (!record) return nullptr;

    char* texts = vorn::tail(record.get());
    record->name = {vorn::copy_terminated(texts, name), name.size()};
    record->value = {vorn::copy_terminated(texts + name.size() + 1, value), value.size()};
    return record.take();
}

void remove_attribute(vorn_xml_element& element, std::string_view name) {
    for (vorn_xml_attribute& attribute : element.attributes) {
        if (attribute.name != name) continue;
        element.attributes.remove(attribute);
        vorn::destroy(&attribute);
        return;
    }
}

}  // namespace

vorn_xml_element* vorn_xml_element_create(const char* name) { return vorn_xml_element_create_text(name, nullptr); }

vorn_xml_element* vorn_xml_element_create_text(const char* name, const char* value) {
    return create_named<vorn_xml_element>(vorn::view_of(name), vorn::view_of(value));
}

vorn_xml_element* vorn_xml_element_create_n(const char* name, const char* value, uint64_t length) {
    if (!value) return vorn_xml_element_create(name);
    return create_named<vorn_xml_element>(vorn::view_of(name), {value, std::find(value, value + length, '\0')});
}

vorn_xml_element* vorn_xml_element_create_binary(const char* name, const void* data, uint64_t size) {
    if (!data) return vorn_xml_element_create(name);
    auto* element = create_named<vorn_xml_element>(vorn::view_of(name), {static_cast<const char*>(data), size});
    if (element) element->binary = true;
    return element;
}

void vorn_xml_element_free(vorn_xml_element* element) {
    if (vorn_xml_element* parent = element ? std::exchange(element->parent, nullptr) : nullptr) {
        parent->children.remove(*element);
        --parent->child_count;
    }

    // Down to a leaf and up again by the parent links, so that the depth of a tree costs no stack.
    while (element) {
        if (vorn_xml_element* child = element->children.pop_front()) {
            element = child;
            continue;
        }
        while (vorn_xml_attribute* attribute = element->attributes.pop_front()) vorn::destroy(attribute);
        vorn::destroy(std::exchange(element, element->parent));
    }
}

vorn_result vorn_xml_element_add_child(vorn_xml_element* parent, vorn_xml_element* child) {
    if (!parent || !child || child == parent || child->parent) return VORN_FAIL(invalid_argument);
    child->parent = parent;
    parent->children.push_back(*child);
    ++parent->child_count;
    return vorn::ok;
}

vorn_result vorn_xml_element_set_attribute(vorn_xml_element* element, const char* name, const char* value) {
    if (!element || !name || !*name) return VORN_FAIL(invalid_argument);

    vorn_xml_attribute* added = nullptr;
    if (value && *value) {
        added = create_named<vorn_xml_attribute>(name, value);
        if (!added) return VORN_FAIL(out_of_memory);
    }
    remove_attribute(*element, name);
    if (added) element->attributes.push_back(*added);
    return vorn::ok;
}

vorn_result vorn_xml_element_append_attribute(vorn_xml_element* element, const char* name, const char* value) {
    if (!element || !name || !*name) return VORN_FAIL(invalid_argument);
    if (!value || !*value) return vorn::ok;
    vorn_xml_attribute* added = create_named<vorn_xml_attribute>(name, value);
    if (!added) return VORN_FAIL(out_of_memory);
    element->attributes.push_back(*added);
    return vorn::ok;
}

vorn_result vorn_xml_element_set_attribute_int(vorn_xml_element* element, const char* name, int32_t value) {
    char digits[vorn::number_text_size];
    return vorn_xml_element_set_attribute(element, name, vorn_string_from_int(value, digits, sizeof digits));
}

uint64_t vorn_xml_element_attribute_count(const vorn_xml_element* element) {
    if (!element) return 0;
    uint64_t count = 0;
    for ([[maybe_unused]] const vorn_xml_attribute& attribute : element->attributes) ++count;
    return count;
}

uint64_t vorn_xml_element_child_count(const vorn_xml_element* element) { return element ? element->child_count : 0; }

const char* vorn_xml_element_value(const vorn_xml_element* element) {
    return element && !element->binary && !element->value.empty() ? element->value.data() : nullptr;
}
