// What a look-up takes before it runs: requests, data, options, and an album data object as data.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// Album object in the form the manager reads: the tag is an attribute of TUI, titles sit in
// TITLE_OFFICIAL, and tracks are numbered by TRACK_NUM. The submission test looks for the same
// values rearranged, so 310001 with TAG a04c7e11 has to go out as an ID element followed by a TAG
// element.
constexpr char album_document[] =
    "<ALBUM><TOC>150 20000 41000</TOC><TUI TAG=\"a04c7e11\">310001</TUI>"
    "<TITLE_OFFICIAL><DISPLAY>Northern Roads</DISPLAY></TITLE_OFFICIAL>"
    "<ARTIST><NAME_OFFICIAL><DISPLAY>Mara Lind</DISPLAY></NAME_OFFICIAL></ARTIST>"
    "<TRACK><TRACK_NUM>1</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>Gravel</DISPLAY></TITLE_OFFICIAL></TRACK>"
    "<TRACK><TRACK_NUM>2</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>Milestones</DISPLAY></TITLE_OFFICIAL></TRACK>"
    "</ALBUM>";

struct Requests : support::Lookups {
    // Runs before the base fixture is destroyed, so the objects go while the members of
    // support::Lookups still exist.
    ~Requests() override {
        for (mervo_kmo_handle kmo : objects) mervo_manager_kmo_release(kmo);
    }

    // The fixture keeps ownership: callers use the handle until the test ends and must not release
    // it. The check is non-fatal because a fatal GoogleTest assertion cannot be used in a function
    // that returns a value.
    mervo_kmo_handle from_xml(const char* document) {
        mervo_kmo_handle kmo = nullptr;
        EXPECT_OK(mervo_manager_kmo_create_from_xml(document, &kmo));
        objects.push_back(kmo);
        return kmo;
    }

    std::vector<mervo_kmo_handle> objects;
};

