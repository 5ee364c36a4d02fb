#include "runtime/codec/vx_zip.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <span>

#include "runtime/codec/hex.h"
#include "runtime/core/guards.h"
#include "runtime/io/stream.h"

VORN_SOURCE(compression, "vorn_compression_zipglue");

namespace vorn::vx_zip {
namespace {

constexpr uint32_t header_size = 8;
constexpr uint64_t largest_plain_size = 0x7FFFFFFF;
constexpr uint64_t chunk_size = 1024;

// A few hostile bytes must not make us allocate gigabytes, so a header may announce only so many times the size of its
// buffer. Very uniform data passes the first limit at level 1, but stays below 230. Up to the second limit the header
// is therefore believed if it proves to be exact.
constexpr uint64_t usual_ratio = 200;
constexpr uint64_t largest_ratio = 256;

vorn_result result_of(int zlib_code) {
    switch (zlib_code) {
        case Z_VERSION_ERROR: return VORN_FAIL(unknown_version);
        case Z_BUF_ERROR: return VORN_FAIL(buffer_too_small);
        case Z_MEM_ERROR: return VORN_FAIL(out_of_memory);
        case Z_NEED_DICT:
        case Z_DATA_ERROR: return VORN_FAIL(data_error);
        case Z_STREAM_ERROR: return VORN_FAIL(invalid_argument);
        case Z_STREAM_END: return VORN_STATUS(end_of_file);
        default: return ok;
    }
}

// A zlib state on the library's heap. It cannot move, because zlib points back at it.
template <int (&end)(z_stream*)>
class Zlib : public z_stream {
public:
    Zlib() : z_stream{} {
        zalloc = [](void*, uInt count, uInt size) { return vorn_memory_alloc(uint64_t{count} * size); };
        zfree = [](void*, void* block) { vorn_memory_free(block); };
    }
    // zlib leaves a state alone that was never started.
    ~Zlib() { end(this); }

    Zlib(const Zlib&) = delete;
    Zlib& operator=(const Zlib&) = delete;

    // zlib counts in 32 bits, which is more than plain data can have.
    void read_from(Bytes input) {
        next_in = input.data();
        avail_in = static_cast<uInt>(std::min<uint64_t>(input.size(), UINT32_MAX));
    }

