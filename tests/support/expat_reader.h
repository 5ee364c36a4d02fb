// A reading of a document by expat, a parser independent of the library. Only tests that link expat include it.
#pragma once

#include <expat.h>

#include <optional>
#include <string>

namespace support {

// Each element as "(name key=value:content)"; nothing when expat refuses the text. `encoding` overrides what the
// document declares, as XML_ParserCreate takes it.
inline std::optional<std::string> read_by_expat(const std::string& document, const char* encoding = nullptr) {
    std::string seen;
    XML_Parser parser = XML_ParserCreate(encoding);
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
    if (!parsed) return std::nullopt;
    return seen;
}

}  // namespace support
