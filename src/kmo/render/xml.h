// The steps of rendering to XML, which a caller's template reaches too.
#pragma once

#include <cstdint>

#include "mervo/kmo.h"
#include "runtime/core/result.h"
#include "runtime/xml/element.h"

// Adds what the rows render of the object at `ordinal` to `element`, then the pairs that the provider enumerates
// (unless the flags leave them out).
vorn_result _sdkmgr_kmo_render_xml_fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal,
                                          const sdkmgr_kmo_render_field* rows, uint32_t count,
                                          vorn_xml_element* element);

// Takes over `element`: frees it when it has no value, no children and no attributes, else makes it the parent's last
// child, with the attribute ORD when the row (may be NULL) numbers its elements.
vorn_result _sdkmgr_kmo_render_xml_element_add(vorn_xml_element* parent, const sdkmgr_kmo_render_field* row,
                                               uint32_t ordinal, vorn_xml_element* element);
