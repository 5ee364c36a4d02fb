// A stream over given bytes whose reads have the sizes that a test or a fuzz target wants.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/core/guards.h"
#include "runtime/io/stream.h"

namespace support {

// Gives `bytes` in pieces of at most `piece`, then answers `at_end` with a count of 0. Empty when memory runs out.
inline vorn::Ref<vorn_stream_record> source_of(std::string_view bytes, size_t piece = SIZE_MAX,
                                               vorn_result at_end = 0) {
    struct Source {
        std::string bytes;
        size_t piece;
        vorn_result at_end;
        size_t position = 0;
    };
    static constexpr vorn_stream_callbacks callbacks{
        .read = [](void* context, void* buffer, uint64_t capacity, uint64_t* read) -> vorn_result {
            Source& source = *static_cast<Source*>(context);
            *read = source.bytes.copy(static_cast<char*>(buffer), std::min<size_t>(capacity, source.piece),
                                      source.position);
            source.position += *read;
            return *read != 0 ? 0 : source.at_end;
        },
        .reset = [](void* context) -> vorn_result {
            static_cast<Source*>(context)->position = 0;
            return 0;
        },
        .close = [](void* context) { delete static_cast<Source*>(context); },
    };

    auto* source = new Source{std::string(bytes), piece, at_end};
    vorn::Ref<vorn_stream_record> stream;
    if (vorn_stream_create(stream.out(), 0, &callbacks, source) != 0) delete source;
    return stream;
}

// What is left in a stream, up to its end or to an error, whose code goes to `result` (0 for the end).
inline std::string rest_of(vorn_stream_record* stream, vorn_result* result = nullptr) {
    std::string rest;
    for (;;) {
        char piece[256];
        uint64_t read = 0;
        const vorn_result answer = vorn_stream_read(stream, piece, sizeof piece, &read);
        rest.append(piece, read);
        if (answer == 0 && read != 0) continue;
        if (result) *result = vorn_end_of_data(answer) ? 0 : answer;
        return rest;
    }
}

}  // namespace support
