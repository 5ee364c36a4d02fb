// What the encoders of buffers and of streams share.
#pragma once

#include <cstdint>

#include "runtime/codec/blob.h"
#include "runtime/codec/md5.h"

namespace vorn {

constexpr bool blob_lacks_key(uint8_t flags, const void* key, uint64_t key_length) {
    return (flags & blob_flag::enciphered) && (!key || key_length == 0);
}

// Makes the blob of `content`, which is already compressed if the flags say so. `plain_digest` has been fed the plain
// data and is not completed.
vorn_result seal_blob(Bytes content, vorn_md5_context plain_digest, void** blob, uint64_t* blob_size, uint8_t flags,
                      const void* key, uint64_t key_length);

}  // namespace vorn
