// The input as vx-zip data, which the readers of buffers and of streams must agree on, and as plain data, which must
// come back from the compression of a stream and of a buffer.
#include <string>

#include "runtime/codec/compression.h"
#include "support/output.h"
#include "support/source.h"
#include "support/target.h"

namespace {

using support::Output;

Output from_buffer(std::string_view data) {
    return support::output_of([&](void** plain, uint64_t* size) {
        return vorn_compression_decompress(vorn::vx_zip_method, data.data(), data.size(), plain, size);
    });
}

Output from_stream(std::string_view data, size_t piece) {
    vorn::Ref<vorn_stream_record> plain;
    Output output;
    output.result =
        vorn_compression_decompress_stream(vorn::vx_zip_method, support::source_of(data, piece).get(), plain.out());
    // Opening the plain stream may succeed although the data behind it is broken, so reading to
    // the end may still replace the result. When opening fails there is nothing to read, and the
    // bytes stay empty.
    if (output.result == vorn::ok) output.bytes = support::rest_of(plain.get(), &output.result);
    return output;
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::compression, vorn::steps::stream) {
    if (input.empty()) return;
    // From 1 to 7 bytes, taken from the size so that a finding repeats: 20 bytes of input give 7,
    // 21 give 1.
    const size_t piece = input.size() % 7 + 1;

    const Output buffered = from_buffer(input);
    const Output streamed = from_stream(input, SIZE_MAX);
    FUZZ_CHECK(streamed == from_stream(input, piece));
    // Only a success of the buffer's reader binds the stream's. After a failure the two are not
    // compared, as a stream can have given out bytes before it meets the fault.
    FUZZ_CHECK(buffered.result == vorn::ok ? buffered == streamed : vorn_failed(buffered.result));

    const Output compressed = support::output_of([&](void** data, uint64_t* size) {
        return vorn_compression_compress_stream(vorn::vx_zip_method, support::source_of(input, piece).get(), data,
                                                size);
    });
    // The compression's own result needs no check: the input is not empty here, so bytes that a
    // failure left would have to unpack to it.
    FUZZ_CHECK(from_buffer(compressed.bytes) == Output{.bytes = std::string(input)});
    const Output packed = support::output_of([&](void** data, uint64_t* size) {
        return vorn_compression_compress(vorn::vx_zip_method, input.data(), input.size(), data, size);
    });
    // The two compressed forms may differ; each only has to unpack to the input.
    FUZZ_CHECK(from_buffer(packed.bytes) == Output{.bytes = std::string(input)});
}
