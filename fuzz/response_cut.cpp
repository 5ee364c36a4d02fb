// The input as the plain answer to a transaction: whatever it holds, a look for a RESPONSE ends with a result, and a
// stream that is found starts with that RESPONSE's start tag.
#include <algorithm>
#include <string>

#include "runtime/core/memory.h"
#include "runtime/io/stream.h"
#include "runtime/text/ascii.h"
#include "service/query/connection.h"
#include "service/query/query.h"
#include "support/source.h"
#include "support/target.h"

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
        // The start tag as the body writes it: the parser allows blanks behind its "<".
        const std::string found = support::rest_of(stream);
        FUZZ_CHECK(found.starts_with('<'));
        const auto name = std::find_if_not(found.begin() + 1, found.end(), vorn_string_is_space);
        FUZZ_CHECK(std::string_view(name, found.end()).starts_with("RESPONSE"));
        vorn_stream_release(stream);
    }
}
