// How the answers of chained and follow-up requests end up in each request's own answer.
#include <string>
#include <utility>
#include <vector>

#include "followup_answers.h"

namespace {

using namespace engine::followup_answers;
using engine::Node;

// Each test builds a Made with its request and primary answers, calls run, then reads the merged
// answer of "q" back through primary and text.
struct Merges : engine::FollowUpAnswers {
    // Asks the follow-ups of "q", gives the follow-up context its answers, and merges them.
    static void run(Made& made, const Answered& followup_answers, const Slots& followup_slots = {}) {
        // The mask keeps only the top bit, so a result with that bit clear passes even when it is
        // not zero.
        EXPECT_EQ(_sdkmgr_lookup_yelt_followups_add(made.context.get(), made.request, made.followup) & 0x80000000, 0u);
        // These answers go into the follow-up context, while the answers given to make belong to
        // the primary one. They have to be in place after the follow-ups were added and before the
        // merge, which takes them from there.
        for (const auto& [ident, xml] : followup_answers) raw_answer(made.followup, ident, xml);
        for (const auto& [ident, type] : followup_slots) {
            ASSERT_OK(_sdkmgr_lookup_yelt_response_slot_add(made.followup, type, ident));
        }
        EXPECT_EQ(_sdkmgr_lookup_yelt_followups_merge(made.context.get(), made.request, made.followup) & 0x80000000,
                  0u);
    }

    // A failed lookup and a null value both give "none", so a row can expect an absent value with
    // the same comparison as a present one. The value is copied into the returned string, so the
    // result may outlive the node it was read from.
    static std::string text(vorn_hdo_node* node, const char* path, uint32_t ordinal = 0) {
        const char* found = nullptr;
        if (vorn_hdo_vxpath_get_string(node, path, nullptr, ordinal, &found) != 0 || !found) return "none";
        return found;
    }

