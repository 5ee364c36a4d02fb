// The follow-up pass of an execution against the stand-in service: what it asks for, and what its answers make of
// the caller's answer.
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

constexpr char edited_album[] =
    "<ALBUM><TOC>150 20000 41000</TOC><TUI TAG=\"a04c7e11\">310001</TUI>"
    "<TITLE_OFFICIAL><DISPLAY>Northern Roads (edited)</DISPLAY></TITLE_OFFICIAL>"
    "<ARTIST><NAME_OFFICIAL><DISPLAY>Mara Lind</DISPLAY></NAME_OFFICIAL></ARTIST>"
    "<TRACK><TRACK_NUM>1</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>Gravel</DISPLAY></TITLE_OFFICIAL></TRACK>"
    "</ALBUM>";

struct FollowUpPass : support::Lookups {
    // The stand-in answers from its made-up catalogue.
    FollowUpPass() {
        for (const auto& entry : std::filesystem::directory_iterator(MERVO_STANDIN_CATALOGUE)) {
            std::filesystem::copy(entry.path(), data_folder.path(entry.path().filename().string()),
                                  std::filesystem::copy_options::recursive);
        }
    }

    // The album's title and FULL_RESULT, as the answer's data object gives them.
    std::pair<std::string, std::string> album_of(mervo_lookup_handle lookup, const char* ident) {
        mervo_kmo_handle response = nullptr, album = nullptr, title = nullptr;
        EXPECT_OK(lookups->result_get(lookup, ident, &response));
        EXPECT_OK(mervo_manager_kmo_child_get(response, "mervo_ctx_album!", 1, &album));
        const char* full = nullptr;
        const char* display = nullptr;
        EXPECT_OK(mervo_manager_kmo_value_get(album, "mervo_val_full_result", 1, &full));
        EXPECT_OK(mervo_manager_kmo_child_get(album, "mervo_ctx_title!off", 1, &title));
        EXPECT_OK(mervo_manager_kmo_value_get(title, "mervo_val_display", 1, &display));
        std::pair<std::string, std::string> found{display ? display : "", full ? full : ""};
        for (mervo_kmo_handle kmo : {title, album, response}) mervo_manager_kmo_release(kmo);
        return found;
    }
};

TEST_F(FollowUpPass, TocAndTuiLookUpsOfASubmittedAlbumAnswerFromTheCache) {
    mervo_kmo_handle edited = nullptr;
    ASSERT_OK(mervo_manager_kmo_create_from_xml(edited_album, &edited));
    const mervo_lookup_handle submit = make();
    ASSERT_OK(lookups->request_add(submit, "mervo_lookup_type_submit", "s", "test", 0));
    ASSERT_OK(lookups->request_data_kmo_set(submit, "s", "mervo_lookup_data_album", edited, 1));
    mervo_manager_kmo_release(edited);
    ASSERT_OK(lookups->execute(submit, user, nullptr));
    ASSERT_EQ(service.submissions().size(), 1u);

    // The service hears nothing more: the answers come from the cache.
    const size_t sent = documents().size();
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, const char*>> data;
    };
    const Row rows[] = {
        {"by TOC", {{"mervo_lookup_data_toc", "150 20000 41000"}}},
        {"by TUI", {{"mervo_lookup_data_tui", "310001"}, {"mervo_lookup_data_tui_tag", "a04c7e11"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        statuses.clear();
        const mervo_lookup_handle lookup = make();
        ASSERT_OK(run(lookup, "mervo_lookup_type_album", "q", row.data));
        EXPECT_EQ(album_of(lookup, "q"), (std::pair<std::string, std::string>{"Northern Roads (edited)", "1"}));
        const std::vector<uint32_t> numbers = status_numbers();
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), 5u), numbers.end());
    }
    EXPECT_EQ(documents().size(), sent);
}

TEST_F(FollowUpPass, TheSecondOfTwoPressingsAloneIsFetchedInFull) {
    const mervo_lookup_handle lookup = make();
    ASSERT_OK(run(lookup, "mervo_lookup_type_album", "q",
                  {{"mervo_lookup_data_toc", "150 20000 41000 62000"},
                   {"mervo_lookup_data_result_range_start", "2"},
                   {"mervo_lookup_data_result_range_end", "2"}}));
    const auto sent = documents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find(R"(IDENT="ALBUM_q_0")"), std::string::npos) << sent[1];
    EXPECT_NE(sent[1].find("<ID>310101</ID>"), std::string::npos) << sent[1];
    EXPECT_EQ(sent[1].find("<ID>310001</ID>"), std::string::npos) << sent[1];
    EXPECT_EQ(album_of(lookup, "q"), (std::pair<std::string, std::string>{"Northern Roads (Tour Edition)", "1"}));
}

// The works of a single album come in the follow-up pass; one that does not come leaves the album partial.
TEST_F(FollowUpPass, AnAlbumTakesItsWorksOrIsPartialWithoutThem) {
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "the work answered" : "the work not found");
        // Each round has an album and work of its own, so that the query cache holds nothing of them.
        const std::string ident = answered ? "a" : "b";
        const std::string work_tui = answered ? "600001" : "600002";
        const std::string album = "<ALBUM ID=\"7\"><TUI><ID>50000" + ident +
                                  "</ID><TAG>0a0b0c0d</TAG></TUI><TITLE><DISPLAY>Works</DISPLAY></TITLE>"
                                  "<TRACK><ORD>1</ORD><TITLE><DISPLAY>One</DISPLAY></TITLE></TRACK></ALBUM>";
        const std::string extra = "<ALBUM ID=\"7\"><TRACK><ORD>1</ORD><MEDIA_OBJECT TYPE=\"AUDIO_WORK\"><TUI><ID>" +
                                  work_tui + "</ID><TAG>w1</TAG></TUI></MEDIA_OBJECT></TRACK></ALBUM>";
        const std::string work = support::joined(
            "<MEDIA_OBJECT TYPE=\"AUDIO_WORK\"><TUI><ID>", work_tui, "</ID><TAG>w1</TAG></TUI><AUDIO_WORK><TUI><ID>",
            work_tui, "</ID></TUI><TITLE><DISPLAY>The Work</DISPLAY></TITLE></AUDIO_WORK></MEDIA_OBJECT>");
        service.script_query(ident, {.code = 10001, .children = album});
        service.script_query("EXTRA_" + ident, {.code = 10000, .children = extra});
        service.script_query("WORK_" + ident + "_0", {.code = answered ? 10000u : 10004u, .children = work});
        const size_t before = documents().size();
        const mervo_lookup_handle lookup = make();
        const std::string offsets = answered ? "150 900 1800" : "150 901 1801";
        ASSERT_OK(run(lookup, "mervo_lookup_type_album", ident.c_str(), {{"mervo_lookup_data_toc", offsets.c_str()}},
                      {{"mervo_lookup_option_class", "1"}}));
        const auto sent = documents();
        ASSERT_EQ(sent.size(), before + 2);
        EXPECT_NE(sent.back().find("IDENT=\"WORK_" + ident + "_0\""), std::string::npos) << sent.back();
        EXPECT_NE(sent.back().find("<ID>" + work_tui + "</ID><TAG>w1</TAG>"), std::string::npos) << sent.back();
        EXPECT_EQ(album_of(lookup, ident.c_str()),
                  (std::pair<std::string, std::string>{"Works", answered ? "1" : "0"}));
    }
}

}  // namespace
