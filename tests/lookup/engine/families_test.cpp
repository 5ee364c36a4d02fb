// One answer of each family, fed as the service writes it, processed and handed out as a request's answer, and then
// read through the exported data-object functions.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "answers.h"
#include "lookup/responses/responses.h"

namespace {

using support::Ask;
using support::Handle;
using support::Step;

struct Family {
    const char* file;  // in the test data folder
    uint32_t type;     // of the request
};

constexpr Family album{"album.xml", 0x203};
constexpr Family track{"track.xml", 0x104};
constexpr Family lyric{"lyric.xml", 0x305};
constexpr Family contributor{"contributor.xml", 0x10E};
constexpr Family video_product{"video_product.xml", 0x20A};
constexpr Family video_work{"video_work.xml", 0x10B};
constexpr Family video_season{"video_season.xml", 0x10D};
constexpr Family video_series{"video_series.xml", 0x10C};
constexpr Family tv_grid{"tv_grid.xml", 0x65};
constexpr Family suggestions{"suggestions.xml", 0x340};
constexpr Family acr{"acr.xml", 0x713};

using Case = support::FamilyCase<Family>;

const Case cases[] = {
    {&album, {}, Ask::value, "_sdkmgr_val_response_code", 1, "mervo_result_single_match"},
    {&album, {}, Ask::value, "mervo_val_resultcount", 1, "1"},
    {&album, {{"mervo_ctx_album!"}}, Ask::value, "mervo_val_tui", 1, "7001"},
    {&album, {{"mervo_ctx_album!"}}, Ask::value, "mervo_val_full_result", 1, "1"},
    {&album, {{"mervo_ctx_album!"}}, Ask::value, "mervo_val_track_matched", 1, "2"},
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_track!matching"}}, Ask::value, "mervo_val_tui", 1, "7102"},
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_track!matching"}}, Ask::value, "TITLE/$DISPLAY", 1, "Reef"},
    // The reader named the role-less credit ARTIST and the content XID CONTENT.
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_artist!"}}, Ask::value, "NAME/$DISPLAY", 1, "The Waves"},
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_content!coverart"}}, Ask::value, "mervo_val_content", 1, "cover-1"},
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_content!coverart"}}, Ask::value, "_sdkmgr_val_xid_token", 1, "tok-1"},

    {&track, {}, Ask::child_count, "mervo_ctx_track!", 0, "1"},
    {&track, {{"mervo_ctx_track!"}}, Ask::value, "mervo_val_tracknumber", 1, "4"},
    {&track, {{"mervo_ctx_track!"}}, Ask::value, "mervo_val_duration", 1, "201000"},

    {&lyric, {}, Ask::child_count, "mervo_ctx_lyric!", 0, "2"},
    {&lyric, {{"mervo_ctx_lyric!", 2}}, Ask::value, "mervo_val_lyricist", 1, "Ann Writer"},

    // Video answers are lists of what their locators name.
    {&contributor, {}, Ask::child_count, "mervo_ctx_contributor!", 0, "1"},
    {&contributor, {{"mervo_ctx_contributor!"}}, Ask::value, "mervo_val_birth_date", 1, "1970-02-03"},
    {&contributor, {}, Ask::value, "mervo_val_rangecount", 1, "1"},
    {&video_product, {}, Ask::child_count, "mervo_ctx_video_product!", 0, "1"},
    {&video_product,
     {{"mervo_ctx_video_product!"}, {"mervo_ctx_title!off"}},
     Ask::value,
     "mervo_val_display",
     1,
     "Box"},
    {&video_product,
     {{"mervo_ctx_video_product!"}, {"mervo_ctx_video_disc!matched"}},
     Ask::value,
     "mervo_val_ordinal",
     1,
     "2"},
    {&video_work, {}, Ask::child_count, "mervo_ctx_video_work!", 0, "1"},
    {&video_work, {{"mervo_ctx_video_work!"}}, Ask::value, "mervo_val_plot_synopsis", 1, "A long way home."},
    {&video_work, {{"mervo_ctx_video_work!"}}, Ask::value, "$TUI_MATCH_PRODUCT", 1, "6000"},
    {&video_season, {}, Ask::child_count, "mervo_ctx_video_season!", 0, "1"},
    {&video_season, {{"mervo_ctx_video_season!"}}, Ask::value, "mervo_val_season_number", 1, "2"},
    {&video_series, {{"mervo_ctx_video_series!"}}, Ask::child_count, "mervo_ctx_video_season!", 0, "2"},

    {&tv_grid, {}, Ask::child_count, "mervo_ctx_tvairing!", 0, "1"},
    {&tv_grid, {{"mervo_ctx_tvairing!"}}, Ask::value, "mervo_val_date_start", 1, "2026-01-01T20:00"},
    {&tv_grid, {{"mervo_ctx_tvairing!"}, {"mervo_ctx_tvchannel!"}}, Ask::value, "mervo_val_channel_callsign", 1, "CN9"},

    {&suggestions, {}, Ask::value, "mervo_val_suggestion_title", 2, "Blues"},
    {&suggestions, {}, Ask::value, "mervo_val_rangeend", 1, "2"},

    // The acoustic match carries the full program in place of the grid item's stub.
    {&acr, {}, Ask::child_count, "_sdkmgr_ctx_acr_service_match!", 0, "1"},
    {&acr, {{"_sdkmgr_ctx_acr_service_match!"}}, Ask::value, "mervo_val_duration", 1, "30000"},
    {&acr,
     {{"_sdkmgr_ctx_acr_service_match!"}, {"mervo_ctx_tvairing!"}, {"mervo_ctx_tvprogram!"}, {"mervo_ctx_title!off"}},
     Ask::value,
     "mervo_val_display",
     1,
     "Evening News"},
};

struct Families : support::Responses {
    // The family's answer handed out for a request of its type, as a data-object handle.
    Handle answer(const Family& family) {
        std::ifstream file(std::string(MERVO_LOOKUP_ENGINE_DATA) + "/" + family.file);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_FALSE(text.str().empty()) << family.file;

        const engine::Context context = engine::Answers::context();
        vorn::Owned<sdkmgr_lookup_yelt_request> request = vorn::create<sdkmgr_lookup_yelt_request>();
        request->type_code = family.type;
        EXPECT_OK(context->requests.insert("q", std::move(request)));
        engine::Answers::raw_answer(context.get(), "q", text.str());
        void* object = nullptr;
        const sdkmgr_kmo_provider* table = nullptr;
        Handle handle;
        EXPECT_OK(_sdkmgr_lookup_yelt_result_get(context.get(), "q", &object, &table));
        if (object) {
            EXPECT_OK(_sdkmgr_kmo_create(sdkmgr_no_owner(), object, table, nullptr, nullptr, 0, handle.out()));
        }
        return handle;
    }
};

TEST_F(Families, AnswerTheirKeys) {
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.family->file) + " " + row.key + " #" + std::to_string(row.ordinal));
        const Handle response = answer(*row.family);
        ASSERT_TRUE(response);
        expect_row(response, row);
    }
}

// Every family renders through its render entry but the acoustic matches, which have none.
TEST_F(Families, RenderByTheirEntries) {
    for (const Family* family : {&album, &track, &lyric, &contributor, &video_product, &video_work, &video_season,
                                 &video_series, &tv_grid, &suggestions}) {
        SCOPED_TRACE(family->file);
        const Handle response = answer(*family);
        const char* text = nullptr;
        ASSERT_OK(mervo_manager_kmo_render(response.get(), 0, &text));
        EXPECT_NE(std::string(text), "");
        mervo_manager_string_free(text);
    }
    const Handle response = answer(acr);
    const char* text = nullptr;
    EXPECT_RESULT(mervo_manager_kmo_render(response.get(), 0, &text), 0x9080000B);
}

}  // namespace
