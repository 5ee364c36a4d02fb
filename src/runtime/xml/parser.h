// Reads XML into events, and keeps no tree.
//
// The dialect is narrow: an optional declaration, comments and one root element. There is no byte-order mark, DOCTYPE,
// CDATA or single quote, and names are made of ASCII letters, digits and "_", never quoted (a quoted name is
// 0x900C0121). Bytes behind the root are not looked at.
#pragma once

#include <cstdint>

#include "runtime/io/stream.h"
#include "runtime/xml/package.h"

namespace vorn::xml {

// With the first and the second text of each. Values and texts are as written: escape.h decodes them.
enum class Event : uint32_t {
    start = 1,      // "<", the element's name
    attribute = 2,  // the name, the value without its quotes
    text = 3,       // the text without its leading blanks, NULL
    end = 4,        // the element's name, ">" or "/>"
};

// An element that lies deeper is a syntax error. The root has depth 1.
inline constexpr uint32_t max_depth = 512;

}  // namespace vorn::xml

// The texts are not terminated. They lie in the caller's document or, for a stream, in a buffer that lasts only for the
// call. Any result but 0 stops the parse and becomes its result, except that a code for the end of data becomes 0.
using vorn_xml_event = vorn_result (*)(vorn::xml::Event event, void* context, const char* first, uint64_t first_length,
                                       const char* second, uint64_t second_length);

// Events that were delivered before a failure stand. These two never allocate.
vorn_result vorn_xml_parse_buffer(const void* buffer, uint64_t size, vorn_xml_event callback, void* context);
vorn_result vorn_xml_parse_string(const char* text, vorn_xml_event callback, void* context);

// Leaves the stream right behind the root or, when the callback stops the parse, behind the token that was reported
// last (with its closing quote). A stream that ends early, outside a comment, gives its events and 0: a reader that
// needs a whole document must see the root's end itself. The package need not be running.
vorn_result vorn_xml_parse_stream(vorn_stream_record* stream, vorn_xml_event callback, void* context);
