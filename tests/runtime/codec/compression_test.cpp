/*
 * Holds the library's compression against zlib itself. Compressed data is eight hexadecimal digits
 * that count the plain bytes, followed by a zlib stream. One group of helpers builds such data
 * with zlib alone, the other wraps the library's buffer and stream calls so that result and bytes
 * come back as one Output and are compared together. The cases show where the two readers part:
 * the buffer reader measures the data against the announced size, while the stream reader does not
 * judge the digits.
 */
#include "runtime/codec/compression.h"

#include <zlib.h>

#include <cstdio>

#include "samples.h"
#include "support/reports.h"
#include "support/source.h"

namespace {

using samples::fails;
using samples::gives;
using support::Output;
using support::output_of;
using support::source_of;

struct Compression : support::Fixture {
    Compression() : Fixture({vorn::steps::compression, vorn::steps::stream}) {}
};

// Pads with zeros to eight lower-case digits, so 26 becomes "0000001a"; the ninth char is for the
// terminator. Sizes must fit 32 bits, as the cast drops what lies above.
std::string header(size_t size) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(size));
    return digits;
}

// compressBound gives the worst case, so the buffer is large enough. compress2 takes size as the
// capacity and sets it to the bytes used, hence the cut at the end. Level 1 is the default because
// the library's own output is compared with it.
std::string by_zlib(const std::string& plain, int level = 1) {
    uLongf size = compressBound(plain.size());
    std::string deflated(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                        plain.size(), level),
              Z_OK);
    return deflated.substr(0, size);
}

std::string zipped(const std::string& plain, int level = 1) { return header(plain.size()) + by_zlib(plain, level); }

Output compress(std::string_view plain, const char* method = "vx-zip") {
    return output_of([&](void** data, uint64_t* size) {
        return vorn_compression_compress(method, plain.data(), plain.size(), data, size);
    });
}

Output decompress(std::string_view data, const char* method = "vx-zip") {
    return output_of([&](void** plain, uint64_t* size) {
        const vorn_result result = vorn_compression_decompress(method, data.data(), data.size(), plain, size);
        // Plain data has a zero byte behind it that size does not count. The result is tested
        // first so that a failed call's pointer is not followed.
        EXPECT_TRUE(result != 0 || static_cast<char*>(*plain)[*size] == '\0');
        return result;
    });
}

Output compress_stream(const vorn::Ref<vorn_stream_record>& source, const char* method = "vx-zip") {
    return output_of([&](void** data, uint64_t* size) {
        return vorn_compression_compress_stream(method, source.get(), data, size);
    });
}

// The source is released before the reading starts.
Output decompress_stream(vorn::Ref<vorn_stream_record> source, const char* method = "vx-zip") {
    vorn::Ref<vorn_stream_record> stream;
    // Failing here, before there is a stream, and failing later while reading both end in an
    // Output, so callers need not tell them apart.
    if (const vorn_result result = vorn_compression_decompress_stream(method, source.get(), stream.out())) {
        return fails(result);
    }
    // Drops this function's own reference; when the caller passed a temporary, only a reference
    // held by the stream can keep the source alive.
    source.reset();
    return output_of([&](void** plain, uint64_t* size) { return vorn_stream_read_all(stream.get(), plain, size); });
}

