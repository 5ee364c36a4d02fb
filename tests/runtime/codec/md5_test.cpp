/*
 * Checks MD5 digests computed piece by piece, through a stream, and in one go. The incremental
 * calls run in the order init, update, final on one shared context; a stream made over a source or
 * sink starts the context itself and feeds it with the bytes that pass. The published digests
 * anchor the incremental path, and the stream tests then compare with hex_of, which digests the
 * same bytes at once.
 */
#include "runtime/codec/md5.h"

#include "samples.h"
#include "support/source.h"

namespace {

struct Md5 : support::Fixture {
    Md5() : Fixture({vorn::steps::md5, vorn::steps::stream}) {}

    // Ends the digest, so the context has to be started again before it takes another message.
    std::string complete() {
        EXPECT_OK(vorn_md5_final(&context));
        return context.hex;
    }

    static std::string hex_of(std::string_view bytes) {
        return vorn::md5_of({vorn::bytes_of(bytes.data(), bytes.size())}).hex;
    }

    vorn_md5_context context;
    // Declared after context and therefore destroyed before it, since the stream is given the
    // context's address.
    vorn::Ref<vorn_stream_record> stream;
};

TEST_F(Md5, GivesTheKnownDigestsInPiecesOfAnySize) {
    const std::pair<std::string, std::string> cases[] = {
        // RFC 1321.
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Where the padding passes into another block; from Python's hashlib.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
    };
    // Blocks have 64 bytes, so the pieces are smaller than a block, exactly one, or one and a
    // part. The empty message gets no update at all. With 55 bytes the marker byte and the 8-byte
    // length just fill a block (55 + 1 + 8 = 64); with 56 a second one is needed.
    for (const auto& [message, hex] : cases) {
        for (const size_t piece : {1, 7, 64, 100}) {
            ASSERT_OK(vorn_md5_init(&context));
            for (size_t at = 0; at < message.size(); at += piece) {
                ASSERT_OK(vorn_md5_update(&context, &message[at], std::min(piece, message.size() - at)));
            }
            EXPECT_EQ(complete(), hex) << message << " in pieces of " << piece;
            EXPECT_EQ(std::string(context.digest.begin(), context.digest.end()), samples::from_hex(hex));
        }
    }
}

TEST_F(Md5, RefusesNullButNotAnEmptyUpdate) {
    EXPECT_RESULT(vorn_md5_init(nullptr), 0x90060001);
    EXPECT_RESULT(vorn_md5_update(nullptr, "a", 1), 0x90060001);
    EXPECT_RESULT(vorn_md5_final(nullptr), 0x90060001);
    EXPECT_RESULT(vorn_md5_stream_create(nullptr, stream.out(), &context), 0x90060001);
    EXPECT_RESULT(vorn_md5_stream_create(support::source_of("a").get(), stream.out(), nullptr), 0x90060001);

    ASSERT_OK(vorn_md5_init(&context));
    // The refused update must leave the context usable: the digest below is still that of no
    // bytes.
    EXPECT_RESULT(vorn_md5_update(&context, nullptr, 1), 0x90060001);
    EXPECT_OK(vorn_md5_update(&context, nullptr, 0));
    EXPECT_EQ(complete(), hex_of(""));
}

TEST_F(Md5, StreamKeepsItsSourceAndDigestsWhatIsRead) {
    const std::string data = samples::noise(5000);
    // The temporary reference to the source ends with this statement, so the stream must hold its
    // own. No init call is needed before, as creating the stream does that.
    ASSERT_OK(vorn_md5_stream_create(support::source_of(data, 333).get(), stream.out(), &context));
    EXPECT_EQ(support::rest_of(stream.get()), data);
    EXPECT_EQ(complete(), hex_of(data));
}

TEST_F(Md5, RewindingTheStreamRestartsTheDigestButNotTheSource) {
    const std::string data = samples::noise(5000);
    ASSERT_OK(vorn_md5_stream_create(support::source_of(data).get(), stream.out(), &context));
    char skipped[1024];
    ASSERT_OK(vorn_stream_read(stream.get(), skipped, sizeof skipped, nullptr));
    ASSERT_OK(vorn_stream_rewind(stream.get()));
    // The source goes on from byte 1024 after the rewind, so 3976 bytes remain, and the digest
    // covers just these.
    EXPECT_EQ(support::rest_of(stream.get()), data.substr(sizeof skipped));
    EXPECT_EQ(complete(), hex_of(data.substr(sizeof skipped)));
}

TEST_F(Md5, StreamDigestsOnlyWhatTheSinkTook) {
    static constexpr vorn_stream_callbacks takes_two_bytes{
        .write = [](void* taken, const void* data, uint64_t, uint64_t* written) -> vorn_result {
            // Takes two bytes whatever the size, so writes must bring at least that many. The
            // assignment sets the reported count and the length to append at once.
            static_cast<std::string*>(taken)->append(static_cast<const char*>(data), *written = 2);
            return 0;
        },
    };
    std::string taken;
    vorn::Ref<vorn_stream_record> sink;
    ASSERT_OK(vorn_stream_create(sink.out(), 0, &takes_two_bytes, &taken));
    ASSERT_OK(vorn_md5_stream_create(sink.get(), stream.out(), &context));

    // The sink reports success for a short write, so the digest has to go by the written count:
    // "ab" and "de", without "c" and "f".
    EXPECT_OK(vorn_stream_write(stream.get(), "abc", 3, nullptr));
    EXPECT_OK(vorn_stream_write(stream.get(), "def", 3, nullptr));
    EXPECT_EQ(taken, "abde");
    EXPECT_EQ(complete(), hex_of("abde"));
}

TEST_F(Md5, StreamWithoutMemoryKeepsNoReference) {
    const auto source = support::source_of("abc");
    support::refuse_each_allocation([&](const auto& refusal) {
        const vorn_result result = vorn_md5_stream_create(source.get(), stream.out(), &context);
        // A round in which an allocation was refused must end in the out-of-memory code, and one
        // without a refusal must succeed.
        EXPECT_RESULT(result, refusal.happened() ? 0x90060002 : 0);
        // Empties the reference so that the next round starts without a stream from this one.
        stream.reset();
    });
}

TEST_F(Md5, RecognisesTextsThatCanBeDigests) {
    // Blanks and control characters around the digits are passed over, and one to 32 digits of
    // either case are enough.
    for (const char* text : {"0", "  0A1b  ", "\x01\tf\r\n", "0123456789abcdef0123456789ABCDEF"}) {
        EXPECT_TRUE(vorn_md5_is_hex_digest(text)) << text;
    }
    // Refused are texts without a digit, a gap between digits, the byte A0 as a blank, and a 33rd
    // digit.
    for (const char* text : {"", "   ", "12 34", "12g", "12\xA0", "0123456789abcdef0123456789ABCDEF0"}) {
        EXPECT_FALSE(vorn_md5_is_hex_digest(text)) << text;
    }
    EXPECT_FALSE(vorn_md5_is_hex_digest(nullptr));
}

}  // namespace
