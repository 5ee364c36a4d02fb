#include "runtime/codec/compression.h"

#include "runtime/codec/vx_zip.h"
#include "runtime/core/memory.h"
#include "runtime/core/metrics.h"
#include "runtime/core/time.h"
#include "runtime/text/string.h"

VORN_SOURCE(compression, "vorn_compression");

namespace {

constexpr vorn::Step steps[] = {vorn::steps::memory, vorn::steps::string, vorn::steps::time};
constinit vorn::CountedStart package{steps, vorn_source.name};

vorn_result check_method(const char* method) {
    if (vorn_string_is_empty(method)) return VORN_FAIL(invalid_argument);
    return vorn_string_equal(method, vorn::vx_zip_method, true) ? vorn::ok : VORN_FAIL(unknown_compression);
}

using Conversion = vorn_result(vorn::Bytes input, void** output, uint64_t* output_size);

vorn_result convert_buffer(Conversion& convert, const char* label, const char* method, const void* data, uint64_t size,
                           void** output, uint64_t* output_size) {
    if (!package.running()) return VORN_FAIL(not_initialized);
    if (!data || size == 0 || !output || !output_size) return VORN_FAIL(invalid_argument);
    VORN_TRY(check_method(method));

    const vorn::Stopwatch stopwatch;
    const vorn_result result = convert(vorn::bytes_of(data, size), output, output_size);
    VORN_LOG_METRICS(stopwatch, label, size, result, method);
    return result;
}

}  // namespace

vorn_result vorn_compression_initialize() { return package.initialize(); }
vorn_result vorn_compression_shutdown() { return package.shutdown(); }

vorn_result vorn_compression_compress(const char* method, const void* data, uint64_t size, void** compressed,
                                      uint64_t* compressed_size) {
    return convert_buffer(vorn::vx_zip::compress, "compress", method, data, size, compressed, compressed_size);
}

vorn_result vorn_compression_decompress(const char* method, const void* data, uint64_t size, void** plain,
                                        uint64_t* plain_size) {
    return convert_buffer(vorn::vx_zip::decompress, "decompress", method, data, size, plain, plain_size);
}

vorn_result vorn_compression_compress_stream(const char* method, vorn_stream_record* stream, void** compressed,
                                             uint64_t* compressed_size) {
    if (!stream || !compressed || !compressed_size) return VORN_FAIL(invalid_argument);
    VORN_TRY(check_method(method));
    return vorn::vx_zip::compress_stream(stream, compressed, compressed_size);
}

vorn_result vorn_compression_decompress_stream(const char* method, vorn_stream_record* source,
                                               vorn_stream_record** stream) {
    if (!source || !stream) return VORN_FAIL(invalid_argument);
    // Unlike the other operations, this one takes a missing name for an unknown one.
    if (!method) return VORN_FAIL(unknown_compression);
    VORN_TRY(check_method(method));
    return vorn::vx_zip::decompress_stream(source, stream);
}
