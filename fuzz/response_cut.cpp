// The input as the plain answer to a transaction: whatever it holds, a look for a RESPONSE ends with a result, and a
// stream that is found starts with that RESPONSE's start tag.
#include <string>

#include "runtime/core/memory.h"
#include "runtime/io/stream.h"
#include "service/query/connection.h"
#include "service/query/query.h"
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
        char start[9] = {};
        uint64_t read = 0;
        FUZZ_CHECK(vorn_stream_read(stream, start, 9, &read) == 0 && read == 9);
        FUZZ_CHECK(std::string(start, 9) == "<RESPONSE");
        vorn_stream_release(stream);
    }
}