    // EXPECT_OK is used because a fatal assertion cannot return from a function with a result.
    // When the read fails, the test goes on with whatever node holds.
    static Node primary(Made& made) {
        Node node;
        EXPECT_OK(_sdkmgr_lookup_yelt_response_get(made.context.get(), "q", node.out(), nullptr));
        return node;
    }
};

// The source name goes into both the attribute and the id, so a test can tell which answer
// arrived: "amg" gives DATASOURCE "amg" and IDSTR "amg-id".
std::string link_answer(const char* source, const char* code = "10000") {
    return std::string("<RESPONSE CODE=\"") + code + "\"><XID DATASOURCE=\"" + source + "\"><IDSTR>" + source +
           "-id</IDSTR></XID></RESPONSE>";
}

// The title is derived from the id, "a3" giving "Full a3" with the tag "ta3". The code can be
// changed alone, so that a row can send the very same album with an answer code that must keep it
// out.
std::string full_album(const std::string& tui, const char* code = "10001") {
    return std::string("<RESPONSE CODE=\"") + code + "\"><ALBUM><TUI><ID>" + tui + "</ID><TAG>t" + tui +
           "</TAG></TUI><TITLE><DISPLAY>Full " + tui + "</DISPLAY></TITLE></ALBUM></RESPONSE>";
}

// The request has slots for both LINK_q and EXTRA_q, but only LINK_q is answered. The absent extra
// answer must not keep the XID from reaching the album.
TEST_F(Merges, ASingleAlbumTakesItsLinksWhenItsExtraAnswerIsMissing) {
    Made made;
    ASSERT_NO_FATAL_FAILURE(
        make({"mervo_lookup_type_album",
              {},
              {},
              {{"q", "<RESPONSE CODE=\"10001\">" + album("a1") + "</RESPONSE>"}, {"LINK_q", link_answer("amg")}},
              {{"LINK_q", 0x1000503}, {"EXTRA_q", 0x2000503}}},
             made));
    // No follow-up answers are needed here: the link that is merged is the LINK_q answer already
    // given to make.
    run(made, {});
    EXPECT_EQ(text(primary(made).get(), "ALBUM/XID/$IDSTR"), "amg-id");
}

// The number at the end of a follow-up ident counts from the start of the range, not from the
// first album. With start 3, ALBUM_q_0 belongs to album 3; with start 2, LINK_q_0 belongs to album
// 2 and LINK_q_2 to album 4.
TEST_F(Merges, AlbumsOfARangeTakeTheirOwnAnswersInTheirOwnPlaces) {
    struct Row {
        const char* name;
        const char* start;
        const char* end;
        Answered answers;
        // Index 0 stands for ALBUM(1), so the third album is titles[2]. The album ids are not part
        // of a row because they must come out the same in all of them.
        std::vector<std::string> titles;  // of ALBUM 1..5 afterwards
        std::vector<std::string> xids;
    };
    // The second and third rows answer ALBUM_q_0 in ways that must change nothing: code 10004
    // although an album is present, and code 10001 with no album at all. The last row leaves out
    // LINK_q_1, so album 3 stays without a link and album 4 must still get its own rather than the
    // next one available.
    const Row rows[] = {
        {"the third album alone, in full",
         "3",
         "3",
         {{"ALBUM_q_0", full_album("a3")}, {"LINK_q_0", link_answer("third")}},
         {"none", "none", "Full a3", "none", "none"},
         {"none", "none", "third-id", "none", "none"}},
        {"a full answer that does not fit",
         "3",
         "3",
         {{"ALBUM_q_0", full_album("a3", "10004")}},
         {"none", "none", "none", "none", "none"},
         {"none", "none", "none", "none", "none"}},
        {"a full answer without album",
         "3",
         "3",
         {{"ALBUM_q_0", "<RESPONSE CODE=\"10001\"/>"}},
         {"none", "none", "none", "none", "none"},
         {"none", "none", "none", "none", "none"}},
        {"links of the second and fourth",
         "2",
         "4",
         {{"LINK_q_0", link_answer("second")}, {"LINK_q_2", link_answer("fourth")}},
         {"none", "none", "none", "none", "none"},
         {"none", "second-id", "none", "fourth-id", "none"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Made made;
        ASSERT_NO_FATAL_FAILURE(make(
            {"mervo_lookup_type_album",
             {{"mervo_lookup_data_result_range_start", row.start}, {"mervo_lookup_data_result_range_end", row.end}},
             {},
             {{"q", albums(5)}, {"LINK_q", coded("10002")}},
             {{"LINK_q", 0x1000503}}},
            made));
        run(made, row.answers);
        const Node merged = primary(made);
        std::vector<std::string> titles, xids, tuis;
        // vorn_hdo_child_get counts from zero, whereas the ordinals in paths such as ALBUM(1)
        // count from one. Fetching all five albums also proves that a merge does not drop one.
        for (uint32_t i = 0; i < 5; ++i) {
            Node found;
            ASSERT_OK(vorn_hdo_child_get(merged.get(), "ALBUM", i, found.out()));
            titles.push_back(text(found.get(), "TITLE/$DISPLAY"));
            xids.push_back(text(found.get(), "XID/$IDSTR"));
            tuis.push_back(text(found.get(), "TUI/$ID"));
        }
        EXPECT_EQ(titles, row.titles);
        EXPECT_EQ(xids, row.xids);
        // The ids must keep their order in every row, so an album in full has to take the place of
        // the short one instead of being appended at the end.
        EXPECT_EQ(tuis, (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5"}));
        // Match selection finds the album in full where the locator pointed.
        if (row.titles[2] != "none") {
            // Only the first row gets here. Selecting match 1 must give the third album, where the
            // range began, and not the first ALBUM in the answer, which has no title in that row.
            Node selected;
            ASSERT_OK(_sdkmgr_lookup_yelt_match_select(merged.get(), 1, selected.out(), nullptr));
            EXPECT_EQ(text(selected.get(), "TITLE/$DISPLAY"), "Full a3");
            EXPECT_EQ(text(selected.get(), "$FULL_RESULT"), "1");
        }
    }
}

// The first album names w1, w2 and w1 again, yet two answers are enough for a full result:
// WORK_q_0 brings w1 and WORK_q_1 brings w2. A repeated work therefore needs no answer of its own.
TEST_F(Merges, AlbumsWhoseWorksDidNotAllComeArePartial) {
    const std::string primary_answer =
        "<RESPONSE CODE=\"10001\">" + album("a1", {"w1", "w2", "w1"}) + album("a2") + "</RESPONSE>";
    const auto work = [](const char* tui) {
        return std::string(R"(<RESPONSE CODE="10000"><MEDIA_OBJECT TYPE="AUDIO_WORK"><TUI><ID>)") + tui +
               "</ID><TAG>g</TAG></TUI><AUDIO_WORK><TUI><ID>" + tui + "</ID></TUI><TITLE><DISPLAY>Work " + tui +
               "</DISPLAY></TITLE></AUDIO_WORK></MEDIA_OBJECT></RESPONSE>";
    };
    struct Row {
        const char* name;
        Answered answers;
        // A single value serves for both albums, because one work that did not come marks the
        // second album too, although only the first was given works.
        const char* full_result;  // of both albums
        const char* work_title;   // of the first track's work
    };
    // A work answered with code 50002 counts like one that never came. The works that did arrive
    // are merged all the same, so with w2 missing the first track still shows "Work w1" while the
    // albums are marked 0.
    const Row rows[] = {
        {"every work", {{"WORK_q_0", work("w1")}, {"WORK_q_1", work("w2")}}, "none", "Work w1"},
        {"the second work missing", {{"WORK_q_0", work("w1")}}, "0", "Work w1"},
        {"the first work missing", {{"WORK_q_1", work("w2")}}, "0", "none"},
        {"a work answered without success", {{"WORK_q_0", work("w1")}, {"WORK_q_1", coded("50002")}}, "0", "Work w1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Made made;
        ASSERT_NO_FATAL_FAILURE(make({"mervo_lookup_type_album",
                                      {},
                                      {{"mervo_lookup_option_class", "1"}},
                                      {{"q", primary_answer}, {"EXTRA_q", primary_answer}},
                                      {{"EXTRA_q", 0x2000503}}},
                                     made));
        run(made, row.answers);
        const Node merged = primary(made);
        // For a complete set the expected value is "none", not "1": the mark is written only when
        // something is lacking.
        EXPECT_EQ(text(merged.get(), "ALBUM(1)/$FULL_RESULT"), row.full_result);
        EXPECT_EQ(text(merged.get(), "ALBUM(2)/$FULL_RESULT"), row.full_result);
        // Steps without an ordinal take the first album and the first track, whose work is w1.
        // That is why only the row without WORK_q_0 expects "none".
        EXPECT_EQ(text(merged.get(), "ALBUM/TRACK/MEDIA_OBJECT/AUDIO_WORK/TITLE/$DISPLAY"), row.work_title);
    }
}

// Scores and locators point at nodes by path, and the merge writes their values onto the nodes
// they point at.
TEST_F(Merges, AlbumIdScoresAndLocatorsMarkTheNodesTheyName) {
    // ALBUM(7) and ALBUM(9) do not exist in this answer. Such entries must be passed over without
    // ending the work: the score of ALBUM(2) comes after the one for ALBUM(7) and must still
    // arrive. TRACK(2) is named by two locators, so its values have to be collected and not
    // overwritten.
    const std::string answer =
        R"(<RESPONSE CODE="10000"><ALBUMID_MATCH>)"
        R"(<ALBUM_SCORE MATCH_TYPE="toc"><XPATH>/ALBUM(1)</XPATH><VALUE>90</VALUE></ALBUM_SCORE>)"
        R"(<ALBUM_SCORE MATCH_TYPE="text"><XPATH>/ALBUM(7)</XPATH><VALUE>10</VALUE></ALBUM_SCORE>)"
        R"(<ALBUM_SCORE MATCH_TYPE="fp"><XPATH>/ALBUM(2)</XPATH><VALUE>70</VALUE></ALBUM_SCORE>)"
        R"(<ALBUMID_LOCATOR CODE="10001" IDENT="f1"><XPATH RANK="1">/ALBUM(1)/TRACK(2)</XPATH></ALBUMID_LOCATOR>)"
        R"(<ALBUMID_LOCATOR CODE="10002" IDENT="f2"><XPATH RANK="3">/ALBUM(1)/TRACK(2)</XPATH>)"
        R"(<XPATH RANK="4">/ALBUM(2)</XPATH><XPATH RANK="5">/ALBUM(9)</XPATH></ALBUMID_LOCATOR>)"
        R"(</ALBUMID_MATCH>)"
        R"(<ALBUM><TRACK><ORD>1</ORD></TRACK><TRACK><ORD>2</ORD></TRACK></ALBUM><ALBUM><TITLE>B</TITLE></ALBUM>)"
        R"(</RESPONSE>)";
    Made made;
    ASSERT_NO_FATAL_FAILURE(make({"mervo_lookup_type_albumid", {}, {}, {{"q", answer}}, {}}, made));
    run(made, {});
    const Node merged = primary(made);
    Node first, second, track;
    ASSERT_OK(vorn_hdo_child_get(merged.get(), "ALBUM", 0, first.out()));
    // Matches are numbered for each node separately. The f2 match is the second one on the first
    // album but the first on this album, so here its rank 4 stands with ORD 1.
    ASSERT_OK(vorn_hdo_child_get(merged.get(), "ALBUM", 1, second.out()));
    // Index 1 is the track that the locators call TRACK(2).
    ASSERT_OK(vorn_hdo_child_get(first.get(), "TRACK", 1, track.out()));
    // Values of one name stand together, each with the ORD of its match.
    EXPECT_EQ(
        xml(track.get(), "TRACK"),
        "<TRACK><ORD>2</ORD>"
        R"(<TRACK_MATCHED_IDENT ORD="1">f1</TRACK_MATCHED_IDENT><TRACK_MATCHED_IDENT ORD="2">f2</TRACK_MATCHED_IDENT>)"
        R"(<TRACK_MATCHED_RANK ORD="1">1</TRACK_MATCHED_RANK><TRACK_MATCHED_RANK ORD="2">3</TRACK_MATCHED_RANK>)"
        R"(<TRACK_MATCHED_CODE ORD="1">10001</TRACK_MATCHED_CODE><TRACK_MATCHED_CODE ORD="2">10002</TRACK_MATCHED_CODE>)"
        "</TRACK>");
    // A copy made with 0 leaves out the TRACK elements but keeps the album's plain values, so the
    // comparison below sees just what was added to the album itself.
    Node bare;
    ASSERT_OK(vorn_hdo_copy(first.get(), bare.out(), 0));
    // The album repeats the match values of its track and adds TRACK_MATCHED, whose text is the
    // ORD of the matched track. Both locators named TRACK(2), so it reads 2 twice, while the ORD
    // attributes still count the matches 1 and 2.
    EXPECT_EQ(
        xml(bare.get(), "ALBUM"),
        "<ALBUM><ALBUMID_MATCH_TYPE>toc</ALBUMID_MATCH_TYPE><ALBUMID_MATCH_SCORE>90</ALBUMID_MATCH_SCORE>"
        R"(<TRACK_MATCHED_IDENT ORD="1">f1</TRACK_MATCHED_IDENT><TRACK_MATCHED_IDENT ORD="2">f2</TRACK_MATCHED_IDENT>)"
        R"(<TRACK_MATCHED_RANK ORD="1">1</TRACK_MATCHED_RANK><TRACK_MATCHED_RANK ORD="2">3</TRACK_MATCHED_RANK>)"
        R"(<TRACK_MATCHED_CODE ORD="1">10001</TRACK_MATCHED_CODE><TRACK_MATCHED_CODE ORD="2">10002</TRACK_MATCHED_CODE>)"
        R"(<TRACK_MATCHED ORD="1">2</TRACK_MATCHED><TRACK_MATCHED ORD="2">2</TRACK_MATCHED></ALBUM>)");
    // The second album is named as a whole: it has no ORD, so nothing goes to the response.
    EXPECT_EQ(
        xml(second.get(), "ALBUM"),
        "<ALBUM><TITLE>B</TITLE><ALBUMID_MATCH_TYPE>fp</ALBUMID_MATCH_TYPE>"
        "<ALBUMID_MATCH_SCORE>70</ALBUMID_MATCH_SCORE>"
        R"(<TRACK_MATCHED_IDENT ORD="1">f2</TRACK_MATCHED_IDENT><TRACK_MATCHED_RANK ORD="1">4</TRACK_MATCHED_RANK>)"
        R"(<TRACK_MATCHED_CODE ORD="1">10002</TRACK_MATCHED_CODE></ALBUM>)");
    // This path has no ALBUM step, so it looks at values directly on the RESPONSE.
    EXPECT_EQ(text(merged.get(), "$TRACK_MATCHED_IDENT"), "none");
}

// A channel is recognised by ONID, TSID and SID together. The answer lists its channels in another
// order than the request, so matching by position would give the wrong idents.
TEST_F(Merges, TvChannelsTakeTheCallersIdentOfTheirDvbIds) {
    Made made;
    // The last number of each entry groups the values of one channel, and within a group their
    // order is free: group 1 gives its ident first. Group 2 has no SID, and neither has the 9/9
    // channel in the answer; agreeing on the other two ids is not enough for an ident.
    ASSERT_NO_FATAL_FAILURE(
        make({"mervo_lookup_type_tvchannel",
              {{"mervo_lookup_data_epg_onid", "1", 0},
               {"mervo_lookup_data_epg_tsid", "2", 0},
               {"mervo_lookup_data_epg_sid", "3", 0},
               {"mervo_lookup_data_epg_ident", "first", 0},
               {"mervo_lookup_data_epg_ident", "second", 1},
               {"mervo_lookup_data_epg_sid", "4", 1},
               {"mervo_lookup_data_epg_tsid", "2", 1},
               {"mervo_lookup_data_epg_onid", "1", 1},
               {"mervo_lookup_data_epg_onid", "9", 2},
               {"mervo_lookup_data_epg_tsid", "9", 2},
               {"mervo_lookup_data_epg_ident", "no sid", 2}},
              {},
              {{"q", R"(<RESPONSE CODE="10002">)"
                     R"(<TVCHANNEL><DVBIDS><ONID>1</ONID><TSID>2</TSID><SID>4</SID></DVBIDS></TVCHANNEL>)"
                     R"(<TVCHANNEL><DVBIDS><ONID>9</ONID><TSID>9</TSID></DVBIDS></TVCHANNEL>)"
                     R"(<TVCHANNEL><DVBIDS><ONID>1</ONID><TSID>2</TSID><SID>3</SID></DVBIDS></TVCHANNEL>)"
                     R"(</RESPONSE>)"}},
              {}},
             made));
    // Checked first, so that a request of another type fails here and not in the less telling
    // ident comparisons below.
    ASSERT_EQ(made.request->type_code & 0xFF, 0x63u);
    run(made, {});
    const Node merged = primary(made);
    // The first channel in the answer is 1/2/4, which the caller named "second"; the third is
    // 1/2/3, named "first".
    EXPECT_EQ(text(merged.get(), "TVCHANNEL(1)/$IDENT"), "second");
    EXPECT_EQ(text(merged.get(), "TVCHANNEL(2)/$IDENT"), "none");
    EXPECT_EQ(text(merged.get(), "TVCHANNEL(3)/$IDENT"), "first");
}

// The grid lists each program once, and its airings refer to it by id. After the merge the full
// program stands in every airing that refers to it, and the list at the top is gone.
TEST_F(Merges, TvGridProgramsMoveBelowTheirAirings) {
    Made made;
    // Program p1 is aired twice, so its title must end up in two places; moving it to the first
    // airing alone would leave the second without one. Channel c3 was not in the request and has
    // to stay without an IDENT.
    ASSERT_NO_FATAL_FAILURE(make(
        {"mervo_lookup_type_tvgrid",
         {{"mervo_lookup_data_tvchannel_tui", "c1", 0},
          {"mervo_lookup_data_epg_ident", "id1", 0},
          {"mervo_lookup_data_epg_ident", "id2", 1},
          {"mervo_lookup_data_tvchannel_tui", "c2", 1}},
         {},
         {{"q",
           R"(<RESPONSE CODE="10000"><TVGRID>)"
           R"(<TVPROGRAM><TUI><ID>p1</ID></TUI><TITLE>One</TITLE></TVPROGRAM>)"
           R"(<TVPROGRAM><TUI><ID>p2</ID></TUI><TITLE>Two</TITLE></TVPROGRAM>)"
           R"(<TVGRIDITEM><TVCHANNEL><TUI><ID>c1</ID></TUI></TVCHANNEL><TVPROGRAM><TUI><ID>p1</ID></TUI></TVPROGRAM>)"
           R"(</TVGRIDITEM>)"
           R"(<TVGRIDITEM><TVCHANNEL><TUI><ID>c2</ID></TUI></TVCHANNEL><TVPROGRAM><TUI><ID>p1</ID></TUI></TVPROGRAM>)"
           R"(</TVGRIDITEM>)"
           R"(<TVGRIDITEM><TVCHANNEL><TUI><ID>c3</ID></TUI></TVCHANNEL><TVPROGRAM><TUI><ID>p2</ID></TUI></TVPROGRAM>)"
           R"(</TVGRIDITEM>)"
           R"(</TVGRID></RESPONSE>)"}},
         {}},
        made));
    run(made, {});
    // The whole text is compared, so the places count as well: IDENT goes before the TUI of the
    // channel, and TITLE before the TUI of the program.
    EXPECT_EQ(answer(made.context.get(), "q"),
              R"(<RESPONSE CODE="10000"><TVGRID>)"
              R"(<TVGRIDITEM><TVCHANNEL><IDENT>id1</IDENT><TUI><ID>c1</ID></TUI></TVCHANNEL>)"
              R"(<TVPROGRAM><TITLE>One</TITLE><TUI><ID>p1</ID></TUI></TVPROGRAM></TVGRIDITEM>)"
              R"(<TVGRIDITEM><TVCHANNEL><IDENT>id2</IDENT><TUI><ID>c2</ID></TUI></TVCHANNEL>)"
              R"(<TVPROGRAM><TITLE>One</TITLE><TUI><ID>p1</ID></TUI></TVPROGRAM></TVGRIDITEM>)"
              R"(<TVGRIDITEM><TVCHANNEL><TUI><ID>c3</ID></TUI></TVCHANNEL>)"
              R"(<TVPROGRAM><TITLE>Two</TITLE><TUI><ID>p2</ID></TUI></TVPROGRAM></TVGRIDITEM>)"
              R"(</TVGRID></RESPONSE>)");
}

// Follow-up idents are numbered by the place of the relation in the answer, counted from zero:
// DVDCASE is 0, POSTER 1, MEDIA_OBJECT 2 and SERIES 3. The relations without an answer keep their
// numbers, so the series is found under OBJECT_q_3 and LINK_q_3.
TEST_F(Merges, RelatedObjectsJoinInFullAndASkippedRelationStopsNothing) {
    const std::string relations =
        R"(<RESPONSE CODE="10002"><DVD_SET><TITLE>Stub</TITLE></DVD_SET>)"
        R"(<IDRELATION><OBJECT_TYPE>DVDCASE</OBJECT_TYPE><TUI><ID>d</ID><TAG>dt</TAG></TUI></IDRELATION>)"
        R"(<IDRELATION><OBJECT_TYPE>POSTER</OBJECT_TYPE><TUI><ID>p</ID><TAG>pt</TAG></TUI></IDRELATION>)"
        R"(<IDRELATION><OBJECT_TYPE>MEDIA_OBJECT</OBJECT_TYPE><TUI><ID>m</ID><TAG>mt</TAG></TUI></IDRELATION>)"
        R"(<IDRELATION><OBJECT_TYPE>SERIES</OBJECT_TYPE><TUI><ID>s</ID><TAG>st</TAG></TUI></IDRELATION>)"
        R"(</RESPONSE>)";
    Made made;
    ASSERT_NO_FATAL_FAILURE(make({"mervo_lookup_type_video_obj",
                                  {{"mervo_lookup_data_vid_xid_id", "x"}},
                                  {{"mervo_lookup_option_xids", "1"}},
                                  {{"q", relations}},
                                  {}},
                                 made));
    // The media object's answer did not come.
    run(made, {{"OBJECT_q_0", R"(<RESPONSE CODE="10001"><DVD_SET><TITLE>Case</TITLE></DVD_SET></RESPONSE>)"},
               {"LINK_q_0", link_answer("case", "10000")},
               {"OBJECT_q_3", R"(<RESPONSE CODE="10001"><SERIES><TITLE>Show</TITLE></SERIES></RESPONSE>)"},
               {"LINK_q_3", link_answer("show", "10000")}});
    const Node merged = primary(made);
    // The DVD_SET that was there from the start stays first and unmarked. The one fetched for the
    // DVDCASE relation is added after it, with FULL_RESULT 1 and with the link of the same number
    // inside it.
    EXPECT_EQ(text(merged.get(), "DVD_SET(1)/$TITLE"), "Stub");
    EXPECT_EQ(text(merged.get(), "DVD_SET(1)/$FULL_RESULT"), "none");
    EXPECT_EQ(text(merged.get(), "DVD_SET(2)/$TITLE"), "Case");
    EXPECT_EQ(text(merged.get(), "DVD_SET(2)/$FULL_RESULT"), "1");
    EXPECT_EQ(text(merged.get(), "DVD_SET(2)/XID/$IDSTR"), "case-id");
    EXPECT_EQ(text(merged.get(), "SERIES/$TITLE"), "Show");
    EXPECT_EQ(text(merged.get(), "SERIES/$FULL_RESULT"), "1");
    EXPECT_EQ(text(merged.get(), "SERIES/XID/$IDSTR"), "show-id");
    // No MEDIA_OBJECT is made up for the answer that is missing, and the series behind it has
    // still been joined.
    EXPECT_EQ(text(merged.get(), "MEDIA_OBJECT/$TITLE"), "none");
}

// With both options set, the AV_WORK object, the channel and the grid item are marked with
// FULL_RESULT 0. The AV_ADVERT object has the same element name and stays as it was, so TYPE
// decides for media objects.
TEST_F(Merges, AcousticMatchesMarkWhatThePruningOptionsLeftOut) {
    Made made;
    ASSERT_NO_FATAL_FAILURE(
        make({"mervo_lookup_type_acr",
              {},
              {{"mervo_lookup_option_prune_vid_work", "1"}, {"mervo_lookup_option_include_tvgrid", "1"}},
              {{"q", R"(<RESPONSE CODE="10000"><MEDIA_OBJECT TYPE="AV_WORK"/>)"
                     R"(<MEDIA_OBJECT TYPE="AV_ADVERT"/><TVCHANNEL/><TVGRIDITEM/></RESPONSE>)"}},
              {}},
             made));
    run(made, {});
    EXPECT_EQ(answer(made.context.get(), "q"),
              R"(<RESPONSE CODE="10000"><MEDIA_OBJECT TYPE="AV_WORK"><FULL_RESULT>0</FULL_RESULT></MEDIA_OBJECT>)"
              R"(<MEDIA_OBJECT TYPE="AV_ADVERT"/><TVCHANNEL><FULL_RESULT>0</FULL_RESULT></TVCHANNEL>)"
              R"(<TVGRIDITEM><FULL_RESULT>0</FULL_RESULT></TVGRIDITEM></RESPONSE>)");
}

// The answer holds an album and LINK_q holds a usable link, the same pair that is merged under
// code 10001. Code 10004 alone must stop the merge, and the text has to come back unchanged.
TEST_F(Merges, AnAnswerOfNoMatchIsLeftAlone) {
    const std::string none = "<RESPONSE CODE=\"10004\">" + album("a1") + "</RESPONSE>";
    Made made;
    ASSERT_NO_FATAL_FAILURE(make(
        {"mervo_lookup_type_album", {}, {}, {{"q", none}, {"LINK_q", link_answer("amg")}}, {{"LINK_q", 0x1000503}}},
        made));
    run(made, {});
    EXPECT_EQ(answer(made.context.get(), "q"), none);
}

}  // namespace
