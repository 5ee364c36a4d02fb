// The vx-zip format: the size of the plain data as 8 lower-case hexadecimal digits, then a zlib stream (RFC 1950) made
// at level 1. Callers go through compression.h, which describes these operations and checks their arguments.
#pragma once

#include <cstdint>

#include "runtime/core/bytes.h"
#include "runtime/core/result.h"

struct vorn_stream_record;

namespace vorn::vx_zip {

vorn_result compress(Bytes plain, void** compressed, uint64_t* compressed_size);
vorn_result decompress(Bytes compressed, void** plain, uint64_t* plain_size);

vorn_result compress_stream(vorn_stream_record* source, void** compressed, uint64_t* compressed_size);
vorn_result decompress_stream(vorn_stream_record* source, vorn_stream_record** stream);

}  // namespace vorn::vx_zip
