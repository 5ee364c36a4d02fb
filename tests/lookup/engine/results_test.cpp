// Handing out answers: response data objects by request kind, service errors, and the raw response stream.
#include <string>
#include <vector>

#include "answers.h"
#include "lookup/responses/response.h"
#include "manager/handles/table.h"

namespace {

using engine::Answers;
using engine::Node;

// Drives the engine's result and stream calls against contexts filled by hand. A test opens a
// context, registers requests under an ident, plants response XML for them, then asks for the
// answer and compares contexts, codes, match counts or bytes. Results adds the request and status
// helpers to Answers, and Object pairs a handed-out pointer with the function table needed to
// query and release it. The request has to be in the context before its result is asked for, and
// the table may be used only after a call that succeeded.
struct Object {
    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    // A refused call leaves object null and gives no table, so the check keeps the destructor from
    // calling through a null table. This is what lets a test declare an Object before it knows
    // whether the call will succeed.
    ~Object() {
        if (object) table->object_release(object);
    }
    sdkmgr_yelt_response* response() const { return static_cast<sdkmgr_yelt_response*>(object); }
    std::string context() const {
        const char* name = nullptr;
        EXPECT_OK(table->context_name_get(object, &name));
        // A null name becomes "none", because a std::string must not be built from a null pointer.
        return name ? name : "none";
    }
};

struct Results : Answers {
    // Puts a new request with the given type code into the context under ident. The context owns
    // it from then on, so the returned pointer is borrowed and ends with the context's entry.
    static sdkmgr_lookup_yelt_request* request(sdkmgr_lookup_yelt_context* context, const char* ident,
                                               uint32_t type_code) {
        vorn::Owned<sdkmgr_lookup_yelt_request> made = vorn::create<sdkmgr_lookup_yelt_request>();
        made->type_code = type_code;
        // Taken before the move below, which gives the ownership away; afterwards made can no
        // longer be asked for the pointer.
        sdkmgr_lookup_yelt_request* request = made.get();
        EXPECT_OK(context->requests.insert(ident, std::move(made)));
        return request;
    }

