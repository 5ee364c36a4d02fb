// The input as a blob: as it is, and with its check words put right, as a forger would. Then as data to encode.
#include "runtime/codec/blob.h"

#include <string>

#include "runtime/codec/blob_cipher.h"
#include "runtime/codec/compression.h"
#include "runtime/codec/md5.h"
#include "settings.h"
#include "support/output.h"
#include "support/target.h"

namespace {

using support::Output;

// Decodes the raw input first, then builds blobs of its own around the input's bytes so that the
// decoder is exercised behind its check words too. The last step encodes the whole input and
// demands it back. Every step uses this one key, and the results travel as `Output` values, which
// are compared whole.
constexpr std::string_view key = "0123456789abcdef";

// The layout that `forged` writes: "XV1" in bytes 0 to 2, the flags in byte 3, then two check
// words of 4 bytes each, so 3 + 1 + 4 + 4 = 12.
constexpr size_t flags_offset = 3;
constexpr size_t header_size = 12;

Output decode(std::string_view blob) {
    return support::output_of([&](void** data, uint64_t* size) {
        const vorn_result result = vorn_dataencode_decode(blob.data(), blob.size(), data, size, key.data(), key.size());
        // A success must leave a NUL just behind the `*size` bytes, one that the size does not
        // count.
        FUZZ_CHECK(result == vorn::ok ? static_cast<char*>(*data)[*size] == '\0' : vorn_failed(result));
        return result;
    });
}

std::string check_of(std::string_view bytes) {
    const auto digest =
        vorn::md5_of({vorn::bytes_of(bytes.data(), bytes.size()), vorn::settings::blob_integrity_key}).digest;
    return {digest.begin(), digest.begin() + 4};
}

// The first check word covers the payload as stored, the second the bytes that decoding should end
// with.
std::string forged(char flags, std::string_view payload, std::string_view plain) {
    return "XV1" + std::string(1, flags) + check_of(payload) + check_of(plain) + std::string(payload);
}

// With `content` behind the cipher and both checks, the blob must give whatever the content alone gives.
void check_content(char flags, std::string_view content) {
    Output expected{.bytes = std::string(content)};
    if (flags & vorn::blob_flag::compressed) {
        expected = support::output_of([&](void** data, uint64_t* size) {
            return vorn_compression_decompress(vorn::vx_zip_method, content.data(), content.size(), data, size);
        });
    }

    std::string payload(content);
    // The content counts as already compressed, so the cipher goes on last and the decoder has to
    // take it off before it decompresses.
    if (flags & vorn::blob_flag::enciphered) {
        uint64_t size = 0;
        vorn_crypt4_encrypted_size(content.size(), &size);
        payload.resize(size);
        vorn_crypt4_encrypt(key.data(), key.size(), content.data(), content.size(), payload.data(), &size);
    }
    FUZZ_CHECK(decode(forged(flags, payload, expected.bytes)) == expected);
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::data_encode) {
    decode(input);
    if (input.size() <= header_size) return;

    const char flags = input[flags_offset];
    const std::string_view payload = input.substr(header_size);
    // The second check word here is that of an empty text, so only the payload's check is sure to
    // match.
    decode(forged(flags, payload, ""));
    check_content(flags, payload);

    const Output blob = support::output_of([&](void** data, uint64_t* size) {
        return vorn_dataencode_encode(input.data(), input.size(), data, size, flags, key.data(), key.size());
    });
    FUZZ_CHECK(decode(blob.bytes) == Output{.bytes = std::string(input)});
}
