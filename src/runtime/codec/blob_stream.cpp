#include "runtime/codec/blob.h"
#include "runtime/codec/blob_seal.h"
#include "runtime/codec/compression.h"
#include "runtime/core/guards.h"
#include "runtime/io/stream.h"

VORN_SOURCE(data_encode, "vorn_dataencode_stream");

vorn_result vorn_dataencode_encode_stream(vorn_stream_record* stream, void** blob, uint64_t* blob_size, uint8_t flags,
                                          const void* key, uint64_t key_length) {
    if (vorn::blob_lacks_key(flags, key, key_length) || !stream || !blob || !blob_size) {
        return VORN_FAIL(invalid_argument);
    }

    vorn_md5_context digest;
    vorn::Ref<vorn_stream_record> digested;
    VORN_TRY(vorn_md5_stream_create(stream, digested.out(), &digest));

    vorn::Block<void> content;
    uint64_t size = 0;
    if (flags & vorn::blob_flag::compressed) {
        VORN_TRY(vorn_compression_compress_stream(vorn::vx_zip_method, digested.get(), content.out(), &size));
    } else {
        VORN_TRY(vorn_stream_read_all(digested.get(), content.out(), &size));
    }
    if (digest.bytes_fed == 0) return VORN_FAIL(invalid_argument);

    return vorn::seal_blob(vorn::bytes_of(content.get(), size), digest, blob, blob_size, flags, key, key_length);
}
