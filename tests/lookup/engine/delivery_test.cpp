// Answers handed out through the exported look-up interface after a look-up against the stand-in service.
#include <string>

#include "fixture.h"
#include "mervo/iostream.h"
#include "mervo/kmo.h"

namespace {

constexpr char album_answer[] =
    "<ALBUM><TUI><ID>204817</ID><TAG>3fa9c1d2e5b70416</TAG></TUI><TITLE><DISPLAY>Harbour Lights</DISPLAY></TITLE>"
    "<TRACK><ORD>1</ORD><TITLE><DISPLAY>Quay</DISPLAY></TITLE><TRANSCRIPTION><TEXT>kee</TEXT></TRANSCRIPTION></TRACK>"
    "</ALBUM>";

struct Delivery : support::Lookups {
    Delivery() { streams = fetch<mervo_iostream_interface>(MERVO_IOSTREAM_INTERFACE); }
    ~Delivery() override { give_back(streams); }

    std::string drain(mervo_iostream_handle stream) const {
        std::string text;
        char buffer[64];
        uint64_t read = 0;
        while (streams->read(stream, buffer, sizeof buffer, &read) == 0 && read != 0) text.append(buffer, read);
        return text;
    }

    std::string album_title(mervo_kmo_handle response) const {
        mervo_kmo_handle album = nullptr;
        if (mervo_manager_kmo_child_get(response, "mervo_ctx_album!", 1, &album) != 0) return "no album";
        const char* title = nullptr;
        const mervo_result result = mervo_manager_kmo_value_get(album, "TITLE/$DISPLAY", 1, &title);
        std::string text = result == 0 && title ? title : "no title";
        mervo_manager_kmo_release(album);
        return text;
    }

    const mervo_iostream_interface* streams = nullptr;
};

TEST_F(Delivery, TheServicesAnswerComesAsADataObjectAndAsTheDocumentItSent) {
    service.script_query("a1", {.code = 10001, .children = album_answer});
    // Made here rather than by the fixture, which would release it at the end.
    mervo_lookup_handle lookup = nullptr;
    ASSERT_OK(lookups->create(const_cast<mervo_lookup_interface*>(lookups), nullptr, nullptr, &lookup));
    ASSERT_OK(run(lookup, album_type, "a1", {{toc_key, toc}}));

    mervo_kmo_handle response = nullptr;
    ASSERT_OK(lookups->result_get(lookup, "a1", &response));
    EXPECT_EQ(album_title(response), "Harbour Lights");
    mervo_manager_kmo_release(response);

    // The raw document holds the request's own RESPONSE, element filter and all, and outlives the look-up.
    mervo_iostream_handle stream = nullptr;
    ASSERT_OK(lookups->result_stream_get(lookup, "a1", &stream));
    ASSERT_OK(lookups->release_lookup(lookup));
    const std::string document = drain(stream);
    streams->release_stream(stream);
    EXPECT_EQ(document.rfind("<RESPONSE", 0), 0u) << document;
    EXPECT_NE(document.find(R"(IDENT="a1")"), std::string::npos) << document;
    EXPECT_NE(document.find("<TRANSCRIPTION>"), std::string::npos) << document;
    EXPECT_EQ(document.find("HELLO"), std::string::npos) << document;
    EXPECT_EQ(document.substr(document.size() - 11), "</RESPONSE>") << document;
}

TEST_F(Delivery, AnAnswerFromTheCacheHasADataObjectButNoRawDocument) {
    service.script_query("a1", {.code = 10001, .children = album_answer});
    ASSERT_OK(run(make(), album_type, "a1", {{toc_key, toc}}));
    const size_t sent = documents().size();

    const mervo_lookup_handle again = make();
    ASSERT_OK(run(again, album_type, "a1", {{toc_key, toc}}));
    ASSERT_EQ(documents().size(), sent);
    mervo_kmo_handle response = nullptr;
    ASSERT_OK(lookups->result_get(again, "a1", &response));
    EXPECT_EQ(album_title(response), "Harbour Lights");
    mervo_manager_kmo_release(response);
    mervo_iostream_handle stream = nullptr;
    const mervo_result result = lookups->result_stream_get(again, "a1", &stream);
    EXPECT_EQ(result & 0xF000FFFF, 0x10000003u) << std::hex << result;
    EXPECT_EQ(stream, nullptr);
}

TEST_F(Delivery, ARequestNotYetExecutedHasNoAnswer) {
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(lookups->request_add(lookup, album_type, "a1", "test", 0));
    mervo_kmo_handle response = nullptr;
    EXPECT_EQ(lookups->result_get(lookup, "a1", &response) & 0xF000FFFF, 0x10000003u);
    mervo_iostream_handle stream = nullptr;
    EXPECT_EQ(lookups->result_stream_get(lookup, "a1", &stream) & 0xF000FFFF, 0x10000003u);
    EXPECT_EQ(response, nullptr);
    EXPECT_EQ(stream, nullptr);
}

}  // namespace
