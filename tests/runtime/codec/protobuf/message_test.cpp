/*
 * Tests packing and unpacking of Protocol Buffers messages that are described by descriptors, with
 * protoc's bytes as the reference. Records built in memory are packed and compared with known
 * bytes; the same bytes are unpacked, looked at field by field and packed again. The remaining
 * tests feed unusual, cut or damaged data, refuse memory, or break descriptors, and check the
 * codes as well as what is left behind. Most share the fixture's sample record, whose blocks
 * belong to its Unpacked owner.
 */
#include "runtime/codec/protobuf/message.h"

#include <set>
#include <string>
#include <string_view>

#include "runtime/codec/samples.h"
#include "sample.h"
#include "support/reports.h"

namespace {

using namespace sample;
using samples::from_hex;
using testing::ElementsAre;

// Borrows the bytes, so the ByteString must outlive the view. It goes by the length, as a blob may
// contain zeros.
std::string_view view_of(const pb::ByteString& bytes) {
    return {reinterpret_cast<const char*>(bytes.data), bytes.length};
}

// Made by protoc 3.21 from the definitions in sample.h and this text:
//
//   a_int32: -1  a_sint32: -2147483648  a_sfixed32: -2  a_uint32: 4294967295  a_fixed32: 305419896  a_bool: true
//   colour: BLUE  text: "h\303\251"  blob: "\000\377"  inner { a_uint32: 0 }  numbers: [-1, 1, 64]
//   flags: [false, true]  texts: ["", "b"]  blobs: ["", "\001"]
//   parts { name: "hi" id: 300 }  parts {}  parts { id: 128 }
const std::string known_sample = from_hex(
    "08ffffffffffffffffff01 10ffffffff0f 1dfeffffff 20ffffffff0f 2d78563412 3001 38ac02 420368c3a9 4a0200ff 52022000"
    "800101 800102 80018001 880100 880101 920100 92010162 e21200 e2120101"
    "faffffff0f070a02686918ac02 faffffff0f00 faffffff0f03188001");

struct Protobuf : support::Fixture {
    // From a block of exactly the data's size, which is gone afterwards.
    template <class Record>
    static vorn_result unpack(const std::string& data, pb::Unpacked<Record>& record) {
        // Since this copy is destroyed on return, a record that pointed into its input instead of
        // owning its strings would be left dangling.
        const std::vector<char> bytes(data.begin(), data.end());
        return pb::unpack(bytes.data(), bytes.size(), record.out());
    }

