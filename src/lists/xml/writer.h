// The writer of list XML, from either model: a LIST root with its INFO and the elements, nested by hierarchy.
#pragma once

#include <cstdint>

#include "lists/records/list.h"

struct vorn_xml_element;

namespace vorn::lists::render_flags {
inline constexpr uint32_t submit_id = 0x02;    // each element's mc as SUBMIT_ID
inline constexpr uint32_t one_level = 0x10;    // the elements of the given level, without children
inline constexpr uint32_t identities = 0x100;  // the list's ID, REV and service name; each element's MC and ORD
}  // namespace vorn::lists::render_flags

// The list as a new text that the caller frees. `context` is the source data with which a partial list fetches.
// Level 0 writes every level. Failures of the model other than "not found" are returned.
vorn_result vorn_lists_xml_write(vorn_list* list, void* context, uint32_t level, uint32_t flags, char** text);

// Appends one element and, down to `level_limit`, its descendants to `parent`.
vorn_result vorn_lists_xml_element_write(vorn_list* list, void* context, vorn_lists_element* element,
                                         uint32_t level_limit, uint32_t flags, vorn_xml_element* parent);
