// A document gives the same events from a buffer as from a stream, wherever the stream's reads end.
#include <string>

#include "runtime/text/format.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/recorder.h"
#include "support/source.h"
#include "support/target.h"

namespace {

using support::XmlRecorder;

constexpr vorn_result syntax_error = 0x900C0120;
constexpr vorn_result stopped = 0x101601A0;

// Where in a buffer the last token that an event reports ends.
const char* end_of_event(std::string_view document, size_t number) {
    struct Search {
        size_t left;
        const char* end;
    } search{number};
    const auto note = [](vorn::xml::Event, void* context, const char* first, uint64_t first_length, const char* second,
                         uint64_t second_length) -> vorn_result {
        auto& [left, end] = *static_cast<Search*>(context);
        end = second ? second + second_length : first + first_length;
        return --left == 0 ? stopped : 0;
    };
    vorn_xml_parse_buffer(document.data(), document.size(), note, &search);
    return search.end;
}

void compare_buffer_and_stream(std::string_view document, size_t piece, size_t blanks, size_t stop_at) {
    XmlRecorder buffer{.stop_at = stop_at, .answer = stopped}, streamed = buffer;
    const vorn_result from_buffer = buffer.parse(document);
    const auto stream = support::source_of(std::string(blanks, ' ').append(document), piece);
    const vorn_result from_stream = streamed.parse(stream.get());
    const std::string rest = support::rest_of(stream.get());

    FUZZ_CHECK(streamed.events == buffer.events);
    FUZZ_CHECK(document.ends_with(rest));
    const bool was_cut = from_buffer == syntax_error && from_stream == 0 && rest.empty();
    FUZZ_CHECK(from_stream == from_buffer || was_cut);

    if (from_buffer != 0 && from_buffer != stopped) return;
    const std::string_view behind(end_of_event(document, buffer.count), document.data() + document.size());
    FUZZ_CHECK(behind == rest || (behind.starts_with('"') && behind.substr(1) == rest));
}

std::string unescaped(std::string_view text) {
    vorn::Block<char> decoded;
    uint64_t length = 0;
    FUZZ_CHECK(vorn_xml_unescape(text.data(), text.size(), decoded.out(), &length) == 0);
    FUZZ_CHECK(length <= text.size() && decoded.get()[length] == '\0');
    return {decoded.get(), length};
}

// What escaping keeps: valid UTF-8 but for the control bytes, U+FFFE and U+FFFF that XML cannot hold, and each of
// those and each ill-formed part of the text comes back as U+FFFD.
std::string writable(std::string_view text) {
    std::string kept;
    while (!text.empty()) {
        const vorn::utf8::Sequence sequence = vorn::utf8::first_sequence(text);
        const auto lead = static_cast<uint8_t>(text[0]);
        const bool control = lead < 0x20 && lead != '\n' && lead != '\t' && lead != '\r';
        const bool held = sequence.well_formed && !control && !vorn::utf8::is_noncharacter_of_xml(sequence.code_point);
        kept.append(held ? text.substr(0, sequence.length) : vorn::utf8::replacement_character);
        text.remove_prefix(sequence.length);
    }
    return kept;
}

void check_references(std::string_view text) {
    std::string in_place(text);
    in_place.resize(vorn::xml::unescape(in_place, in_place.data()));
    FUZZ_CHECK(in_place == unescaped(text));

    vorn::TextBuilder escaped;
    vorn::xml::append_escaped(escaped, text);
    FUZZ_CHECK(unescaped(escaped.view()) == writable(text));
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::xml, vorn::steps::stream) {
    if (input.empty()) return;

    // Blanks in front move the end of the parser's first read into the document.
    constexpr size_t first_read = 4096;
    const size_t choice = std::hash<std::string_view>()(input);
    const size_t blanks = first_read - choice % std::min(input.size(), first_read);
    compare_buffer_and_stream(input, 1 + choice % 13, 0, 0);
    compare_buffer_and_stream(input, 1 + choice % 2000, blanks, choice / 2000 % 16);
    check_references(input);
}