    // What the status callback heard.
    struct Heard {
        uint32_t size, status;
        mervo_result code;
        std::string message;
    };
    // Works as the context's status callback. The data argument is whatever the test stored in
    // status_data, which must therefore be a std::vector<Heard> that outlives the calls.
    static mervo_result hear(void* data, const void* status, uint8_t*) {
        const auto* error = static_cast<const mervo_lookup_status_error*>(status);
        // The struct carries its own size, and message is read only when that size reaches 24
        // bytes; a shorter struct would not include the field. The text is copied, so it can be
        // checked after the callback has returned.
        static_cast<std::vector<Heard>*>(data)->push_back(
            {error->size, error->status, error->code, error->size >= 24 ? error->message : ""});
        return 0;
    }
};

TEST_F(Results, EachKindGetsItsContextAndMatchCount) {
    // One request type with its response and what should come back. The context column also takes
    // a refusal, written as the hex text that code() gives, such as 0x9080003D.
    struct Row {
        uint32_t type;
        std::string xml;
        const char* context;  // or the result
        uint32_t matches;
    };
    // Two locators pointing at two albums, shared by several rows so that differences in the count
    // come from the request type and not from the albums.
    const std::string two_locators = R"(<ALBUM_MATCH><ALBUM_LOCATOR RANK="1"><XPATH>/ALBUM(1)</XPATH></ALBUM_LOCATOR>)"
                                     R"(<ALBUM_LOCATOR RANK="2"><XPATH>/ALBUM(2)</XPATH></ALBUM_LOCATOR></ALBUM_MATCH>)"
                                     "<ALBUM/><ALBUM/>";
    // The count depends on the type and on what the response holds. 0x203 counts the two album
    // locators, 0x303 takes the three MATCH_LOCATOR elements over those two, and 0x166 has no
    // locators and counts its three ALBUM elements. 0x204 gets the same two locators as 0x203 and
    // still reports 0.
    const std::vector<Row> rows = {
        {0x203, R"(<RESPONSE CODE="10002">)" + two_locators + "</RESPONSE>", "mervo_ctx_response_album", 2},
        {0x303,
         R"(<RESPONSE CODE="10002"><SEARCH_MATCH><MATCH_LOCATOR/><MATCH_LOCATOR/><MATCH_LOCATOR/></SEARCH_MATCH>)" +
             two_locators + "</RESPONSE>",
         "mervo_ctx_response_album", 3},
        {0x203, R"(<RESPONSE CODE="10004"/>)", "mervo_ctx_response_album", 0},
        {0x166, R"(<RESPONSE CODE="10000"><ALBUM/><ALBUM/><ALBUM/></RESPONSE>)", "mervo_ctx_response_album", 3},
        {0x204, R"(<RESPONSE CODE="10001">)" + two_locators + "</RESPONSE>", "mervo_ctx_response_track", 0},
        {0x1000B30, R"(<RESPONSE CODE="10000"/>)", "_sdkmgr_ctx_responselinkgenre", 0},
        {0x1000503, R"(<RESPONSE CODE="10000"/>)", "_sdkmgr_ctx_responselink", 0},
        {0x4000009, R"(<RESPONSE CODE="10000"/>)", "mervo_ctx_response_lfs", 0},
        {0x0009, R"(<RESPONSE CODE="10000"/>)", "_sdkmgr_ctx_responselist", 0},
        {0x0012, R"(<RESPONSE CODE="10000"/>)", "BIG_DUMMY", 0},
        {0x0065, R"(<RESPONSE CODE="10000"/>)", "mervo_ctx_response_tvairing", 0},
        {0x020A,
         R"(<RESPONSE CODE="10001"><DVD_MATCH><DVD_LOCATOR RANK="1"><XPATH>/DVD_SET(1)</XPATH></DVD_LOCATOR>)"
         R"(</DVD_MATCH><DVD_SET/></RESPONSE>)",
         "mervo_ctx_response_video_product", 0},
        {0x0713, R"(<RESPONSE CODE="10001"/>)", "_sdkmgr_ctx_response_acr_service_match", 0},
        {0x0208, R"(<RESPONSE CODE="10001"><AV_WORK/></RESPONSE>)", "0x9080003D", 0},
        {0x0002, R"(<RESPONSE CODE="10000"/>)", "0x9080003D", 0},
    };
    for (const Row& row : rows) {
        // A context of its own for each row lets the ident "q" be used again without meeting the
        // previous row's request or answer.
        const engine::Context context = this->context();
        request(context.get(), "q", row.type);
        raw_answer(context.get(), "q", row.xml);
        Object got;
        const vorn_result result = _sdkmgr_lookup_yelt_result_get(context.get(), "q", &got.object, &got.table);
        const std::string seen = result == 0 ? got.context() : code(result);
        EXPECT_EQ(seen, row.context) << std::hex << row.type;
        // After a refusal object is null, so the response may be looked at only on success.
        if (result == 0) {
            EXPECT_EQ(got.response()->match_count, row.matches) << std::hex << row.type;
        }
    }
}

TEST_F(Results, AServiceErrorIsLoggedAndToldWithItsMessage) {
    std::vector<Heard> heard;
    const engine::Context context = this->context();
    // The callback has to be in place before the result is asked for, since the error is reported
    // during that call.
    context->status = hear;
    context->status_data = &heard;
    request(context.get(), "e", 0x203);
    raw_answer(context.get(), "e",
               R"(<RESPONSE CODE="30001"><ERROR><MESSAGE>No such disc</MESSAGE></ERROR></RESPONSE>)");
    uint32_t mapped = 0;
    // The expected code comes from the same mapping that the library offers, so the test does not
    // fix its number.
    ASSERT_OK(vorn_yelt_response_code_to_error(30001, &mapped));
    // A mapping to 0 would mean success and make the check of the result below meaningless.
    ASSERT_NE(mapped, 0u);

    // Starts collecting error lines before the call that logs them; lines.take() fetches them
    // afterwards.
    support::CallbackLines lines(0x80, MERVO_LOG_LEVEL_ERROR);
    Object got;
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_get(context.get(), "e", &got.object, &got.table), mapped);
    EXPECT_EQ(got.object, nullptr);
    EXPECT_EQ(got.table, nullptr);
    ASSERT_EQ(heard.size(), 1u);
    // 24 is the size from which hear() reads the message, so this also shows that the message
    // below came from the struct and not from the empty default.
    EXPECT_EQ(heard[0].size, 24u);
    EXPECT_EQ(heard[0].status, 13u);
    EXPECT_EQ(heard[0].code, mapped);
    EXPECT_EQ(heard[0].message, "No such disc");
    std::vector<std::string> texts;
    for (const auto& line : lines.take()) texts.push_back(line.text);
    // Contains and HasSubstr leave room for other log lines and for text around the expected part.
    EXPECT_THAT(texts,
                testing::Contains(testing::HasSubstr("Request e's response contains non-successful code: 30001")));
    EXPECT_THAT(texts, testing::Contains(testing::HasSubstr("Request e's response contains message: No such disc")));
}

