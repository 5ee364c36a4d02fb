// Writes a tree of elements as one document. Names are written as they are, and a binary value as CDATA.
#pragma once

#include <cstdint>

#include "runtime/xml/element.h"
#include "runtime/xml/package.h"

// A new text that the caller frees; NULL for a NULL element, when the package is not running and when memory runs out.
char* vorn_xml_render(const vorn_xml_element* element, bool with_declaration, bool indent, bool newlines);

// The same with its size, for binary values that hold 0 bytes. The size does not count the NUL at the end.
vorn_result vorn_xml_render_binary(const vorn_xml_element* element, bool with_declaration, bool indent, bool newlines,
                                   char** buffer, uint64_t* size);
