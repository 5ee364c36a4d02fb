// What independent parsers make of a rendering.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "support/expat_reader.h"

namespace testing_kmo {

// Each element as "(NAME KEY=value:content)"; "not XML" when expat refuses the text.
inline std::string read_xml(const std::string& document) {
    return support::read_by_expat(document, "UTF-8").value_or("not XML");
}

// The parsed text, or a discarded value when it is no JSON.
inline nlohmann::json read_json(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

}  // namespace testing_kmo