TEST_F(Results, AChainedRequestWithoutInputHasNothingToHandOut) {
    std::vector<Heard> heard;
    const engine::Context context = this->context();
    context->status = hear;
    context->status_data = &heard;
    // Both requests get the same response with code 50002. They differ in ident and type code, and
    // the answers must differ too: 0x10800003 for the chained one, the mapped service error for
    // the plain one.
    request(context.get(), "LINK_a", 0x1000503);
    request(context.get(), "plain", 0x203);
    const char* missing = R"(<RESPONSE CODE="50002"/>)";
    raw_answer(context.get(), "LINK_a", missing);
    raw_answer(context.get(), "plain", missing);
    Object got;
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_get(context.get(), "LINK_a", &got.object, &got.table), 0x10800003);
    uint32_t mapped = 0;
    ASSERT_OK(vorn_yelt_response_code_to_error(50002, &mapped));
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_get(context.get(), "plain", &got.object, &got.table), mapped);
    EXPECT_EQ(got.object, nullptr);
    // Without a message the callback hears nothing.
    EXPECT_TRUE(heard.empty());
}

TEST_F(Results, UnknownOrUnsentRequestsHaveNoAnswer) {
    const engine::Context context = this->context();
    request(context.get(), "q", 0x203);
    Object got;
    // An ident that was never registered and an empty one are refused with the same code. A
    // registered request without a response gives 0x10160003 instead, so a caller can tell "not
    // known" from "not answered yet".
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_get(context.get(), "other", &got.object, &got.table), 0x90800209);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_get(context.get(), "", &got.object, &got.table), 0x90800209);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_get(context.get(), "q", &got.object, &got.table), 0x10160003);
    // The missing context is reported as a bad argument, before the ident matters.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_get(nullptr, "q", &got.object, &got.table), 0x90800001);
    void* stream = nullptr;
    const sdkmgr_iostream_callbacks* callbacks = nullptr;
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_stream_get(context.get(), "q", &stream, &callbacks), 0x10160003);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(Results, ARestructuredAnswerKeepsItsMatchesForASecondCall) {
    const engine::Context context = this->context();
    request(context.get(), "v", 0x020A);
    // The ranks run against the document order: rank 1 names the second DVD_SET (B) and rank 2 the
    // first (A). A lost or mixed-up locator would show in the marks checked below.
    raw_answer(context.get(), "v",
               R"(<RESPONSE CODE="10002"><DVD_MATCH><DVD_LOCATOR RANK="1"><XPATH>/DVD_SET(2)</XPATH></DVD_LOCATOR>)"
               R"(<DVD_LOCATOR RANK="2"><XPATH>/DVD_SET(1)</XPATH></DVD_LOCATOR></DVD_MATCH>)"
               R"(<DVD_SET><TITLE>A</TITLE></DVD_SET><DVD_SET><TITLE>B</TITLE></DVD_SET></RESPONSE>)");
    std::vector<std::string> seen;
    // Each round releases its object before the next one asks again, so the second answer cannot
    // lean on the first object and must come from what the context still holds.
    for (int call = 0; call < 2; ++call) {
        Object got;
        ASSERT_OK(_sdkmgr_lookup_yelt_result_get(context.get(), "v", &got.object, &got.table)) << call;
        seen.push_back(xml(got.response()->primary, "R"));
    }
    // Equal renderings mean that the first call's restructuring neither used up the locators nor
    // was applied twice.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_THAT(seen[0], testing::HasSubstr(R"(<DVD_SET MATCHED="1"><TITLE>B</TITLE>)"));
    EXPECT_THAT(seen[0], testing::HasSubstr(R"(<DVD_SET MATCHED="1"><TITLE>A</TITLE>)"));
}

