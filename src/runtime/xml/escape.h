// Texts on their way into XML and out of it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/xml/package.h"

// Decodes as vorn::xml::unescape does, and terminates the result. With a `size` of 0 it goes into a new block that the
// caller frees, and `size` takes its length. Otherwise `size` is that of the caller's buffer, at least `length` + 1,
// and stays. For a NULL or empty text nothing at all is written.
vorn_result vorn_xml_unescape(const char* text, uint64_t length, char** buffer, uint64_t* size);

namespace vorn::xml {

// Decodes the five named references and the numeric ones; any other "&" stays. Answers the length of the result, which
// is never more than that of the text, may hold 0 bytes and is not terminated. `out` may be the text itself.
uint64_t unescape(std::string_view text, char* out);

struct Entity {
    char character;
    std::string_view reference;
};

inline constexpr Entity entities[] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"},
};

// For each byte, what is written in its place; NULL for the byte itself.
inline constexpr auto entity_of = [] {
    std::array<const Entity*, 256> table{};
    for (const Entity& entity : entities) table[static_cast<uint8_t>(entity.character)] = &entity;
    return table;
}();

// ---- Writing. `out` is anything with an append(std::string_view), such as a TextBuilder. ----

inline constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="UTF-8" ?>)";

// What a parser would not give back as it stands: a carriage return, which it reads as a line break, and in an
// attribute's value also the line break and the tab, which it reads as blanks.
inline constexpr std::string_view carriage_return = "&#13;", line_feed = "&#10;", tab = "&#9;";

// XML has no way to write the other control bytes, even as references: each becomes U+FFFD, so that the document
// stays readable.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// For a text or an attribute's value. Other bytes from 0x20 up pass unchanged, whether valid UTF-8 or not.
void append_escaped(auto& out, std::string_view text, bool in_attribute = false) {
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view replacement;
        if (const Entity* entity = entity_of[static_cast<uint8_t>(text[i])]) {
            replacement = entity->reference;
        } else if (text[i] == '\r') {
            replacement = carriage_return;
        } else if (in_attribute && (text[i] == '\n' || text[i] == '\t')) {
            replacement = text[i] == '\n' ? line_feed : tab;
        } else if (static_cast<uint8_t>(text[i]) < 0x20 && text[i] != '\n' && text[i] != '\t') {
            replacement = replacement_character;
        } else {
            continue;
        }
        out.append(text.substr(run, i - run));
        out.append(replacement);
        run = i + 1;
    }
    out.append(text.substr(run));
}

// With the blank in front of it.
void append_attribute(auto& out, std::string_view name, std::string_view value) {
    out.append(" ");
    out.append(name);
    out.append("=\"");
    append_escaped(out, value, true);
    out.append("\"");
}

// One CDATA section, and a further one from the middle of each "]]>" in the bytes.
void append_cdata(auto& out, std::string_view bytes) {
    constexpr std::string_view opening = "<![CDATA[", closing = "]]>";
    do {
        const size_t found = bytes.find(closing);
        const size_t length = found == bytes.npos ? bytes.size() : found + closing.size() - 1;
        out.append(opening);
        out.append(bytes.substr(0, length));
        out.append(closing);
        bytes.remove_prefix(length);
    } while (!bytes.empty());
}

// Two blanks for each level.
void append_indentation(auto& out, uint64_t depth) {
    constexpr std::string_view blanks = "                                ";
    for (uint64_t left = 2 * depth; left != 0; left -= std::min(left, blanks.size()))
        out.append(blanks.substr(0, left));
}

}  // namespace vorn::xml
