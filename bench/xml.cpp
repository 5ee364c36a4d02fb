/*
 * Times the library's XML parser against expat on one generated document, from a buffer and from a
 * stream, and allows it half of expat's time. Album builds the document together with the counts
 * that a parser must reach. Each pass of measure() hands an empty Tally to a parse function and
 * requires it to end equal to Album's, so count_event and the expat handlers must count alike.
 */
#include <expat.h>

#include <string>

#include "comparison.h"
#include "runtime/core/guards.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/parser.h"

namespace {

constexpr size_t document_size = 250'000;

// What both parsers must have seen at the end.
struct Tally {
    uint64_t elements = 0;
    uint64_t attributes = 0;
    // Counted after decoding: "Salt &amp; Pepper" is 17 bytes in the document and 13 here.
    uint64_t text_bytes = 0;

    bool operator==(const Tally&) const = default;
};

struct Album {
    std::string document = R"(<?xml version="1.0" encoding="UTF-8" ?><ALBUM>)";
    // Starts at one for the ALBUM root, which add() does not write.
    Tally tally{.elements = 1};

    Album() {
        // The size is checked before each track, so the document ends up longer than document_size
        // by part of a track and the closing tag.
        for (int track = 1; document.size() < document_size; ++track) {
            document += "<TRACK>";
            add("TUI", std::to_string(100'000'000 + track * 7919), R"( TAG="5D41402ABC4B2A76B9719D911017C592")");
            add("TRACK_NUM", std::to_string(track));
            add("DURATION", std::to_string(120'000 + track * 37));
            document += "<TITLE_OFFICIAL>";
            add("DISPLAY", track % 8 ? "A Song of the Long Way Home" : "Salt &amp; Pepper");
            document += "</TITLE_OFFICIAL></TRACK>";
            // Counts TRACK and TITLE_OFFICIAL; add() has counted the other four elements of the
            // track.
            tally.elements += 2;
        }
        document += "</ALBUM>";
    }

    void add(const std::string& name, const std::string& text, const std::string& attribute = "") {
        document += "<" + name + attribute + ">" + text + "</" + name + ">";
        ++tally.elements;
        tally.attributes += !attribute.empty();
        // "&amp;" shrinks from five bytes to one, hence 4. Only one reference in a text is allowed
        // for, so a text with two would spoil the tally.
        tally.text_bytes += text.size() - (text.find("&amp;") != text.npos ? 4 : 0);
    }
};

// expat decodes references as it goes, so this side decodes every text and value too.
vorn_result count_event(vorn::xml::Event event, void* context, const char* first, uint64_t first_length,
                        const char* second, uint64_t second_length) {
    Tally& tally = *static_cast<Tally*>(context);
    // Room for the longest value that Album writes, the 32 characters of TAG.
    char decoded[64];
    switch (event) {
        case vorn::xml::Event::start: ++tally.elements; break;
        case vorn::xml::Event::attribute:
            tally.attributes += vorn::xml::unescape({second, second_length}, decoded) != 0;
            break;
        case vorn::xml::Event::text: tally.text_bytes += vorn::xml::unescape({first, first_length}, decoded); break;
        case vorn::xml::Event::end: break;
    }
    return vorn::ok;
}

void measure(benchmark::State& state, void (*parse)(const std::string& document, Tally& tally)) {
    const bench::Running running{vorn::steps::xml, vorn::steps::stream};
    const Album album;
    for (auto _ : state) {
        Tally tally;
        parse(album.document, tally);
        bench::require(tally == album.tally, "the parser sees the whole document");
    }
}

void from_buffer(const std::string& document, Tally& tally) {
    bench::require(vorn_xml_parse_buffer(document.data(), document.size(), count_event, &tally) == vorn::ok,
                   "the buffer parses");
}

void from_stream(const std::string& document, Tally& tally) {
    vorn::Ref<vorn_stream_record> stream;
    // The release callback does nothing, because the bytes belong to the caller's string, which
    // outlives the stream.
    vorn_stream_create_memory(
        stream.out(), document.data(), document.size(), [](void*) {}, nullptr);
    bench::require(vorn_xml_parse_stream(stream.get(), count_event, &tally) == vorn::ok, "the stream parses");
}

void with_expat(const std::string& document, Tally& tally) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &tally);
    XML_SetElementHandler(
        parser,
        [](void* context, const char*, const char** attributes) {
            ++static_cast<Tally*>(context)->elements;
            // expat passes names and values in turn, ended by a null pointer, so a step of two
            // counts each attribute once.
            for (; *attributes; attributes += 2) ++static_cast<Tally*>(context)->attributes;
        },
        [](void*, const char*) {});
    // expat may deliver one text in several pieces, so the lengths are added up.
    XML_SetCharacterDataHandler(
        parser, [](void* context, const char*, int length) { static_cast<Tally*>(context)->text_bytes += length; });
    bench::require(XML_Parse(parser, document.data(), static_cast<int>(document.size()), true) == XML_STATUS_OK,
                   "expat parses");
    XML_ParserFree(parser);
}

bool compare_with_expat(const char* title, void (*parse)(const std::string&, Tally&)) {
    return bench::compare({
        .title = title,
        .library = [parse](benchmark::State& state) { measure(state, parse); },
        .reference_title = "expat",
        .reference = [](benchmark::State& state) { measure(state, with_expat); },
        .at_most = 0.5,
    });
}

const bool buffer = compare_with_expat("XML events, 250 KB in a buffer", from_buffer);
const bool stream = compare_with_expat("XML events, 250 KB in a stream", from_stream);

}  // namespace