    void write_to(void* output, uint64_t room) {
        next_out = static_cast<uint8_t*>(output);
        avail_out = static_cast<uInt>(std::min<uint64_t>(room, UINT32_MAX));
    }
};

using Deflater = Zlib<deflateEnd>;
using Inflater = Zlib<inflateEnd>;

// Puts the header into the room that was left for it in front of a finished zlib stream.
void hand_out(Block<char> output, const Deflater& zlib, void** compressed, uint64_t* compressed_size) {
    write_hex({output.get(), header_size}, zlib.total_in, lower_hex_digits);
    *compressed = output.take();
    *compressed_size = uint64_t{header_size} + zlib.total_out;
}

// The end of the source is no failure here, but a count of 0.
vorn_result read_some(vorn_stream_record* source, std::span<uint8_t> buffer, uint64_t& count) {
    count = 0;
    const vorn_result result = vorn_stream_read(source, buffer.data(), buffer.size(), &count);
    return vorn_end_of_data(result) ? ok : result;
}

// The context of a decompressing stream.
struct Inflation {
    Inflater zlib;
    Ref<vorn_stream_record> source;
    uint8_t input[chunk_size];
};

// A count of 0 would pass for the end of the data, so this goes on until it has bytes, the real end or a failure.
vorn_result read_plain(void* context, void* buffer, uint64_t capacity, uint64_t* read) {
    auto& [zlib, source, input] = *static_cast<Inflation*>(context);
    zlib.write_to(buffer, capacity);
    for (;;) {
        const int code = inflate(&zlib, Z_NO_FLUSH);
        *read = static_cast<uint64_t>(zlib.next_out - static_cast<uint8_t*>(buffer));
        if (code == Z_STREAM_END && *read != 0) return ok;
        if (code != Z_OK && code != Z_BUF_ERROR) return result_of(code);
        if (*read != 0) return ok;

        uint64_t count = 0;
        VORN_REPORT(read_some(source.get(), input, count));
        if (count == 0) return VORN_FAIL(buffer_too_small);
        zlib.read_from({input, count});
    }
}

constexpr vorn_stream_callbacks inflation_callbacks{
    .read = read_plain,
    .close = [](void* inflation) { destroy(static_cast<Inflation*>(inflation)); },
};

}  // namespace

vorn_result compress(Bytes plain, void** compressed, uint64_t* compressed_size) {
    if (plain.size() > largest_plain_size) return VORN_FAIL(invalid_argument);

    const uint64_t room = compressBound(static_cast<uint32_t>(plain.size()));
    auto output = allocate<char>(header_size + room);
    if (!output) return VORN_FAIL(out_of_memory);

    Deflater zlib;
    VORN_TRY(result_of(deflateInit(&zlib, Z_BEST_SPEED)));
    zlib.read_from(plain);
    zlib.write_to(output.get() + header_size, room);
    if (deflate(&zlib, Z_FINISH) != Z_STREAM_END) return VORN_FAIL(buffer_too_small);

    hand_out(std::move(output), zlib, compressed, compressed_size);
    return ok;
}

vorn_result decompress(Bytes compressed, void** plain, uint64_t* plain_size) {
    if (compressed.size() < header_size) return VORN_FAIL(invalid_argument);
    const uint64_t announced = read_hex<header_size>(reinterpret_cast<const char*>(compressed.data())).value_or(0);
    const uint64_t ratio = announced / compressed.size();
    if (announced == 0 || announced > largest_plain_size || ratio > largest_ratio) return VORN_FAIL(data_error);

    auto output = allocate<char>(announced + 1);
    if (!output) return VORN_FAIL(out_of_memory);

    Inflater zlib;
    VORN_TRY(result_of(inflateInit(&zlib)));
    zlib.read_from(compressed.subspan(header_size));
    zlib.write_to(output.get(), announced);
    const int code = inflate(&zlib, Z_FINISH);

    if (code == Z_MEM_ERROR) return VORN_FAIL(out_of_memory);
    const bool cut = code == Z_BUF_ERROR && zlib.avail_in == 0;
    const bool exact = code == Z_STREAM_END && zlib.total_out == announced;
    if (cut || (ratio > usual_ratio && !exact)) return VORN_FAIL(data_error);
    if (code != Z_STREAM_END) return result_of(code);

    *zlib.next_out = 0;
    *plain = output.take();
    *plain_size = zlib.total_out;
    return ok;
}

vorn_result compress_stream(vorn_stream_record* source, void** compressed, uint64_t* compressed_size) {
    // Only a source that keeps counts is accepted. The header does not take its count, though, which includes whatever
    // was read before this call.
    VORN_TRY(vorn_stream_get_counts(source, nullptr, nullptr));

    Deflater zlib;
    VORN_TRY(result_of(deflateInit(&zlib, Z_BEST_SPEED)));

    Block<char> output;
    uint8_t input[chunk_size];
    int flush = Z_NO_FLUSH;
    for (int code = Z_OK; code != Z_STREAM_END;) {
        if (zlib.avail_in == 0 && flush != Z_FINISH) {
            uint64_t count = 0;
            VORN_TRY(read_some(source, input, count));
            if (zlib.total_in + count > largest_plain_size) return VORN_FAIL(invalid_argument);
            zlib.read_from({input, count});
            if (count == 0) flush = Z_FINISH;
        }
        if (zlib.avail_out == 0) {
            const uint64_t filled = uint64_t{header_size} + zlib.total_out;
            const uint64_t room = std::max(filled, chunk_size);
            if (!resize(output, filled + room)) return VORN_FAIL(out_of_memory);
            zlib.write_to(output.get() + filled, room);
        }
        code = deflate(&zlib, flush);
        if (code != Z_STREAM_END) VORN_TRY(result_of(code));
    }

    // A block that cannot be shrunk is handed out as it is.
    static_cast<void>(resize(output, uint64_t{header_size} + zlib.total_out));
    hand_out(std::move(output), zlib, compressed, compressed_size);
    return ok;
}

vorn_result decompress_stream(vorn_stream_record* source, vorn_stream_record** stream) {
    // Nothing is allocated by the announced size here, so it is not looked at.
    uint8_t header[header_size];
    uint64_t count = 0;
    VORN_TRY(read_some(source, header, count));
    if (count != header_size) return VORN_FAIL(data_error);

    auto inflation = create<Inflation>();
    if (!inflation) return VORN_FAIL(out_of_memory);
    VORN_TRY(result_of(inflateInit(&inflation->zlib)));
    VORN_TRY(vorn_stream_addref(source));
    inflation->source.reset(source);

    VORN_TRY(vorn_stream_create(stream, chunk_size, &inflation_callbacks, inflation.get()));
    static_cast<void>(inflation.take());
    return ok;
}

}  // namespace vorn::vx_zip
