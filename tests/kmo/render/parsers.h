// What independent parsers make of a rendering.
#pragma once

#include <expat.h>
#include <nlohmann/json.hpp>

#include <string>

namespace testing_kmo {

// Each element as "(NAME KEY=value:content)"; "not XML" when expat refuses the text.
inline std::string read_xml(const std::string& document) {
    std::string seen;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &seen);
    XML_SetElementHandler(
        parser,
        [](void* out, const char* name, const char** attributes) {
            std::string tag = name;
            for (; *attributes; attributes += 2) tag.append(" ").append(attributes[0]).append("=") += attributes[1];
            static_cast<std::string*>(out)->append("(").append(tag).append(":");
        },
        [](void* out, const char*) { static_cast<std::string*>(out)->append(")"); });
    XML_SetCharacterDataHandler(
        parser, [](void* out, const char* text, int n) { static_cast<std::string*>(out)->append(text, n); });
    const bool parsed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), true) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed ? seen : "not XML";
}

// The parsed text, or a discarded value when it is no JSON.
inline nlohmann::json read_json(const std::string& text) { return nlohmann::json::parse(text, nullptr, false); }

}  // namespace testing_kmo
