/*
 * Runs parse_document over a block of bytes, a string or a stream. The first two meet in
 * parse_whole, which checks the package and the arguments and logs the time taken; the stream
 * entry does neither check of the package nor metrics, but has to settle what was read ahead.
 */
#include "runtime/xml/parser.h"

#include <string_view>

#include "runtime/core/metrics.h"
#include "runtime/text/string.h"
#include "runtime/xml/grammar.h"

VORN_SOURCE(xml, "vorn_xml_glue");

namespace {

vorn_result parse_whole(std::string_view document, vorn_xml_event callback, void* context, const char* label,
                        uint64_t logged_size) {
    if (!vorn_xml_running()) return VORN_FAIL(not_initialized);
    if (document.empty() || !callback) return VORN_FAIL(invalid_argument);

    const vorn::Stopwatch stopwatch;
    vorn::xml::Input input(document);
    const vorn_result result = vorn::xml::parse_document(input, callback, context);
    VORN_LOG_METRICS(stopwatch, label, logged_size, result, "");
    return VORN_REPORT(result);
}

}  // namespace

vorn_result vorn_xml_parse_buffer(const void* buffer, uint64_t size, vorn_xml_event callback, void* context) {
    // A NULL buffer counts as an empty document whatever its size, so parse_whole refuses it.
    const auto document = buffer ? std::string_view(static_cast<const char*>(buffer), size) : std::string_view();
    return parse_whole(document, callback, context, "xml parse buf", size);
}

vorn_result vorn_xml_parse_string(const char* text, vorn_xml_event callback, void* context) {
    const std::string_view document = vorn::view_of(text);
    // The logged size counts the NUL: "<a/>" is parsed as 4 bytes and logged as 5.
    return parse_whole(document, callback, context, "xml parse str", document.size() + 1);
}

vorn_result vorn_xml_parse_stream(vorn_stream_record* stream, vorn_xml_event callback, void* context) {
    if (!stream || !callback) return VORN_FAIL(invalid_argument);

    vorn::xml::Input input(*stream);
    // Held back rather than returned at once, because the unread bytes must leave the window after
    // a failed parse too.
    const vorn_result result = VORN_REPORT(vorn::xml::parse_document(input, callback, context));
    // This failure comes first: a caller that stopped the parse would go on to read a stream with a hole in it.
    VORN_TRY(input.push_back());
    return result;
}
