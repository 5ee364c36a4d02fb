// Finding the RESPONSE of an ident in an answer.
#include <string>
#include <vector>

#include "common.h"
#include "runtime/codec/compression.h"
#include "runtime/core/memory.h"
#include "service/query/connection.h"

namespace {

struct Responses : query::Fixture {
    // A record that holds the answer, compressed when asked.
    vorn::Guarded<yelt_response_record, yelt_response_record_release> record(const std::string& body,
                                                                             bool compressed = false) {
        auto made = vorn::create<yelt_response_record>();
        void* data = nullptr;
        uint64_t size = 0;
        if (compressed) {
            EXPECT_OK(vorn_compression_compress("vx-zip", body.data(), body.size(), &data, &size));
            made->compression.reset(vorn_string_dup("vx-zip"));
        } else {
            data = vorn_memory_dup(body.c_str(), body.size() + 1);
            size = body.size();
        }
        made->body.reset(static_cast<char*>(data));
        made->length = size;
        made->complete = true;
        return vorn::Guarded<yelt_response_record, yelt_response_record_release>(made.take());
    }

    // The code and what the stream reads, or the result.
    static std::string found(yelt_response_record* in, std::string_view ident) {
        vorn_stream_record* stream = nullptr;
        uint32_t code = 0;
        const vorn_result result = yelt_stream_find_response(in, ident, &stream, &code);
        if (result != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08X", result);
            return text;
        }
        return std::to_string(code) + " " + query::drain(stream);
    }
};

TEST_F(Responses, EachIdentFindsItsOwnResponseAndNothingBehindIt) {
    const std::string answer = R"(<RESPONSES><RESPONSE IDENT="1" CODE="10001"><X/></RESPONSE>)"
                               R"(<RESPONSE CODE="20000" IDENT="12"><ITEM IDENT="2" CODE="1"/></RESPONSE>)"
                               R"(<RESPONSE IDENT="2"><ITEM CODE="3"/></RESPONSE>)"
                               R"(<RESPONSE IDENT="a&amp;&lt;b" CODE="10003"/>)"
                               R"(<RESPONSE IDENT="2" CODE="10002"/></RESPONSES>)";
    for (const bool compressed : {false, true}) {
        const auto in = record(answer, compressed);
        EXPECT_EQ(found(in.get(), "1"), R"(10001 <RESPONSE IDENT="1" CODE="10001"><X/></RESPONSE>)");
        EXPECT_EQ(found(in.get(), "12"),
                  R"(20000 <RESPONSE CODE="20000" IDENT="12"><ITEM IDENT="2" CODE="1"/></RESPONSE>)");
        // Neither a child's attributes nor a RESPONSE that lacks a CODE count.
        EXPECT_EQ(found(in.get(), "2"), R"(10002 <RESPONSE IDENT="2" CODE="10002"/>)");
        EXPECT_EQ(found(in.get(), "a&<b").substr(0, 6), "10003 ");
        EXPECT_EQ(found(in.get(), "3"), "0x10160003");
    }
    // Idents are found exactly, whatever their length.
    const std::string long_ident(300, 'x');
    const auto in = record("<RESPONSES><RESPONSE IDENT=\"" + long_ident +
                           "\" CODE=\"10001\"/>"
                           R"(<RESPONSE IDENT="A" CODE="10002"/></RESPONSES>)");
    EXPECT_EQ(found(in.get(), long_ident).substr(0, 6), "10001 ");
    EXPECT_EQ(found(in.get(), long_ident.substr(1)), "0x10160003");
    EXPECT_EQ(found(in.get(), "a"), "0x10160003");
    EXPECT_EQ(found(in.get(), "A").substr(0, 6), "10002 ");
}

TEST_F(Responses, DamageBehindTheResponseDoesNotMatterButBeforeItDoes) {
    const auto in = record(R"(<RESPONSES><RESPONSE IDENT="1" CODE="10000"/><RESPONSE IDENT=2></RESPONSES>)");
    EXPECT_EQ(found(in.get(), "1").substr(0, 6), "10000 ");
    EXPECT_EQ(found(in.get(), "2").substr(0, 6), "0x900C");
    // A RESPONSE that the body cuts short reads to the body's end, where a reader sees that it is not whole.
    const auto cut = record(R"(<RESPONSES><RESPONSE IDENT="1" CODE="10000"><X><Y>)");
    EXPECT_EQ(found(cut.get(), "1"), R"(10000 <RESPONSE IDENT="1" CODE="10000"><X><Y>)");
}

TEST_F(Responses, CodesMapByClassWithFourExceptions) {
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {
        {10000, 0},          {19999, 0},          {20000, 0x90160202}, {30001, 0x90160167},
        {30000, 0x90160208}, {40000, 0x90160162}, {50003, 0x90160161}, {50004, 0x90160207},
        {50005, 0x90160165}, {50006, 0x90160166}, {0, 0x90160206},     {60000, 0x90160206},
    };
    for (const auto& [code, expected] : cases) {
        uint32_t result = 1;
        EXPECT_OK(vorn_yelt_response_code_to_error(code, &result));
        EXPECT_EQ(result, expected) << code;
    }
}

}  // namespace
