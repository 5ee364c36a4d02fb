/*
 * Checks vorn_stream_record streams, which read from a memory block or from callbacks and can also
 * write to a callback. in_memory() and source_of() make the two kinds of input, and several tests
 * run the same steps on both because they should behave alike. read() turns a result into text,
 * either the bytes or the error code, so that tables and comparisons can treat both the same way.
 * Pushed-back bytes, rewinding, reference counts and refused allocations are tested on top of
 * that.
 */
#include "runtime/io/stream.h"

#include <random>
#include <string>

#include "runtime/core/bytes.h"
#include "support/fixture.h"
#include "support/source.h"

namespace {

using support::rest_of;
using support::source_of;
using support::allocator::Refusal;
using Stream = vorn::Ref<vorn_stream_record>;

struct Streams : support::Fixture {
    Streams() : Fixture({vorn::steps::stream}) {}
};

Stream in_memory(std::string_view bytes) {
    Stream stream;
    EXPECT_OK(vorn_stream_create_memory(stream.out(), bytes.data(), bytes.size(), nullptr, nullptr));
    return stream;
}

// The bytes of one read, or its code in hex.
std::string read(const Stream& stream, size_t n) {
    // The filler makes bytes that were counted but never written show up as question marks.
    std::string bytes(n, '?');
    uint64_t count = 0;
    if (const vorn_result result = vorn_stream_read(stream.get(), bytes.data(), n, &count)) {
        return (testing::Message() << std::hex << result).GetString();
    }
    return bytes.substr(0, count);
}

TEST_F(Streams, EachKindOfSourceEndsInItsOwnWay) {
    // A memory stream knows its end, so after exactly four bytes the next read gives the end code.
    // A source finds its end only by asking, so one empty read comes first. An end code from the
    // source itself is passed on only if no bytes came with it. After a failure the bytes 45 are
    // withheld, and the same code comes again on the next read.
    const struct {
        Stream stream;
        std::vector<std::string> reads;
    } cases[] = {
        {in_memory("0123456789"), {"0123", "4567", "89", "10220049"}},
        {in_memory("0123"), {"0123", "10220049"}},
        {source_of("012345", 1), {"0123", "45", "10220049"}},
        {source_of("0123"), {"0123", "", "10220049"}},
        {source_of("01", 9, 0x10030049), {"01", "10220049"}},
        {source_of("", 9, 0x10030049), {"10030049", "10220049"}},
        {source_of("012345", 9, 0x90040088), {"0123", "90040088", "90040088"}},
    };
    for (const auto& one : cases) {
        for (const std::string& expected : one.reads) EXPECT_EQ(read(one.stream, 4), expected);
    }
}

TEST_F(Streams, PushedBackBytesComeFirstAndInOrder) {
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 random(1);
    const auto letters = [&](size_t n) {
        std::string text(n, ' ');
        for (char& letter : text) letter = static_cast<char>('a' + random() % 26);
        return text;
    };
    const std::string data = letters(20000);

    for (const Stream& stream : {in_memory(data), source_of(data, 700)}) {
        // unread is the model of what the stream still holds: a push goes in at its front and a
        // read takes from there. Pushes are rarer than reads, so it runs empty in the end. The
        // loop stops there because the two kinds of stream answer differently at the end.
        for (std::string unread = data; !unread.empty();) {
            // Mostly 1 to 40 bytes, but one time in four up to 2500, so that reads and pushes of
            // very different sizes meet.
            const size_t n = 1 + random() % (random() % 4 == 0 ? 2500 : 40);
            if (random() % 3 == 0) {
                const std::string pushed = letters(n);
                ASSERT_OK(vorn_stream_unread(stream.get(), pushed.data(), n));
                unread.insert(0, pushed);
            } else {
                ASSERT_EQ(read(stream, n), unread.substr(0, n));
                unread.erase(0, n);
            }
        }
        EXPECT_EQ(rest_of(stream.get()), "");
        // Having reached the end does not keep a stream from giving out bytes pushed back later.
        EXPECT_OK(vorn_stream_unread(stream.get(), "again", 5));
        EXPECT_EQ(rest_of(stream.get()), "again");
    }
}

TEST_F(Streams, RewindingDropsWhatWasPushedBackAndKeepsCounting) {
    for (const Stream& stream : {in_memory("abcdef"), source_of("abcdef")}) {
        EXPECT_OK(vorn_stream_unread(stream.get(), "xy", 2));
        EXPECT_EQ(read(stream, 1), "x");
        // Drops the y that is still waiting; otherwise the next read would begin with it.
        EXPECT_OK(vorn_stream_rewind(stream.get()));
        EXPECT_EQ(rest_of(stream.get()), "abcdef");
        EXPECT_OK(vorn_stream_rewind(stream.get()));
        EXPECT_EQ(read(stream, 2), "ab");

        uint64_t bytes_read = 0;
        EXPECT_OK(vorn_stream_get_counts(stream.get(), &bytes_read, nullptr));
        // Bytes handed out are counted across rewinds and include pushed-back ones: 1 + 6 + 2 = 9.
        EXPECT_EQ(bytes_read, 9U);
    }
}

TEST_F(Streams, ABorrowedBlockIsGivenBackByTheLastRelease) {
    // The array is constant, so the stream must not write the pushed-back byte into the block it
    // borrows.
    static constexpr char read_only[] = "abc";
    int releases = 0;
    Stream stream;
    ASSERT_OK(vorn_stream_create_memory(
        stream.out(), read_only, 3, [](void* count) { ++*static_cast<int*>(count); }, &releases));
    EXPECT_EQ(read(stream, 2), "ab");
    EXPECT_OK(vorn_stream_unread(stream.get(), "b", 1));

    // The second reference belongs to held. It keeps the stream and the block alive when the first
    // is dropped.
    EXPECT_OK(vorn_stream_addref(stream.get()));
    vorn_stream_record* held = stream.get();
    // The release function takes the address of a stream pointer, so the pointer is copied into a
    // block of its own.
    void* holder = vorn_memory_dup(&held, vorn::size_of<vorn_stream_record*>);
    stream.reset();
    EXPECT_EQ(rest_of(held), "bc");
    EXPECT_EQ(releases, 0);
    _sdkmgr_stream_holder_release(holder);
    EXPECT_EQ(releases, 1);
}

TEST_F(Streams, ASinkTakesWritesAndRefusesWhatItHasNoCallbackFor) {
    constexpr vorn_stream_callbacks callbacks{
        .write = [](void* context, const void* data, uint64_t n, uint64_t* written) -> vorn_result {
            // The callback sets written unconditionally. The stream must therefore pass a valid
            // address even when its caller gave null, as in the failing write of five bytes below.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), *written = n);
            return n < 5 ? 0 : 0x90030043;
        },
        .flush = [](void*) -> vorn_result { return 0x10030050; },
    };
    std::string taken;
    Stream sink;
    ASSERT_OK(vorn_stream_create(sink.out(), 10, &callbacks, &taken));

    uint64_t written = 0;
    EXPECT_OK(vorn_stream_write(sink.get(), "abc", 3, &written));
    EXPECT_EQ(taken, "abc");
    EXPECT_EQ(written, 3U);
    EXPECT_RESULT(vorn_stream_write(sink.get(), "abcde", 5, nullptr), 0x90030043);
    EXPECT_RESULT(vorn_stream_flush(sink.get()), 0x10030050);
    // The callbacks left out of the initializer are null, and here reading has none.
    EXPECT_EQ(read(sink, 1), "90220052");
    EXPECT_RESULT(vorn_stream_rewind(sink.get()), 0x9022000B);
    EXPECT_RESULT(vorn_stream_get_counts(sink.get(), nullptr, &written), 0x9022000B);
    EXPECT_RESULT(vorn_stream_write(in_memory("a").get(), "a", 1, nullptr), 0x90220005);
    EXPECT_RESULT(vorn_stream_flush(in_memory("a").get()), 0x9022000B);
}

TEST_F(Streams, BadCallsAndBadSourcesGetTheirCodes) {
    Stream stream;
    vorn_stream_callbacks callbacks{};
    // Real memory that no create call returned, so release can look at it and must refuse it.
    uint64_t foreign[32] = {};
    EXPECT_RESULT(vorn_stream_create(stream.out(), 0, &callbacks, nullptr), 0x90220001);
    EXPECT_RESULT(vorn_stream_create_memory(stream.out(), "", 0, nullptr, nullptr), 0x90220001);
    EXPECT_RESULT(vorn_stream_addref(nullptr), 0x90220001);
    EXPECT_RESULT(vorn_stream_release(reinterpret_cast<vorn_stream_record*>(foreign)), 0x90220321);

    // Claims one byte more than it was offered. The stream was created with 10 and asked for 2000
    // bytes, yet offers 1024; it must reject the count of 1025.
    callbacks.read = [](void*, void*, uint64_t capacity, uint64_t* got) -> vorn_result {
        EXPECT_EQ(capacity, 1024U);
        *got = capacity + 1;
        return 0;
    };
    EXPECT_RESULT(vorn_stream_create(stream.out(), UINT64_MAX, &callbacks, nullptr), 0x90220002);
    ASSERT_OK(vorn_stream_create(stream.out(), 10, &callbacks, nullptr));
    EXPECT_EQ(read(stream, 2000), "9022000c");

    stream.reset();
    stop_packages();
    EXPECT_RESULT(vorn_stream_create_memory(stream.out(), "a", 1, nullptr, nullptr), 0x90220007);
}

TEST_F(Streams, ReadingAllGivesEverythingOrNothing) {
    vorn::Block<void> all;
    // Starts at 9 to show that an empty source sets it to 0 and does not leave it alone.
    uint64_t size = 9;
    EXPECT_OK(vorn_stream_read_all(source_of("").get(), all.out(), &size));
    EXPECT_FALSE(all);
    EXPECT_EQ(size, 0U);
    EXPECT_RESULT(vorn_stream_read_all(source_of(std::string(3000, 'x'), 500, 0x90040088).get(), all.out(), &size),
                  0x90040088);

    const std::string data(5000, 'x');
    const Stream stream = source_of(data, 300);
    // One stream serves all the rounds, each with a different allocation refused, so a failed
    // round must leave it usable for the next.
    support::refuse_each_allocation([&](const Refusal&) {
        // The push needs memory as well and may be the call that fails.
        vorn_result result = vorn_stream_unread(stream.get(), "<", 1);
        if (result == 0) result = vorn_stream_read_all(stream.get(), all.out(), &size);
        // Either the block is there and the call succeeded, or there is none and the code says out
        // of memory.
        EXPECT_RESULT(result, all ? 0 : 0x90220002);
        if (all) {
            EXPECT_EQ(std::string(static_cast<char*>(all.get()), size), "<" + data);
        }
        // A block left from this round would make a later failure look like a success.
        all.reset();
        // Removes the pushed-back byte, if it is still there, and starts the data over.
        vorn_stream_rewind(stream.get());
    });
}

}  // namespace
