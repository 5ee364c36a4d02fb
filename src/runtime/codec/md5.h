// MD5 (RFC 1321). No operation needs the package to be running.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "runtime/core/bytes.h"
#include "runtime/core/package.h"

struct vorn_stream_record;

struct vorn_md5_context {
    uint64_t bytes_fed;
    std::array<uint32_t, 4> state;
    std::array<uint8_t, 64> block;

    // Filled by vorn_md5_final. The text is in lower case.
    std::array<uint8_t, 16> digest;
    char hex[33];
};

vorn_result vorn_md5_initialize();
vorn_result vorn_md5_shutdown();

namespace vorn::steps {
inline constexpr Step md5{vorn_md5_initialize, vorn_md5_shutdown};
}

// Only NULL makes these fail. After `final` a context needs `init` again.
vorn_result vorn_md5_init(vorn_md5_context* context);
vorn_result vorn_md5_update(vorn_md5_context* context, const void* data, uint64_t n);
vorn_result vorn_md5_final(vorn_md5_context* context);

// Initializes the context and gives a stream that holds a reference to `source`, reads and writes it, and feeds the
// context all that passes. Like every stream it reads ahead. Rewinding starts the digest over, but not the source. The
// caller keeps the context while the stream is in use, and completes it.
vorn_result vorn_md5_stream_create(vorn_stream_record* source, vorn_stream_record** stream, vorn_md5_context* context);

// Whether the text is 1 to 32 hexadecimal digits with nothing but blanks and control characters around them.
bool vorn_md5_is_hex_digest(const char* text);

namespace vorn {

// The completed context of these runs of bytes, one after the other.
vorn_md5_context md5_of(std::initializer_list<Bytes> runs);

}  // namespace vorn
