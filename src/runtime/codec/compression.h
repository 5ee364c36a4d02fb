// Compression by a named method. There is one, "vx-zip", whose format is in vx_zip.h; the name's case does not count.
// The caller frees every block that is handed out. A failure leaves the outs as they were.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

struct vorn_stream_record;

vorn_result vorn_compression_initialize();
vorn_result vorn_compression_shutdown();

namespace vorn {

inline constexpr char vx_zip_method[] = "vx-zip";

namespace steps {
inline constexpr Step compression{vorn_compression_initialize, vorn_compression_shutdown};
}

}  // namespace vorn

// ---- Buffers. The package must be running. ----

// The size must be above 0 and below 2 GiB.
vorn_result vorn_compression_compress(const char* method, const void* data, uint64_t size, void** compressed,
                                      uint64_t* compressed_size);

// A NUL, not counted, follows the plain bytes. Damaged or cut data is an error in data, and more data than was
// announced a buffer that is too small.
vorn_result vorn_compression_decompress(const char* method, const void* data, uint64_t size, void** plain,
                                        uint64_t* plain_size);

// ---- Streams ----

// Compresses the rest of a memory stream, or of one with a reset callback. A read that fails is the answer.
vorn_result vorn_compression_compress_stream(const char* method, vorn_stream_record* stream, void** compressed,
                                             uint64_t* compressed_size);

// Reads the header at once, and gives a stream of the plain bytes that holds a reference to `source` and reads ahead in
// it. Its reads answer an error in data for damage, and a buffer that is too small when the source ends or fails before
// the compressed data does.
vorn_result vorn_compression_decompress_stream(const char* method, vorn_stream_record* source,
                                               vorn_stream_record** stream);
