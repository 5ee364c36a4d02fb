#include <zlib.h>

#include <memory>
#include <random>
#include <string>

#include "comparison.h"
#include "runtime/codec/compression.h"
#include "runtime/core/guards.h"

namespace {

constexpr size_t document_size = 250'000;
constexpr size_t header_size = 8;

// Like a response of the service: markup that repeats around values that do not.
std::string make_document() {
    std::mt19937 random;
    std::string document;
    while (document.size() < document_size) {
        document += "<TRACK><TUI>" + std::to_string(random()) + "</TUI><TITLE>";
        for (auto letters = 5 + random() % 20; letters > 0; --letters) document += "etaoin shrdlu"[random() % 13];
        document += "</TITLE><GENRE ID=\"" + std::to_string(random() % 2000) + "\"/></TRACK>";
    }
    return document;
}

const std::string document = make_document();

// Like the library, the reference allocates its output in every call.
struct ZlibOutput {
    explicit ZlibOutput(uLongf room) : bytes(std::make_unique_for_overwrite<Bytef[]>(room)), size(room) {}

    std::unique_ptr<Bytef[]> bytes;
    uLongf size;
};

ZlibOutput deflate_document() {
    ZlibOutput output(compressBound(document.size()));
    const auto* plain = reinterpret_cast<const Bytef*>(document.data());
    bench::require(compress2(output.bytes.get(), &output.size, plain, document.size(), 1) == Z_OK, "zlib compresses");
    return output;
}

vorn::Block<void> compress_document(uint64_t& size) {
    vorn::Block<void> compressed;
    const vorn_result result =
        vorn_compression_compress(vorn::vx_zip_method, document.data(), document.size(), compressed.out(), &size);
    bench::require(result == vorn::ok && size > header_size, "the library compresses");
    return compressed;
}

void library_compress(benchmark::State& state) {
    const bench::Running running{vorn::steps::compression};
    uint64_t size = 0;
    for (auto _ : state) benchmark::DoNotOptimize(compress_document(size).get());
}

void zlib_compress(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(deflate_document().size);
}

const bool compressing = bench::compare({
    .title = "vx-zip: compress 250 KB",
    .library = library_compress,
    .reference_title = "zlib at level 1",
    .reference = zlib_compress,
    .at_most = 1.2,
});

void library_decompress(benchmark::State& state) {
    const bench::Running running{vorn::steps::compression};
    uint64_t size = 0;
    const auto compressed = compress_document(size);
    for (auto _ : state) {
        vorn::Block<void> plain;
        uint64_t plain_size = 0;
        vorn_compression_decompress(vorn::vx_zip_method, compressed.get(), size, plain.out(), &plain_size);
        bench::require(plain_size == document.size(), "the library decompresses");
    }
}

void zlib_decompress(benchmark::State& state) {
    const ZlibOutput compressed = deflate_document();
    for (auto _ : state) {
        ZlibOutput plain(document.size());
        const int code = uncompress(plain.bytes.get(), &plain.size, compressed.bytes.get(), compressed.size);
        bench::require(code == Z_OK, "zlib decompresses");
    }
}

const bool decompressing = bench::compare({
    .title = "vx-zip: decompress 250 KB",
    .library = library_decompress,
    .reference_title = "zlib",
    .reference = zlib_decompress,
    .at_most = 1.2,
});

}  // namespace