TEST_F(Results, TheRawResponseIsExactlyWhatTheServiceSentAndOutlivesTheLookup) {
    const std::string album = R"(<RESPONSE IDENT="a" CODE="10001"><ALBUM><TITLE>Blue</TITLE></ALBUM></RESPONSE>)";
    const std::string video = R"(<RESPONSE IDENT="v" CODE="10001"><DVD_MATCH><DVD_LOCATOR RANK="1"><XPATH>/DVD_SET(1))"
                              R"(</XPATH></DVD_LOCATOR></DVD_MATCH><DVD_SET><TITLE>Box</TITLE></DVD_SET></RESPONSE>)";
    engine::Context context = this->context();
    request(context.get(), "a", 0x203);
    request(context.get(), "v", 0x20A);
    // Both responses arrive in one transmission, one directly after the other, so each stream has
    // to cut out its own part.
    transaction_answer(context.get(), {"a", "v"}, album + video);
    raw_answer(context.get(), "cached", R"(<RESPONSE IDENT="cached" CODE="10001"/>)");
    {
        // Handing out the video object first restructures its tree; the raw stream read later must
        // still show the text as it was sent, without MATCHED marks.
        Object got;
        ASSERT_OK(_sdkmgr_lookup_yelt_result_get(context.get(), "v", &got.object, &got.table));
    }

    std::vector<std::pair<void*, const sdkmgr_iostream_callbacks*>> streams;
    for (const char* ident : {"a", "v"}) {
        void* stream = nullptr;
        const sdkmgr_iostream_callbacks* callbacks = nullptr;
        ASSERT_OK(_sdkmgr_lookup_yelt_result_stream_get(context.get(), ident, &stream, &callbacks));
        streams.emplace_back(stream, callbacks);
    }
    void* stream = nullptr;
    const sdkmgr_iostream_callbacks* callbacks = nullptr;
    // This answer was planted without a transmission, so there are no sent bytes to stream,
    // although a response exists.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_result_stream_get(context.get(), "cached", &stream, &callbacks), 0x10160003);
    // Ends the context while both streams are still open. They have to keep their text alive on
    // their own for the reads below.
    context.reset();

    const std::vector<std::string> expected = {album, video};
    for (size_t i = 0; i < streams.size(); ++i) {
        const auto& [held, table] = streams[i];
        // The stream can only be read; a user of the table has to check write for null before
        // calling it.
        EXPECT_EQ(table->write, nullptr);
        std::string text;
        // Small on purpose, so that a response takes many reads. The album text has 78 bytes:
        // eleven full reads of 7 and a last one of 1.
        char buffer[7];
        uint64_t read = 0;
        // The end shows as a successful read of zero bytes, so both the result and the count are
        // tested.
        while (table->read(held, buffer, sizeof buffer, &read) == 0 && read != 0) {
            text.append(buffer, read);
            // Only the last read comes short.
            if (read < sizeof buffer) {
                EXPECT_EQ(text.size(), expected[i].size());
            }
        }
        EXPECT_EQ(text, expected[i]);
        // Every stream is released through its own table, as no context is left to do it.
        EXPECT_OK(table->release(held));
    }
}

TEST_F(Results, EveryAnswerCarriesTheLookUpsLocaleWithAReferenceOfItsOwn) {
    int somewhere = 0;
    const auto locale = reinterpret_cast<mervo_locale_handle>(&somewhere);
    // The address of a local merely serves as a handle value. The cleanup callback does nothing,
    // because the int lives on the stack and must not be freed.
    ASSERT_OK(_sdkmgr_handle_add(sdkmgr_no_owner(), locale, sdkmgr_handle_type::locale, [](void*) {}));
    {
        const engine::Context context = this->context();
        context->locale = locale;
        request(context.get(), "a", 0x203);
        request(context.get(), "v", 0x20A);
        raw_answer(context.get(), "a", R"(<RESPONSE CODE="10001"><ALBUM/></RESPONSE>)");
        // Code 10004 with no content stands for an answer without matches; it must carry the
        // locale as well.
        raw_answer(context.get(), "v", R"(<RESPONSE CODE="10004"/>)");
        for (const char* ident : {"a", "v"}) {
            Object got;
            ASSERT_OK(_sdkmgr_lookup_yelt_result_get(context.get(), ident, &got.object, &got.table)) << ident;
            EXPECT_EQ(got.response()->locale, locale) << ident;
        }
        // The context's own reference is not the objects'.
        context->locale = nullptr;
    }
    // The objects gave theirs back: one release ends the handle.
    ASSERT_OK(_sdkmgr_handle_release(locale));
    EXPECT_RESULT(_sdkmgr_handle_validate(locale, sdkmgr_handle_type::locale), 0x90800320);
}

}  // namespace
