// Turns tokens into events.
#pragma once

#include "runtime/xml/input.h"
#include "runtime/xml/parser.h"

namespace vorn::xml {

// Leaves the input's cursor right behind the last token that it took. Reports nothing to the log.
vorn_result parse_document(Input& input, vorn_xml_event callback, void* context);

}  // namespace vorn::xml
