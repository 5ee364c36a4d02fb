// Writes down what the parser reports.
#pragma once

#include <string>
#include <string_view>

#include "runtime/xml/parser.h"

namespace support {

// The events of <r a="1">t<c/></r> read "<r|a=1|'t'|<c|c/>|r>|".
struct XmlRecorder {
    std::string events;
    size_t count = 0;
    // The event of this number, from 1, is answered with `answer`.
    size_t stop_at = 0;
    vorn_result answer = 0;

    static vorn_result record(vorn::xml::Event event, void* context, const char* first, uint64_t first_length,
                              const char* second, uint64_t second_length) {
        auto& recorder = *static_cast<XmlRecorder*>(context);
        const bool text = event == vorn::xml::Event::text && !second;
        if (text) recorder.events += '\'';
        recorder.events += std::string_view(first, first_length);
        if (event == vorn::xml::Event::attribute) recorder.events += '=';
        recorder.events += std::string_view(second, second_length);
        recorder.events += text ? "'|" : "|";
        return ++recorder.count == recorder.stop_at ? recorder.answer : 0;
    }

    vorn_result parse(std::string_view document) {
        return vorn_xml_parse_buffer(document.data(), document.size(), record, this);
    }

    vorn_result parse(vorn_stream_record* stream) { return vorn_xml_parse_stream(stream, record, this); }
};

}  // namespace support
