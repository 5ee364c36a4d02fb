// Texts on their way into XML and out of it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/text/well_formed.h"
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

// What becomes of the control bytes that XML 1.0 cannot hold, even as references.
enum class Controls : uint8_t {
    replaced,    // U+FFFD, so that every parser reads the document
    referenced,  // "&#N;", which the library's own reader gives back as the byte: for trees that it alone reads
};

// For a text or an attribute's value, up to its end. Neither U+FFFE, U+FFFF nor bytes that are no UTF-8 can be written
// in XML: each such character and each ill-formed sequence becomes U+FFFD. A valid text is written byte for byte but
// for the references.
void append_escaped(auto& out, std::string_view text, bool in_attribute = false,
                    Controls controls = Controls::replaced) {
    size_t run = 0;
    char reference[8] = "&#";
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<uint8_t>(text[i]);
        size_t length = 1;
        std::string_view replacement;
        if (byte >= 0x80) {
            const utf8::Sequence sequence = utf8::first_sequence(text.substr(i));
            length = sequence.length;
            if (sequence.well_formed && !utf8::is_noncharacter_of_xml(sequence.code_point)) {
                i += length;
                continue;
            }
            replacement = utf8::replacement_character;
        } else if (const Entity* entity = entity_of[byte]) {
            replacement = entity->reference;
        } else if (byte == '\r') {
            replacement = carriage_return;
        } else if (in_attribute && (byte == '\n' || byte == '\t')) {
            replacement = byte == '\n' ? line_feed : tab;
        } else if (byte < 0x20 && byte != '\n' && byte != '\t') {
            if (controls == Controls::referenced) {
                size_t at = 2;
                if (byte >= 10) reference[at++] = static_cast<char>('0' + byte / 10);
                reference[at++] = static_cast<char>('0' + byte % 10);
                reference[at++] = ';';
                replacement = {reference, at};
            } else {
                replacement = utf8::replacement_character;
            }
        } else {
            ++i;
            continue;
        }
        out.append(text.substr(run, i - run));
        out.append(replacement);
        i += length;
        run = i;
    }
    out.append(text.substr(run));
}

// Whether standard parsers read the text as the name of an element or an attribute, with namespaces or without: an
// ASCII letter or "_", then letters, digits, "_", "-" and ".". Names beyond ASCII count as none, since parsers' tables
// of their characters differ.
inline constexpr auto name_byte = [] {
    std::array<uint8_t, 256> table{};  // 1: may begin a name, 2: may follow
    for (uint8_t c = 0; c < 128; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        table[c] = letter ? 3 : (c >= '0' && c <= '9') || c == '-' || c == '.' ? 2 : 0;
    }
    return table;
}();

constexpr bool is_name(std::string_view text) {
    if (text.empty() || !(name_byte[static_cast<uint8_t>(text[0])] & 1)) return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) { return name_byte[static_cast<uint8_t>(c)] & 2; });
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