    pb::Unpacked<Sample> sample;
};

TEST_F(Protobuf, PacksEveryTypeToTheKnownBytes) {
    const uint8_t blob[] = {0, 0xFF}, one[] = {1};
    // Setting the field makes it present, so the zero is still written, as 2000 inside the
    // sub-message.
    Sample inner{.a_uint32 = 0};
    int32_t numbers[] = {-1, 1, 64};
    bool flags[] = {false, true};
    const char* texts[] = {"", "b"};
    pb::ByteString blobs[] = {{}, {1, one}};
    Part first{.name = "hi", .id = 300}, second, third{.id = 128};
    Part* parts[] = {&first, &second, &third};

    const Sample message{.a_int32 = -1,
                         .a_sint32 = INT32_MIN,
                         .a_sfixed32 = -2,
                         .a_uint32 = UINT32_MAX,
                         .a_fixed32 = 0x12345678,
                         .a_bool = true,
                         .colour = Colour::blue,
                         .text = "h\xC3\xA9",
                         .blob = pb::ByteString{2, blob},
                         .inner = &inner,
                         .numbers = {numbers, 3},
                         .flags = {flags, 2},
                         .texts = {texts, 2},
                         .blobs = {blobs, 2},
                         .parts = {parts, 3}};
    // In the known bytes -1 as int32 takes ten bytes, while the numbers are written zigzag, each
    // with its own key: -1, 1, 64 become 01, 02, 8001.
    EXPECT_EQ(packed(message.header), known_sample);
    // Without any field set there is nothing to write, so the packed message is empty.
    EXPECT_EQ(packed(Sample().header), "");
}

TEST_F(Protobuf, UnpacksEveryTypeFromTheKnownBytes) {
    ASSERT_OK(unpack(known_sample, sample));
    EXPECT_EQ(sample->a_int32.value, -1);
    EXPECT_EQ(sample->a_sint32.value, INT32_MIN);
    EXPECT_EQ(sample->a_sfixed32.value, -2);
    EXPECT_EQ(sample->a_uint32.value, UINT32_MAX);
    EXPECT_EQ(sample->a_fixed32.value, 0x12345678u);
    EXPECT_TRUE(sample->a_bool.value);
    EXPECT_EQ(sample->colour.value, Colour::blue);
    EXPECT_STREQ(sample->text, "h\xC3\xA9");
    EXPECT_EQ(view_of(sample->blob.value), from_hex("00ff"));
    EXPECT_TRUE(sample->inner->a_uint32.present);
    // Presence is kept apart from the value: the inner a_uint32 arrived as 0 and counts, a_int32
    // did not arrive.
    EXPECT_FALSE(sample->inner->a_int32.present);
    EXPECT_THAT(std::vector(sample->numbers.begin(), sample->numbers.end()), ElementsAre(-1, 1, 64));
    ASSERT_EQ(sample->blobs.count, 2u);
    // A blob of length zero gets no block; its pointer is null although the item exists.
    EXPECT_EQ(sample->blobs.items[0].data, nullptr);
    ASSERT_EQ(sample->parts.count, 3u);
    EXPECT_STREQ(sample->parts.items[0]->name, "hi");
    EXPECT_EQ(sample->parts.items[1]->name, nullptr);
    EXPECT_EQ(sample->parts.items[2]->id.value, 128u);
    EXPECT_EQ(packed(sample->header), known_sample);
}

TEST_F(Protobuf, SubMessagesMoveWhenTheirLengthsNeedMoreBytes) {
    // By protoc, for: inner { inner { text: "xxx..." } } numbers: 1
    const struct {
        size_t length;
        const char* head;
    } cases[] = {
        {125, "528101 527f 427d"},
        {126, "528301 528001 427e"},
        {16380, "52828001 52ff7f 42fc7f"},
        {16381, "52848001 52808001 42fd7f"},
    };
    // Lengths take a second byte from 128 and a third from 16384. With 125 characters the
    // innermost message has 2 + 125 = 127 bytes and its length fits one byte; with 126 it has 128
    // and needs two, which shifts everything after it. The number behind the sub-messages shows
    // that the rest still lands in the right place.
    for (const auto& [length, head] : cases) {
        const std::string text(length, 'x');
        int32_t one = 1;
        Sample innermost{.text = text.c_str()}, inner{.inner = &innermost};
        const Sample outer{.inner = &inner, .numbers = {&one, 1}};
        EXPECT_EQ(packed(outer.header), from_hex(head) + text + from_hex("800102")) << length;
    }
}

TEST_F(Protobuf, UnusualDataIsReadAndWrittenInItsPlainForm) {
    const struct {
        const char *what, *data, *packed_again;
    } cases[] = {
        {"nothing", "", ""},
        {"any order", "800102 2001 800104 0802", "0802 2001 800102 800104"},
        {"the last one wins", "2001 2002 420161 420162 4a0161 4a00", "2002 420162 4a00"},
        {"sub-messages are not merged", "52020801 52022002", "52022002"},
        {"32 bits of a varint count", "2085808080f0ffffffff01", "2005"},
        {"padded varints", "a080808000 8100 42 8180808000 61", "2001 420161"},
        {"bool takes any wire type", "880180 00 88018001 8d0100000100 8a0100", "880100 880101 880101 880100"},
        {"unknown fields go last", "588100 2001 62026869 6d01020304 0007", "2001 588100 62026869 6d01020304 0007"},
        {"unknown inside a gap", "faffffff0f04 1005 1801", "faffffff0f04 1801 1005"},
        {"a number beyond 29 bits", "f8ffffff7f01", "f8ffffff7f01"},
    };
    // Known fields come out by ascending number and in shortest form, repeated ones in order of
    // arrival. Unknown fields follow with their bytes untouched, so 588100 keeps its padding. In
    // the varint case only the low 32 bits of the value count, which leaves 5.
    for (const auto& [what, data, packed_again] : cases) {
        ASSERT_OK(unpack(from_hex(data), sample)) << what;
        EXPECT_EQ(packed(sample->header), from_hex(packed_again)) << what;
    }
}

TEST_F(Protobuf, AbsentFieldsHoldTheirDefaultsWhichAreNeitherWrittenNorFreed) {
    pb::Unpacked<Settings> settings;
    ASSERT_OK(unpack("", settings));
    EXPECT_EQ(settings->limit.value, 70'000u);
    EXPECT_TRUE(settings->on.value);
    EXPECT_STREQ(settings->label, "none");
    EXPECT_EQ(view_of(settings->salt.value), "\1\2\3");
    // The default sub-message is a shared object and not a copy, which is why releasing the record
    // must not free it.
    EXPECT_EQ(settings->part, &default_part);
    // The required fields, as protoc writes: version: 0 owner: ""
    EXPECT_EQ(packed(settings->header), from_hex("0800 1200"));

    // A field that arrived is written back even if it equals its default, as the label "none" does
    // here.
    const std::string all = from_hex("0801 120161 1800 2000 2a046e6f6e65 320109 3a00");
    ASSERT_OK(unpack(all, settings));
    EXPECT_EQ(packed(settings->header), all);
}

TEST_F(Protobuf, DamagedDataGetsItsCodeAndLeavesNothing) {
    const struct {
        const char* data;
        vorn_result result;
    } cases[] = {
        {"80", 0x90210539},
        {"808080808000 00", 0x90210539},
        {"20", 0x90210583},
        {"2080", 0x90210583},
        {"20 80808080808080808080 00", 0x90210583},
        {"42", 0x90210582},
        {"42 808080808000", 0x90210582},
        {"4202 61", 0x90210580},
        {"42 ffffffff0f 61", 0x90210580},
        {"42 8180808010 61", 0x90210580},
        {"2d 010203", 0x90210580},
        {"4001", 0x90210581},
        {"2801", 0x90210581},
        {"8201 020204", 0x90210581},
        {"59 0102030405060708", 0x90210581},
        {"5b", 0x90210581},
        {"5c", 0x90210581},
        {"5e00", 0x90210581},
        {"5f00", 0x90210581},
        {"5201 20", 0x90210583},
        // The extents of all fields are checked before the type of any.
        {"4001 2080", 0x90210583},
    };
    support::Reports reports;
    // The codes tell where reading stopped: 0539 in a key, 0583 in a varint, 0582 in a length,
    // 0580 in data that is too short, 0581 for a wire type that does not fit. The length
    // 8180808010 is 2^32 + 1; cut to 32 bits it would be 1 and wrongly match the single byte
    // behind it.
    for (const auto& [data, result] : cases) {
        // Once the damage comes first, and once after a full record and an unknown field, when
        // much has already been read.
        for (const std::string& before : {std::string(), known_sample + from_hex("5801")}) {
            const std::string bytes = before + from_hex(data);
            // The out starts at a valid object, so the null check below proves that the failing
            // call has set it.
            vorn_pb_message stale, *message = &stale;
            EXPECT_RESULT(vorn_pb_message_unpack(&Sample::descriptor, nullptr, bytes.size(), bytes.data(), &message),
                          result)
                << data;
            EXPECT_EQ(message, nullptr);
            // Exactly one report for each failure, also when the damage sits in a sub-message.
            EXPECT_THAT(reports.take(), ElementsAre(testing::StartsWith("vorn_pb.cpp: 0x9021")));
        }
    }
}

TEST_F(Protobuf, RecordCutAnywhereIsRefusedOrEndsAtAField) {
    for (size_t length = 0; length < known_sample.size(); ++length) {
        const std::string cut = known_sample.substr(0, length);
        if (const vorn_result result = unpack(cut, sample)) {
            // The wire type code 0581 is not among these, because a cut never changes a key that
            // is still whole.
            EXPECT_THAT(result, testing::AnyOf(0x90210539, 0x90210580, 0x90210582, 0x90210583)) << length;
        } else {
            // A cut between two fields is a valid shorter record and must pack to exactly those
            // bytes, including the empty one at length 0.
            EXPECT_EQ(packed(sample->header), cut);
        }
    }
}

TEST_F(Protobuf, NestingEndsAt64Levels) {
    std::vector<Sample> levels(65);
    // Links every message to the next one, so starting at index 1 gives 64 levels and starting at
    // index 0 gives 65. The vector keeps its size, so the pointers stay valid.
    for (size_t i = 1; i < levels.size(); ++i) levels[i - 1].inner = &levels[i];
    EXPECT_OK(unpack(packed(levels[1].header), sample));
    EXPECT_RESULT(unpack(packed(levels[0].header), sample), 0x90210582);
}

TEST_F(Protobuf, LackOfMemoryLeavesNothing) {
    // The additions repeat text and inner, which replaces values already read, and bring two
    // unknown fields.
    const std::string data = known_sample + from_hex("420161 5200 5801 5802");
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        pb::Unpacked<Sample> record;
        const vorn_result result = unpack(data, record);
        EXPECT_RESULT(result, refusal.happened() ? 0x90210002 : 0);
    });
}

