// The input as the plain answer to a transaction: whatever it holds, a look for a RESPONSE ends with a result, and a
// stream that is found starts with that RESPONSE's start tag.
#include <string>

#include "runtime/core/memory.h"
#include "runtime/io/stream.h"
#include "runtime/xml/parser.h"
#include "service/query/connection.h"
#include "service/query/query.h"
#include "support/source.h"
#include "support/target.h"

namespace {

// What the note answers to stop the parser at the first element.
constexpr vorn_result stopped = 0x101601A0;

// Whether the text's first element is a RESPONSE whose start tag begins at its first byte. The parser allows blanks
// and comments behind the "<" of a tag, so the text itself is parsed.
bool begins_with_response(const std::string& text) {
    struct First {
        const char* text;
        bool is_response = false;
    } first{text.data()};
    const auto note = [](vorn::xml::Event event, void* context, const char* tag, uint64_t, const char* name,
                         uint64_t name_length) -> vorn_result {
        if (event != vorn::xml::Event::start) return vorn::ok;
        auto& [begin, is_response] = *static_cast<First*>(context);
        is_response = tag == begin && std::string_view(name, name_length) == "RESPONSE";
        return stopped;
    };
    vorn_xml_parse_buffer(text.data(), text.size(), note, &first);
    return first.is_response;
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::yelt) {
    auto record = vorn::create<yelt_response_record>();
    FUZZ_CHECK(record);
    record->body.reset(static_cast<char*>(vorn_memory_alloc(input.size() + 1)));
    FUZZ_CHECK(record->body);
    vorn_memory_copy(record->body.get(), input.data(), input.size());
    record->body.get()[input.size()] = '\0';
    record->length = input.size();
    const vorn::Guarded<yelt_response_record, yelt_response_record_release> held(record.take());

    for (const char* ident : {"1", "2", "a&b"}) {
        vorn_stream_record* stream = nullptr;
        uint32_t code = 0;
        if (yelt_stream_find_response(held.get(), ident, &stream, &code) != 0) continue;
        FUZZ_CHECK(begins_with_response(support::rest_of(stream)));
        vorn_stream_release(stream);
    }
}
