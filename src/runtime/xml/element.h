// A tree of elements that is built in order to be rendered. It has no lock, and needs only the heap to be running.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/chain.h"
#include "runtime/core/result.h"

// The members of both records are there for the renderer to read. Their texts lie behind the record, each with a NUL.
struct vorn_xml_attribute {
    std::string_view name;
    std::string_view value;
    vorn::Link<vorn_xml_attribute> link;
};

struct vorn_xml_element {
    std::string_view name;
    std::string_view value;  // empty when there is none
    bool binary = false;
    vorn_xml_element* parent = nullptr;
    vorn::Link<vorn_xml_element> sibling;
    vorn::Chain<vorn_xml_attribute, &vorn_xml_attribute::link> attributes;
    vorn::Chain<vorn_xml_element, &vorn_xml_element::sibling> children;
    uint64_t child_count = 0;
};

// A new element that the caller owns, with copies of the name and the value; NULL for a NULL or empty name and when
// memory runs out. A NULL or empty value is no value. `create_n` takes the text up to `length` bytes or its NUL.
vorn_xml_element* vorn_xml_element_create(const char* name);
vorn_xml_element* vorn_xml_element_create_text(const char* name, const char* value);
vorn_xml_element* vorn_xml_element_create_n(const char* name, const char* value, uint64_t length);
vorn_xml_element* vorn_xml_element_create_binary(const char* name, const void* data, uint64_t size);

// Frees an element with all below it; one that has a parent leaves it first. Accepts NULL.
void vorn_xml_element_free(vorn_xml_element* element);
inline void vorn_dispose(vorn_xml_element* element) { vorn_xml_element_free(element); }

// The parent takes over a child that has none yet. After a failure the child is still the caller's.
vorn_result vorn_xml_element_add_child(vorn_xml_element* parent, vorn_xml_element* child);

// Removes the attribute of that name and, unless the value is NULL or empty, adds it behind the others. A failure
// changes nothing.
vorn_result vorn_xml_element_set_attribute(vorn_xml_element* element, const char* name, const char* value);
vorn_result vorn_xml_element_set_attribute_int(vorn_xml_element* element, const char* name, int32_t value);
// Adds an attribute behind the others without looking for one of its name, for a writer whose names differ already;
// a NULL or empty value adds nothing. Its cost does not grow with the attributes there are.
vorn_result vorn_xml_element_append_attribute(vorn_xml_element* element, const char* name, const char* value);

// All three accept NULL. The value is borrowed, and NULL unless the element has a text.
uint64_t vorn_xml_element_attribute_count(const vorn_xml_element* element);
uint64_t vorn_xml_element_child_count(const vorn_xml_element* element);
const char* vorn_xml_element_value(const vorn_xml_element* element);

// Second names.
inline constexpr auto& vorn_xml_element_new = vorn_xml_element_create_text;
inline constexpr auto& vorn_xml_element_destroy = vorn_xml_element_free;
inline constexpr auto& vorn_xml_element_child_append = vorn_xml_element_add_child;
inline constexpr auto& vorn_xml_element_attribute_set_text = vorn_xml_element_set_attribute;
inline constexpr auto& vorn_xml_element_attribute_set_int = vorn_xml_element_set_attribute_int;