TEST_F(Protobuf, EveryBlockComesFromTheCallersAllocatorAndGoesBackToIt) {
    using Blocks = std::set<void*>;
    Blocks blocks;
    const vorn_pb_allocator allocator{
        .allocate = [](void* context, uint64_t size) -> void* {
            // Blocks of size zero must not be asked for; empty strings and lists have to do
            // without.
            EXPECT_NE(size, 0u);
            // Records the block and returns it, since insert yields an iterator to the stored
            // pointer.
            return *static_cast<Blocks*>(context)->insert(std::malloc(size)).first;
        },
        .free =
            [](void* context, void* block) {
                // Erasing finds nothing if the block came from elsewhere or is freed a second
                // time.
                EXPECT_EQ(static_cast<Blocks*>(context)->erase(block), 1u);
                std::free(block);
            },
        .context = &blocks,
    };

    // While this lives, the library's usual allocator refuses, so unpacking can succeed only with
    // blocks from the one passed in. The lambdas call malloc directly and are not affected.
    const support::allocator::Refusal no_heap;
    const std::string data = known_sample + from_hex("5801");
    Sample* record = nullptr;
    ASSERT_OK(pb::unpack(data.data(), data.size(), &record, &allocator));
    EXPECT_TRUE(blocks.contains(record));
    EXPECT_OK(vorn_pb_message_free_unpacked(&record->header, &allocator));
    EXPECT_THAT(blocks, testing::IsEmpty());
}