TEST_F(Requests, ArgumentIdentAndKeyErrorsLeaveTheFirstRequestAsItWas) {
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(lookups->request_add(lookup, album_type, "a", "test", 0));
    ASSERT_OK(lookups->request_data_set(lookup, "a", toc_key, toc, 1));
    const mervo_kmo_handle album = from_xml(album_document);
    // A TRACK object is valid in itself but does not fit the album key, which the row on another
    // context relies on.
    const mervo_kmo_handle track = from_xml("<TRACK><TRACK_NUM>1</TRACK_NUM></TRACK>");
    mervo_kmo_handle result = nullptr;
    mervo_iostream_handle stream = nullptr;

    // The call is stored and made only in the loop below, so the table can be built without
    // touching the look-up. The lambdas capture by reference, so the handles and outputs must
    // outlive the rows.
    struct Row {
        const char* what;
        std::function<mervo_result()> call;
        mervo_result code;
    };
    // The codes also show the order of the checks. Data for ident z without a key gives
    // 0x90800209, so the request is sought before the key is examined, while an empty ident counts
    // as an unknown request for data but as a bad argument for options. The two result rows depend
    // on running before execute.
    const Row rows[] = {
        {"empty type", [&] { return lookups->request_add(lookup, "", "b", "test", 0); }, 0x90800001},
        {"empty ident", [&] { return lookups->request_add(lookup, album_type, "", "test", 0); }, 0x90800001},
        {"empty service", [&] { return lookups->request_add(lookup, album_type, "b", "", 0); }, 0x90800001},
        {"ident taken", [&] { return lookups->request_add(lookup, album_type, "a", "test", 0); }, 0x90800209},
        {"unknown type", [&] { return lookups->request_add(lookup, "mervo_lookup_type_none", "b", "test", 0); },
         0x100D0003},
        {"data at ordinal 0", [&] { return lookups->request_data_set(lookup, "a", toc_key, "1 2", 0); }, 0x90800001},
        {"data for no request", [&] { return lookups->request_data_set(lookup, "z", toc_key, "1 2", 1); }, 0x90800209},
        {"data without key for no request", [&] { return lookups->request_data_set(lookup, "z", "", "1 2", 1); },
         0x90800209},
        {"data for an empty ident", [&] { return lookups->request_data_set(lookup, "", toc_key, "1 2", 1); },
         0x90800209},
        {"data without key", [&] { return lookups->request_data_set(lookup, "a", "", "1 2", 1); }, 0x90800001},
        {"data without value", [&] { return lookups->request_data_set(lookup, "a", toc_key, "", 1); }, 0x90800001},
        {"option for an empty ident",
         [&] { return lookups->request_option_set(lookup, "", "mervo_lookup_option_xids", "1"); }, 0x90800001},
        {"option for no request",
         [&] { return lookups->request_option_set(lookup, "z", "mervo_lookup_option_xids", "1"); }, 0x90800209},
        {"option without key", [&] { return lookups->request_option_set(lookup, "a", "", "1"); }, 0x90800001},
        {"context option unknown", [&] { return lookups->option_set(lookup, "mervo_lookup_option_xids", "1"); },
         0x9080000B},
        {"slot the provider leaves empty",
         [&] { return lookups->slot6(lookup, nullptr, nullptr, nullptr, nullptr, 0); }, 0x9080000B},
        {"object at ordinal 0",
         [&] { return lookups->request_data_kmo_set(lookup, "a", "mervo_lookup_data_album", album, 0); }, 0x90800001},
        {"object under another key", [&] { return lookups->request_data_kmo_set(lookup, "a", toc_key, album, 1); },
         0x9080000B},
        {"object of another context",
         [&] { return lookups->request_data_kmo_set(lookup, "a", "mervo_lookup_data_album", track, 1); }, 0x9080000B},
        {"object for no request",
         [&] { return lookups->request_data_kmo_set(lookup, "z", "mervo_lookup_data_album", album, 1); }, 0x90800209},
        {"result before execution", [&] { return lookups->result_get(lookup, "a", &result); }, 0x10160003},
        {"raw result before execution", [&] { return lookups->result_stream_get(lookup, "a", &stream); }, 0x10160003},
    };
    // Non-fatal, so one wrong code does not hide the rows after it.
    for (const Row& row : rows) EXPECT_RESULT(row.call(), row.code) << row.what;

    uint32_t capabilities = 0;
    // The function takes a non-const interface pointer while the fixture holds a const one, hence
    // the cast.
    EXPECT_OK(lookups->capabilities(const_cast<mervo_lookup_interface*>(lookups), &capabilities));
    EXPECT_EQ(capabilities, 0x0017FF35u);

    // The answer has to be scripted before execute, which sends the request.
    service.script_query("a", {.code = 10001, .children = "<ALBUM/>"});
    ASSERT_OK(lookups->execute(lookup, user, nullptr));
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 1u);
    // Three traces of a refused call are ruled out: a second request b, a lost or replaced TOC,
    // and the value 1 2 that the refused data calls carried.
    EXPECT_EQ(sent[0].find(R"(IDENT="b")"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find(toc), std::string::npos) << sent[0];
    EXPECT_EQ(sent[0].find("1 2"), std::string::npos) << sent[0];
}

// A submitted album goes out in the service's own form: what an album response holds, tracks numbered by an ORD
// element.
TEST_F(Requests, AnAlbumObjectIsSubmittedAsTheServiceWritesAlbums) {
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(lookups->request_add(lookup, "mervo_lookup_type_submit", "a", "test", 0));
    ASSERT_OK(lookups->request_data_kmo_set(lookup, "a", "mervo_lookup_data_album", from_xml(album_document), 1));
    ASSERT_OK(lookups->execute(lookup, user, nullptr));
    ASSERT_EQ(service.submissions().size(), 1u);
    EXPECT_EQ(service.submissions()[0].type, "ALBUM");
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 1u);
    // The fragments are searched one by one, so their order in the document is left open. The TUI
    // fragment has no closing tag, which allows further children after TAG.
    for (const char* part : {"<TOC><OFFSETS>150 20000 41000</OFFSETS></TOC>", "<TUI><ID>310001</ID><TAG>a04c7e11</TAG>",
                             "<TITLE><DISPLAY>Northern Roads</DISPLAY></TITLE>",
                             "<ARTIST><NAME><DISPLAY>Mara Lind</DISPLAY></NAME></ARTIST>", "<TRACK><ORD>2</ORD>",
                             "<DISPLAY>Milestones</DISPLAY>"}) {
        EXPECT_NE(sent[0].find(part), std::string::npos) << part << "\n" << sent[0];
    }
    // The track number must not appear as an attribute as well.
    EXPECT_EQ(sent[0].find("<TRACK ORD="), std::string::npos) << sent[0];
}

}  // namespace
