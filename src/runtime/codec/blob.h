// Encoded blobs: the self-checking form of what the library stores and serializes.
//
//   "XV1" | flags | check of the payload | check of the plain data | payload
//
// A check is the first 4 bytes of MD5(bytes, integrity key), the key being a build setting. It shows damage, and is no
// defence against a forger. The payload is the data, compressed and then enciphered as the flags say.
//
// The caller frees every block that is handed out. A failure leaves the outs as they were.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"

struct vorn_stream_record;

vorn_result vorn_dataencode_initialize();
vorn_result vorn_dataencode_shutdown();

namespace vorn::steps {
inline constexpr Step data_encode{vorn_dataencode_initialize, vorn_dataencode_shutdown};
}

// Other bits are stored and ignored.
namespace vorn::blob_flag {
inline constexpr uint8_t enciphered = 1;
inline constexpr uint8_t compressed = 2;
}  // namespace vorn::blob_flag

// No data is an invalid argument. The key is needed only to encipher.
vorn_result vorn_dataencode_encode(const void* data, uint64_t size, void** blob, uint64_t* blob_size, uint8_t flags,
                                   const void* key, uint64_t key_length);

// The same for the rest of a stream, which is never held as a whole when it is compressed. A read that fails is the
// answer.
vorn_result vorn_dataencode_encode_stream(vorn_stream_record* stream, void** blob, uint64_t* blob_size, uint8_t flags,
                                          const void* key, uint64_t key_length);

// A NUL, not counted, follows the data. A damaged or foreign blob is an invalid format; a wrong key gives that too, or
// a failure of the decompression.
vorn_result vorn_dataencode_decode(const void* blob, uint64_t size, void** data, uint64_t* data_size, const void* key,
                                   uint64_t key_length);

// Looks no further than at the magic, and whether anything follows it.
vorn_result vorn_dataencode_is_encoded(const void* buffer, uint64_t size, bool* is_encoded);

vorn_result vorn_dataencode_free(void* block);