TEST_F(Protobuf, EveryOperationRefusesABrokenDescriptor) {
    const vorn_pb_field_descriptor bad_label[] = {{.id = 1, .label = pb::Label{3}}};
    const vorn_pb_field_descriptor bad_type[] = {{.id = 1, .type = pb::Type{10}}};
    const struct {
        vorn_pb_message_descriptor descriptor;
        vorn_result result;
    } cases[] = {
        {{.magic = 0x28AAEEF8}, 0x90210001},
        {{.magic = 0x28AAEEF9, .fields = bad_label}, 0x90210001},
        {{.magic = 0x28AAEEF9, .fields = bad_type}, 0x90210362},
    };
    for (const auto& [descriptor, result] : cases) {
        vorn_pb_message message{&descriptor}, *unpacked = nullptr;
        uint64_t size = 0;
        char buffer[16];
        // All four calls check the descriptor themselves and agree on the code, even unpack with
        // no data to read.
        EXPECT_RESULT(vorn_pb_message_get_packed_size(&message, &size), result);
        EXPECT_RESULT(vorn_pb_message_pack(&message, buffer, &size), result);
        EXPECT_RESULT(vorn_pb_message_unpack(&descriptor, nullptr, 0, nullptr, &unpacked), result);
        EXPECT_RESULT(vorn_pb_message_free_unpacked(&message, nullptr), result);
    }

    // The outer descriptor is fine here but the inner header has none, which makes packing the
    // whole message fail.
    Sample inner{.header = {}};
    EXPECT_EQ(packed(Sample{.inner = &inner}.header), "<failed>");
}

TEST_F(Protobuf, FreeingPassesOverASubMessageWithoutADescriptor) {
    Sample blank{.header = {}};
    ASSERT_OK(unpack(from_hex("420161 920101 62"), sample));
    // The data holds text and texts but no inner field, so the pointer replaced here owned
    // nothing. The blank lives on the stack and must not be freed; the release reports it once and
    // passes on.
    sample->inner = &blank;

    support::Reports reports;
    sample.reset();
    EXPECT_THAT(reports.take(), ElementsAre("vorn_pb.cpp: 0x90210001"));
}

}  // namespace