TEST_F(Compression, WritesAndReadsWhatZlibDoes) {
    for (const std::string& plain : {std::string("abc"), samples::noise(5000, 8), samples::noise(300'000)}) {
        SCOPED_TRACE(plain.size());
        EXPECT_EQ(compress(plain), gives(zipped(plain)));
        EXPECT_EQ(compress_stream(source_of(plain, 700)), gives(zipped(plain)));
        // Output must equal level 1 byte for byte, but reading must not depend on the level: 0
        // only stores, 9 packs tightest.
        for (const int level : {0, 1, 9}) {
            EXPECT_EQ(decompress(zipped(plain, level)), gives(plain));
            EXPECT_EQ(decompress_stream(source_of(zipped(plain, level), 700)), gives(plain));
        }
    }
}

TEST_F(Compression, KnowsOneMethodInAnyCase) {
    const std::string data = zipped("abc");
    const std::pair<const char*, vorn_result> cases[] = {{"VX-Zip", 0}, {"gzip", 0x90070240}, {"", 0x90070001}};
    for (const auto& [method, code] : cases) {
        EXPECT_RESULT(compress("abc", method).result, code);
        EXPECT_RESULT(decompress(data, method).result, code);
        EXPECT_RESULT(compress_stream(source_of("abc"), method).result, code);
        EXPECT_RESULT(decompress_stream(source_of(data), method).result, code);
    }
    // The empty name gets 0x90070001 from all four calls, but null has no common code: these two
    // calls answer it differently.
    EXPECT_EQ(compress("abc", nullptr), fails(0x90070001));
    EXPECT_EQ(decompress_stream(source_of(data), nullptr), fails(0x90070240));
}

TEST_F(Compression, NeedsDataThatTheHeaderCanCount) {
    EXPECT_EQ(compress(""), fails(0x90070001));
    EXPECT_EQ(compress_stream({}), fails(0x90070001));
    EXPECT_EQ(decompress_stream({}), fails(0x90070001));
    // The size has to be refused before the bytes are touched, because the literal is far shorter
    // than 0x80000000 bytes and reading on would leave it.
    EXPECT_EQ(output_of([](void** data, uint64_t* size) {
                  return vorn_compression_compress("vx-zip", "never read", 0x80000000, data, size);
              }),
              fails(0x90070001));
}

TEST_F(Compression, OnlyBuffersNeedThePackage) {
    ASSERT_OK(vorn_compression_shutdown());
    EXPECT_EQ(compress("abc"), fails(0x90070007));
    EXPECT_EQ(decompress(zipped("abc")), fails(0x90070007));
    // Both stream calls still work after the shutdown that makes the buffer calls fail with
    // 0x90070007.
    EXPECT_EQ(decompress_stream(source_of(compress_stream(source_of("abc")).bytes)), gives("abc"));
}

TEST_F(Compression, BuffersCheckTheHeaderAndBothReadersTheData) {
    const std::string plain = "Twenty-six bytes of a text";
    const std::string body = by_zlib(plain);
    std::string bad_checksum = body;
    // The last byte belongs to the checksum at the end of the zlib stream, so the packed text
    // itself stays intact and only the final comparison can fail.
    bad_checksum.back() ^= 1;

    // The text has 26 bytes, which is 0x1a. Announcing 0x100 is accepted, announcing 0x19 is not.
    // In the dictionary case 7820 is a valid zlib header whose flag asks for a dictionary, so the
    // refusal comes from that flag and not from a damaged header.
    const struct {
        const char* what;
        std::string data;
        Output from_buffer, from_stream;
    } cases[] = {
        {"upper case", "0000001A" + body, gives(plain), gives(plain)},
        {"more announced", "00000100" + body, gives(plain), gives(plain)},
        {"bytes behind the end", "0000001a" + body + "rest", gives(plain), gives(plain)},
        {"less announced", "00000019" + body, fails(0x90070008), gives(plain)},
        {"nothing announced", "00000000" + body, fails(0x900700C3), gives(plain)},
        {"blanks for digits", "      1a" + body, fails(0x900700C3), gives(plain)},
        {"a letter behind digits", "000001ax" + body, fails(0x900700C3), gives(plain)},
        {"short header", "0000001", fails(0x90070001), fails(0x900700C3)},
        {"no data", "", fails(0x90070001), fails(0x900700C3)},
        {"not zlib", "0000001a" + plain, fails(0x900700C3), fails(0x900700C3)},
        {"bad checksum", "0000001a" + bad_checksum, fails(0x900700C3), fails(0x900700C3)},
        {"preset dictionary", "0000001a" + samples::from_hex("78200000000100"), fails(0x900700C3), fails(0x900700C3)},
    };
    for (const auto& [what, data, from_buffer, from_stream] : cases) {
        EXPECT_EQ(decompress(data), from_buffer) << what;
        EXPECT_EQ(decompress_stream(source_of(data)), from_stream) << what;
    }
}

TEST_F(Compression, CutDataIsNeverACleanEnd) {
    const std::string data = zipped(samples::noise(100, 4));
    // Starts at 8, where the digits are whole but no zlib byte follows, and stops one byte short
    // of the full data.
    for (size_t size = 8; size < data.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(decompress(data.substr(0, size)), fails(0x900700C3));
        EXPECT_EQ(decompress_stream(source_of(data.substr(0, size))), fails(0x90070008));
        // Reading reports the cut as 0x90070008 even if the source ends with a code of its own;
        // compress_stream, by contrast, hands that code on.
        EXPECT_EQ(decompress_stream(source_of(data.substr(0, size), 1, 0x9004008D)), fails(0x90070008));
    }
}

// The last bytes come with success; the next read of the stream meets the end of the compressed data.
TEST_F(Compression, StreamEndsWithTheStatusOfItsPackage) {
    vorn::Ref<vorn_stream_record> stream;
    ASSERT_OK(vorn_compression_decompress_stream("vx-zip", source_of(zipped("abc")).get(), stream.out()));
    // Exactly as long as the text, so the first read can be filled without asking for more.
    char plain[3] = {};
    uint64_t read = 0;
    ASSERT_OK(vorn_stream_read(stream.get(), plain, sizeof plain, &read));
    EXPECT_EQ(std::string(plain, read), "abc");
    EXPECT_RESULT(vorn_stream_read(stream.get(), plain, sizeof plain, &read), 0x10070049);
}

TEST_F(Compression, StreamReadsOnThroughInputThatYieldsNothing) {
    std::string data = zipped("abc");
    const std::string empty_block = samples::from_hex("000000ffff");
    // Position 10 lies behind the eight digits and the two bytes of the zlib header. Each
    // insertion is a stored block of length zero that is not the last one, so 5000 bytes of input
    // yield nothing, and the checksum still holds because the plain text is unchanged.
    for (int count = 0; count < 1000; ++count) data.insert(10, empty_block);
    EXPECT_EQ(decompress_stream(source_of(data)), gives("abc"));
}

TEST_F(Compression, ReadsBackTheMostUniformData) {
    for (const size_t size : {100'000, 8'000'000}) {
        const std::string plain(size, 'x');
        const std::string data = compress(plain).bytes;
        // Makes sure that the data really is above 200 times, the range in which the header has to
        // be exact.
        ASSERT_GT(size / data.size(), 200U);
        EXPECT_EQ(decompress(data), gives(plain));
    }
}

TEST_F(Compression, HighRatiosNeedAnExactHeaderAndHaveALimit) {
    // Level 9 packs these into less than 400 bytes. Bytes behind the end bring the buffer to the size that is wanted.
    const std::string plain(257'000, 'x');
    const std::string body = by_zlib(plain, 9);
    const struct {
        size_t announced, buffer_size;
        Output expected;
    } cases[] = {
        {257'000, 1001, gives(plain)},                // 256 times
        {257'000, 1000, fails(0x900700C3)},           // 257 times
        {257'001, 1279, gives(plain)},                // 200 times
        {257'001, 1278, fails(0x900700C3)},           // 201 times
        {256'999, 1278, fails(0x900700C3)},           // 201 times, and too few
        {0x80000000, 11'000'000, fails(0x900700C3)},  // 195 times, but 2 GiB
    };
    // The ratio is the announced size divided by the whole buffer in whole numbers: 257'000 / 1001
    // gives 256 and passes, 257'000 / 1000 gives 257 and fails. With a header that is one too
    // high, 200 passes and 201 fails.
    for (const auto& [announced, buffer_size, expected] : cases) {
        std::string data = header(announced) + body;
        data.resize(buffer_size);
        EXPECT_EQ(decompress(data), expected) << announced << " in " << buffer_size;
    }
}

TEST_F(Compression, SourceThatFailsIsNotTakenToHaveEnded) {
    const std::string plain = samples::noise(5000);
    EXPECT_EQ(compress_stream(source_of(plain, 700, 0x9004008D)), fails(0x9004008D));
    EXPECT_EQ(compress_stream(source_of(plain, 700, 0x10040084)), fails(0x10040084));
    // Of the three codes only this one counts as the end of the source; the other two come back
    // unchanged and no data is given.
    EXPECT_EQ(compress_stream(source_of(plain, 700, 0x10030049)), gives(zipped(plain)));
}

TEST_F(Compression, HeaderCountsOnlyWhatWasLeftOfTheSource) {
    const auto source = source_of("skip abc");
    char skipped[5];
    ASSERT_OK(vorn_stream_read(source.get(), skipped, sizeof skipped, nullptr));
    // Five bytes are gone, so the header must say 00000003 and not 00000008, the length of the
    // whole source.
    EXPECT_EQ(compress_stream(source), gives(zipped("abc")));
}

TEST_F(Compression, SourceMustKeepCounts) {
    vorn::Ref<vorn_stream_record> without_reset;
    // A decompressing stream serves here as the source of a compression, which refuses it with
    // 0x9022000B.
    ASSERT_OK(vorn_compression_decompress_stream("vx-zip", source_of(zipped("abc")).get(), without_reset.out()));
    EXPECT_EQ(compress_stream(without_reset), fails(0x9022000B));
}

TEST_F(Compression, SurvivesEveryRefusedAllocation) {
    const std::string plain = samples::noise(5000, 16);
    const std::string data = zipped(plain);
    // Making the source may itself be refused memory. An empty source would get 0x90070001 from
    // the call, which is not a lack of memory, so that case is answered here. The method is passed
    // by hand because default arguments are lost when a function is passed as a value.
    const auto from = [](const std::string& bytes, auto operation) {
        auto source = source_of(bytes);
        return source ? operation(std::move(source), "vx-zip") : fails(0x90220002);
    };
    samples::expect_whole_or_out_of_memory(data, [&] { return compress(plain); });
    samples::expect_whole_or_out_of_memory(plain, [&] { return decompress(data); });
    samples::expect_whole_or_out_of_memory(data, [&] { return from(plain, compress_stream); });
    samples::expect_whole_or_out_of_memory(plain, [&] { return from(data, decompress_stream); });
}

TEST_F(Compression, BuffersWriteMetricsAndReportFailures) {
    using testing::AllOf, testing::EndsWith, testing::StartsWith;
    support::Reports reports;
    compress("abc", "VX-ZIP");
    // Eight digits with nothing behind them fail, and the failure is reported before the metrics
    // line. That line counts the input, 8 bytes, and shows the method as the caller spelt it.
    decompress("00000000");
    EXPECT_THAT(reports.take(),
                testing::ElementsAre(
                    AllOf(StartsWith("vorn_compression.cpp: CNT| "), EndsWith("|compress|3|0x00000000|VX-ZIP")),
                    "vorn_compression_zipglue.cpp: 0x900700C3", EndsWith("|decompress|8|0x900700C3|vx-zip")));
}

}  // namespace
