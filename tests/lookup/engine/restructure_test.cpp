// Match selection and the restructuring of track, video and acoustic answers.
#include <string>
#include <vector>

#include "answers.h"

namespace {

using engine::Answers;
using engine::Node;

// Folds the outcomes into one comparable string: none for a null node or a failed look-up, empty
// for a look-up that succeeds without a string. Tests therefore expect none where a value must be
// absent. In the paths used here $NAME reads a child element's text, @NAME an attribute, and
// NAME(2) the second element of that name.
std::string text(vorn_hdo_node* node, const char* path) {
    const char* found = nullptr;
    if (!node || vorn_hdo_vxpath_get_string(node, path, nullptr, 0, &found) != 0) return "none";
    return found ? found : "empty";
}

// The matches of the path's last step below the node that the rest of it names.
uint32_t count(vorn_hdo_node* node, const std::string& path) {
    // TRACK(1)/ALBUM/TUI is split into the parent TRACK(1)/ALBUM and the last step TUI, so only
    // the children of that one parent are counted.
    const size_t last = path.rfind('/');
    // Declared outside the if because node borrows its pointer until the count is done.
    Node below;
    if (last != std::string::npos) {
        // A missing parent counts as zero matches and not as a test failure, so a zero expected
        // for a nested path does not prove that its parent exists.
        if (vorn_hdo_vxpath_get_node(node, path.substr(0, last).c_str(), nullptr, 0, below.out()) != 0) return 0;
        node = below.get();
    }
    uint32_t n = 0;
    // Without a slash last is npos, and npos + 1 wraps to 0, so substr hands over the whole path.
    EXPECT_OK(vorn_hdo_vxpath_count(node, path.substr(last + 1).c_str(), nullptr, &n));
    return n;
}

struct Restructure : Answers {};

// ---- Match selection ----

constexpr char two_albums[] =
    R"(<ALBUM><TUI><ID>100</ID></TUI><VXUID>v100</VXUID><TITLE><DISPLAY>First</DISPLAY></TITLE>
    <TRACK><ORD>7</ORD><TUI><ID>171</ID></TUI></TRACK><TRACK><ORD>8</ORD><TUI><ID>181</ID></TUI><VXUID>t181</VXUID></TRACK></ALBUM>
  <ALBUM><TUI><ID>200</ID></TUI><TITLE><DISPLAY>Second</DISPLAY></TITLE><TRACK><ORD>2</ORD></TRACK></ALBUM>
  <ALBUM><TUI><ID>100</ID></TUI><TITLE><DISPLAY>Third</DISPLAY></TITLE><TRACK><ORD>3</ORD></TRACK></ALBUM>)";

// Ranks follow the vector's order from 1, so two entries get RANK 1 and 2. The entries are
// inserted as markup, without escaping.
std::string locators(const std::vector<std::string>& inner) {
    std::string text = "<ALBUM_MATCH>";
    for (size_t i = 0; i < inner.size(); ++i) {
        text += "<ALBUM_LOCATOR RANK=\"" + std::to_string(i + 1) + "\">" + inner[i] + "</ALBUM_LOCATOR>";
    }
    return text + "</ALBUM_MATCH>";
}

// The first and third album share TUI 100, so that identifier alone cannot tell them apart; the
// second track of the first album has both a TUI and a VXUID. The rows go through the ways a
// locator can name one of these, and what happens when there is no locator list at all.
TEST_F(Restructure, MatchSelectionFindsTheAlbumAndTrackThatALocatorNames) {
    struct Row {
        const char* name;
        std::string response;
        // Counts from 1 within the range. With a faked range starting at 3 the response still
        // holds the locators before it, so index 1 means locator 3 and gives Third. A range
        // without that mark does not shift anything: index 2 is the second locator although START
        // is 3.
        uint32_t index;
        const char* album;
        // Holds the track's ORD and not its position: TRACK(2) of the first album has ORD 8, so 8
        // is expected. It is none when the locator names only an album.
        const char* track;  // TRACK_MATCHED on the locator
        // Follows the response code in these rows: 1 under code 10001 and 0 under 10002.
        const char* full;
    };
    const std::string code1 = R"(<RESPONSE CODE="10001">)", code2 = R"(<RESPONSE CODE="10002">)";
    // In the row with TUI 100 and ORD 3 the first album has the right TUI but only tracks 7 and 8,
    // so the search must go on to the third. In the last row the response has no locators and the
    // albums themselves are the list.
    const std::vector<Row> rows = {
        {"xpath to a track", code1 + locators({"<XPATH>/ALBUM(1)/TRACK(2)</XPATH>"}) + two_albums + "</RESPONSE>", 1,
         "First", "8", "1"},
        {"xpath to an album", code2 + locators({"<XPATH>/ALBUM(2)</XPATH>"}) + two_albums + "</RESPONSE>", 1, "Second",
         "none", "0"},
        {"track tui", code2 + locators({"<TUI><ID>181</ID></TUI>"}) + two_albums + "</RESPONSE>", 1, "First", "8", "0"},
        {"album tui", code2 + locators({"<TUI><ID>200</ID></TUI>"}) + two_albums + "</RESPONSE>", 1, "Second", "none",
         "0"},
        {"album tui and ord", code2 + locators({"<TUI><ID>100</ID></TUI><ORD>3</ORD>"}) + two_albums + "</RESPONSE>", 1,
         "Third", "3", "0"},
        {"track vxuid", code2 + locators({"<VXUID>t181</VXUID>"}) + two_albums + "</RESPONSE>", 1, "First", "8", "0"},
        {"album vxuid", code2 + locators({"<VXUID>v100</VXUID>"}) + two_albums + "</RESPONSE>", 1, "First", "none",
         "0"},
        {"faked range",
         code2 + R"(<RANGE faked="1"><START>3</START><END>3</END></RANGE>)" +
             locators({"<XPATH>/ALBUM(1)</XPATH>", "<XPATH>/ALBUM(2)</XPATH>", "<XPATH>/ALBUM(3)</XPATH>"}) +
             two_albums + "</RESPONSE>",
         1, "Third", "none", "0"},
        {"range of the service",
         code2 + R"(<RANGE><START>3</START></RANGE>)" +
             locators({"<XPATH>/ALBUM(1)</XPATH>", "<XPATH>/ALBUM(2)</XPATH>"}) + two_albums + "</RESPONSE>",
         2, "Second", "none", "0"},
        {"search match",
         code2 + R"(<SEARCH_MATCH><MATCH_LOCATOR RANK="1"><TUI><ID>200</ID></TUI></MATCH_LOCATOR></SEARCH_MATCH>)" +
             two_albums + "</RESPONSE>",
         1, "Second", "none", "0"},
        {"the response as its list", code1 + two_albums + "</RESPONSE>", 3, "Third", "none", "1"},
    };
    for (const Row& row : rows) {
        // Parsed anew for each row, since the selection writes TRACK_MATCHED and FULL_RESULT into
        // the nodes it returns.
        const Node response = tree(row.response);
        Node album, locator;
        ASSERT_OK(_sdkmgr_lookup_yelt_match_select(response.get(), row.index, album.out(), locator.out())) << row.name;
        EXPECT_EQ(text(album.get(), "TITLE/$DISPLAY"), row.album) << row.name;
        EXPECT_EQ(text(locator.get(), "$TRACK_MATCHED"), row.track) << row.name;
        EXPECT_EQ(text(album.get(), "$FULL_RESULT"), row.full) << row.name;
    }
}

// The first locator has an unknown TUI and the second no identifier. The third fails both ways:
// the first album has no ninth track, and neither album with TUI 100 has a track with ORD 5. Index
// 4 lies past the end of the list.
TEST_F(Restructure, MatchSelectionRefusesWhatNamesNothing) {
    const Node response = tree(std::string(R"(<RESPONSE CODE="10002">)") +
                               locators({"<TUI><ID>999</ID></TUI>", "<TITLE>no id</TITLE>",
                                         "<XPATH>/ALBUM(1)/TRACK(9)</XPATH><TUI><ID>100</ID></TUI><ORD>5</ORD>"}) +
                               two_albums + "</RESPONSE>");
    Node album;
    // Index 0 and a null response are argument errors, unlike an index that leads to nothing.
    EXPECT_RESULT(_sdkmgr_lookup_yelt_match_select(response.get(), 0, album.out(), nullptr), 0x90800001);
    EXPECT_RESULT(_sdkmgr_lookup_yelt_match_select(nullptr, 1, album.out(), nullptr), 0x90800001);
    for (const uint32_t index : {1u, 2u, 3u, 4u}) {
        const vorn_result result = _sdkmgr_lookup_yelt_match_select(response.get(), index, album.out(), nullptr);
        // Only the low 16 bits are compared, so the upper part of the code may vary with the way
        // the search failed.
        EXPECT_EQ(result & 0xFFFF, 0x0003u) << index << " " << code(result);
        // The node is shared by all rounds, so it must still be empty after every failed call.
        EXPECT_FALSE(album) << index;
    }
}

// ---- Tracks ----

std::string track(const char* ord, const char* tui, const char* title, const char* artist = nullptr) {
    std::string text = std::string("<TRACK><ORD>") + ord + "</ORD><TUI><ID>" + tui + "</ID></TUI><TITLE><DISPLAY>" +
                       title + "</DISPLAY></TITLE>";
    if (artist) text += std::string("<CREDIT><NAME><DISPLAY>") + artist + "</DISPLAY></NAME></CREDIT>";
    return text + "</TRACK>";
}

// Takes finished track markup, usually from track(), and puts it after the album's own credit.
std::string album(const char* tui, const char* title, const std::string& tracks, const char* artist = nullptr) {
    std::string text =
        std::string("<ALBUM><TUI><ID>") + tui + "</ID></TUI><TITLE><DISPLAY>" + title + "</DISPLAY></TITLE>";
    if (artist) text += std::string("<CREDIT><NAME><DISPLAY>") + artist + "</DISPLAY></NAME></CREDIT>";
    return text + tracks + "</ALBUM>";
}

// A response as the reader leaves it: role-less credits are ARTISTs.
Node read_response(sdkmgr_lookup_yelt_context* context, const std::string& xml) {
    // Stores the text as the raw answer of request t and fetches it back through the reader. A
    // plain tree() would keep the CREDIT elements, and the paths through ARTIST below would find
    // nothing.
    Answers::raw_answer(context, "t", xml);
    Node node;
    EXPECT_OK(_sdkmgr_lookup_yelt_response_get(context, "t", node.out(), nullptr));
    return node;
}

// The locators name track 2 before track 1, so Reef has to come out ahead of Shore: the order of
// the matches counts, not that of the album.
TEST_F(Restructure, TwoMatchesInOneAlbumBecomeTwoTracksEachWithTheAlbum) {
    const engine::Context context = this->context();
    const Node response =
        read_response(context.get(),
                      R"(<RESPONSE CODE="10002">)" +
                          locators({"<XPATH>/ALBUM(1)/TRACK(2)</XPATH>", "<XPATH>/ALBUM(1)/TRACK(1)</XPATH>"}) +
                          album("100", "Blue", track("1", "11", "Shore", "Waves") + track("2", "12", "Reef", "Waves")) +
                          "</RESPONSE>");
    ASSERT_OK(_sdkmgr_lookup_yelt_track_response_build(response.get()));
    // The album is no longer a child of the response; it now hangs below its tracks, without a
    // track list of its own.
    EXPECT_EQ(count(response.get(), "ALBUM"), 0u);
    ASSERT_EQ(count(response.get(), "TRACK"), 2u);
    EXPECT_EQ(text(response.get(), "TRACK(1)/TITLE/$DISPLAY"), "Reef");
    EXPECT_EQ(text(response.get(), "TRACK(2)/TITLE/$DISPLAY"), "Shore");
    for (const char* at : {"TRACK(1)", "TRACK(2)"}) {
        const std::string base = at;
        EXPECT_EQ(text(response.get(), (base + "/ALBUM/TITLE/$DISPLAY").c_str()), "Blue") << at;
        EXPECT_EQ(count(response.get(), base + "/ALBUM/TRACK"), 0u) << at;
        EXPECT_EQ(text(response.get(), (base + "/$ORD").c_str()), "none") << at;
        EXPECT_EQ(text(response.get(), (base + "/$FULL_RESULT").c_str()), "0") << at;
        // The album carries the track's TUI beside its own.
        EXPECT_EQ(count(response.get(), base + "/ALBUM/TUI"), 2u) << at;
    }
    // TUI(1) is the album's own 100, and TUI(2) is the one of the matched track, here 12 for Reef.
    EXPECT_EQ(text(response.get(), "TRACK(1)/ALBUM/TUI(2)/$ID"), "12");
    EXPECT_EQ(text(response.get(), "@CODE"), "10002");
}

// Titles and artists that differ only in case, Shore and SHORE, Waves and waves, count as one
// recording, so two locators give a single track.
TEST_F(Restructure, OneRecordingOnTwoAlbumsIsOneTrackWithBothAlbumsAndNoTui) {
    const engine::Context context = this->context();
    const Node response = read_response(
        context.get(), R"(<RESPONSE CODE="10002">)" + locators({"<TUI><ID>11</ID></TUI>", "<TUI><ID>21</ID></TUI>"}) +
                           album("100", "Blue", track("1", "11", "Shore", "Waves")) +
                           album("200", "Best of", track("5", "21", "SHORE", "waves")) + "</RESPONSE>");
    ASSERT_OK(_sdkmgr_lookup_yelt_track_response_build(response.get()));
    ASSERT_EQ(count(response.get(), "TRACK"), 1u);
    EXPECT_EQ(count(response.get(), "TRACK/ALBUM"), 2u);
    // The two source tracks had different TUIs, 11 and 21, so the merged track has none. They live
    // on as the second TUI of the albums they came from.
    EXPECT_EQ(count(response.get(), "TRACK/TUI"), 0u);
    EXPECT_EQ(text(response.get(), "TRACK/ALBUM(1)/TITLE/$DISPLAY"), "Blue");
    EXPECT_EQ(text(response.get(), "TRACK/ALBUM(2)/TITLE/$DISPLAY"), "Best of");
    EXPECT_EQ(text(response.get(), "TRACK/ALBUM(2)/TUI(2)/$ID"), "21");
}

// The tracks name no artist, so the comparison has to fall back on the album's. Three matches
// titled Shore then make two tracks: Waves alone, and Stones with both albums 200 and 300.
TEST_F(Restructure, EqualTitlesByDifferentArtistsStayApartAndTakeTheAlbumsArtist) {
    const engine::Context context = this->context();
    const Node response = read_response(
        context.get(), R"(<RESPONSE CODE="10002">)" +
                           locators({"<TUI><ID>11</ID></TUI>", "<TUI><ID>21</ID></TUI>", "<TUI><ID>31</ID></TUI>"}) +
                           album("100", "Blue", track("1", "11", "Shore"), "Waves") +
                           album("200", "Grey", track("1", "21", "Shore"), "Stones") +
                           album("300", "Grey again", track("1", "31", "Shore"), "Stones") + "</RESPONSE>");
    ASSERT_OK(_sdkmgr_lookup_yelt_track_response_build(response.get()));
    ASSERT_EQ(count(response.get(), "TRACK"), 2u);
    // The artist is also written to the track, which had none in the answer.
    EXPECT_EQ(text(response.get(), "TRACK(1)/ARTIST/NAME/$DISPLAY"), "Waves");
    EXPECT_EQ(text(response.get(), "TRACK(2)/ARTIST/NAME/$DISPLAY"), "Stones");
    EXPECT_EQ(count(response.get(), "TRACK(1)/ALBUM"), 1u);
    EXPECT_EQ(count(response.get(), "TRACK(2)/ALBUM"), 2u);
}

// The first locator names a track that lies directly below the response and the second an album
// track with the same title and artist. The album is attached to the first track; the different
// ORDs, 4 and 1, and TUIs do not keep them apart.
TEST_F(Restructure, ATrackBelowTheResponseStaysAndTakesAlbumsOfItsRecording) {
    const engine::Context context = this->context();
    const Node response =
        read_response(context.get(), R"(<RESPONSE CODE="10002">)" +
                                         locators({"<XPATH>/TRACK(1)</XPATH>", "<XPATH>/ALBUM(1)/TRACK(1)</XPATH>"}) +
                                         track("4", "41", "Shore", "Waves") +
                                         album("100", "Blue", track("1", "11", "Shore", "Waves")) + "</RESPONSE>");
    ASSERT_OK(_sdkmgr_lookup_yelt_track_response_build(response.get()));
    ASSERT_EQ(count(response.get(), "TRACK"), 1u);
    EXPECT_EQ(count(response.get(), "TRACK/ALBUM"), 1u);
    // The attached album comes without its tracks, otherwise the recording would appear again
    // below itself.
    EXPECT_EQ(count(response.get(), "TRACK/ALBUM/TRACK"), 0u);
    EXPECT_EQ(text(response.get(), "TRACK/ALBUM/TITLE/$DISPLAY"), "Blue");
}

// TUI 100 belongs to the album, so the locator leads to no track. The build still succeeds and
// reports this by changing the code from 10001 to 10004.
TEST_F(Restructure, ATrackAnswerWithoutUsableMatchesHasNoMatch) {
    const engine::Context context = this->context();
    const Node response =
        read_response(context.get(), R"(<RESPONSE CODE="10001">)" + locators({"<TUI><ID>100</ID></TUI>"}) +
                                         album("100", "Blue", track("1", "11", "Shore")) + "</RESPONSE>");
    ASSERT_OK(_sdkmgr_lookup_yelt_track_response_build(response.get()));
    EXPECT_EQ(text(response.get(), "@CODE"), "10004");
    // Nothing was moved: the album lies where it was.
    EXPECT_EQ(count(response.get(), "ALBUM/TRACK"), 1u);
}

// The locator names the second album, so the mark belongs there and not on the first album in the
// document.
TEST_F(Restructure, TheTrackMatchedMarkGoesOnTheFirstMatchWithItsOrdinal) {
    const Node response = tree(std::string(R"(<RESPONSE CODE="10001">)") + locators({"<XPATH>/ALBUM(2)</XPATH>"}) +
                               two_albums + "</RESPONSE>");
    sdkmgr_lookup_yelt_request request;
    // Without the side value the call succeeds and adds nothing.
    ASSERT_OK(_sdkmgr_lookup_yelt_track_matched_mark(&request, response.get()));
    EXPECT_EQ(count(response.get(), "ALBUM/$TRACK_MATCHED"), 0u);
    ASSERT_OK(request.side_values.insert("mervo_lookup_data_track_matched", "4"));
    ASSERT_OK(_sdkmgr_lookup_yelt_track_matched_mark(&request, response.get()));
    EXPECT_EQ(text(response.get(), "ALBUM(2)/$TRACK_MATCHED"), "4");
    // The value is changed and the same tree marked again: the existing mark must be overwritten,
    // leaving one element with 6 and not a second one beside the 4.
    ASSERT_OK(request.side_values.remove("mervo_lookup_data_track_matched"));
    ASSERT_OK(request.side_values.insert("mervo_lookup_data_track_matched", "6"));
    ASSERT_OK(_sdkmgr_lookup_yelt_track_matched_mark(&request, response.get()));
    EXPECT_EQ(text(response.get(), "ALBUM(2)/$TRACK_MATCHED"), "6");
    EXPECT_EQ(text(response.get(), "ALBUM(2)/$TRACK_MATCHED/@ORD"), "1");
    EXPECT_EQ(count(response.get(), "ALBUM(2)/$TRACK_MATCHED"), 1u);
}

// ---- Video ----

const char* product = "mervo_ctx_response_video_product";

// The parsed answer goes out of scope on return, so the built tree has to stand without it. Tests
// that expect an error, or that compare with the answer itself, call the builder directly.
Node video(const std::string& xml, const char* context, const sdkmgr_lookup_yelt_request* request = nullptr) {
    const Node response = Answers::tree(xml);
    Node built;
    EXPECT_OK(_sdkmgr_lookup_yelt_video_response_build(request, response.get(), context, built.out()));
    return built;
}

// Code 10004 decides alone: the locator and the set in the answer are not carried over. START, END
// and COUNT become RANGE_START, RANGE_END and RANGE_TOTAL, with zeros kept. The whole output is
// compared, so an extra element would fail the test.
TEST_F(Restructure, AVideoAnswerWithoutMatchHasRangeValuesOnlyWhenTheServiceSentARange) {
    const Node with_range =
        video(R"(<RESPONSE CODE="10004"><RANGE><START>1</START><END>0</END><COUNT>0</COUNT></RANGE>)"
              R"(<DVD_MATCH><DVD_LOCATOR RANK="1"><XPATH>/DVD_SET(1)</XPATH></DVD_LOCATOR></DVD_MATCH>)"
              R"(<DVD_SET/></RESPONSE>)",
              product);
    EXPECT_EQ(
        xml(with_range.get(), "R"),
        R"(<R CODE="10004"><RANGE_START>1</RANGE_START><RANGE_END>0</RANGE_END><RANGE_TOTAL>0</RANGE_TOTAL></R>)");
    const Node without = video(R"(<RESPONSE CODE="10004"><DVD_SET/></RESPONSE>)", product);
    EXPECT_EQ(xml(without.get(), "R"), R"(<R CODE="10004"/>)");
}

// Results follow the locators, so the second set, B, comes first, while the positions in the
// XPATHs still refer to the answer as it arrived. Locators 2 and 3 name two discs of set A, which
// therefore appears twice.
TEST_F(Restructure, EachVideoLocatorFindsTheObjectItNamedInTheAnswerAsSent) {
    sdkmgr_lookup_yelt_request request;
    // The wanted aspect ratio reaches the builder through the request's side values. It fits B
    // with 16:9 but not A with 1.33:1, which is why only B gets MATCHED_ASPECT.
    ASSERT_OK(request.side_values.insert("mervo_lookup_data_vid_aspect_ratio", "widescreen"));
    const Node built = video(
        R"(<RESPONSE CODE="10002"><DVD_MATCH>)"
        R"(<DVD_LOCATOR RANK="1"><XPATH>/DVD_SET(2)</XPATH><COMMERCETYPE ID="retail"/></DVD_LOCATOR>)"
        R"(<DVD_LOCATOR RANK="2"><XPATH>/DVD_SET(1)/DVD(2)</XPATH></DVD_LOCATOR>)"
        R"(<DVD_LOCATOR RANK="3"><XPATH>/DVD_SET(1)/DVD(1)</XPATH></DVD_LOCATOR>)"
        R"(</DVD_MATCH>)"
        R"(<DVD_SET><TITLE>A</TITLE><ASPECT_RATIO>1.33:1</ASPECT_RATIO><DVD><ORD>1</ORD></DVD><DVD><ORD>2</ORD></DVD></DVD_SET>)"
        R"(<DVD_SET><TITLE>B</TITLE><ASPECT_RATIO>16:9</ASPECT_RATIO></DVD_SET></RESPONSE>)",
        product, &request);
    EXPECT_EQ(text(built.get(), "@CODE"), "10002");
    // The answer has no RANGE, so the end is taken from the three matches.
    EXPECT_EQ(text(built.get(), "$RANGE_END"), "3");
    ASSERT_EQ(count(built.get(), "DVD_SET"), 3u);
    EXPECT_EQ(text(built.get(), "DVD_SET(1)/$TITLE"), "B");
    // The mark goes on the element the locator names: the set itself here, a disc within the set
    // for the other two results.
    EXPECT_EQ(text(built.get(), "DVD_SET(1)/@MATCHED"), "1");
    EXPECT_EQ(text(built.get(), "DVD_SET(1)/@MATCHED_ASPECT"), "1");
    // Taken from the locator's COMMERCETYPE attribute, not from the set.
    EXPECT_EQ(text(built.get(), "DVD_SET(1)/$COMMERCE_TYPE"), "retail");
    EXPECT_EQ(text(built.get(), "DVD_SET(1)/$locator_xpath"), "/DVD_SET(2)");
    EXPECT_EQ(text(built.get(), "DVD_SET(1)/$FULL_RESULT"), "0");
    // The same set twice: each result shows its own disc as matched.
    for (const auto& [at, matched, other] :
         {std::tuple{"DVD_SET(2)", "DVD(2)", "DVD(1)"}, std::tuple{"DVD_SET(3)", "DVD(1)", "DVD(2)"}}) {
        const std::string base = at;
        EXPECT_EQ(text(built.get(), (base + "/$TITLE").c_str()), "A") << at;
        EXPECT_EQ(text(built.get(), (base + "/@MATCHED_ASPECT").c_str()), "none") << at;
        EXPECT_EQ(text(built.get(), (base + "/" + matched + "/@MATCHED").c_str()), "1") << at;
        EXPECT_EQ(text(built.get(), (base + "/" + other + "/@MATCHED").c_str()), "none") << at;
    }
}

// A relation gives an object type and an identifier. DVDCASE leads to a DVD_SET, here by VXUID x9,
// and MEDIA_OBJECT with TUI 5 must pass over the object with TUI 4. PODCAST adds nothing to the
// result.
TEST_F(Restructure, VideoObjectsFoundByIdentifierTakeTheirElementFromTheRelation) {
    const Node built =
        video(R"(<RESPONSE CODE="10001">)"
              R"(<IDRELATION><OBJECT_TYPE>MEDIA_OBJECT</OBJECT_TYPE><TUI><ID>5</ID></TUI></IDRELATION>)"
              R"(<IDRELATION><OBJECT_TYPE>DVDCASE</OBJECT_TYPE><VXUID>x9</VXUID></IDRELATION>)"
              R"(<IDRELATION><OBJECT_TYPE>PODCAST</OBJECT_TYPE><TUI><ID>7</ID></TUI></IDRELATION>)"
              R"(<DVD_SET><VXUID>x9</VXUID><AV_WORK/></DVD_SET>)"
              R"(<MEDIA_OBJECT><TUI><ID>4</ID></TUI></MEDIA_OBJECT>)"
              R"(<MEDIA_OBJECT><TUI><ID>5</ID></TUI><AV_WORK><TITLE>W</TITLE></AV_WORK></MEDIA_OBJECT></RESPONSE>)",
              "mervo_ctx_response_video_object");
    EXPECT_EQ(text(built.get(), "@CODE"), "10001");
    ASSERT_EQ(count(built.get(), "MEDIA_OBJECT"), 1u);
    // For a media object the values go on its AV_WORK, and 5 is the TUI of the object around it.
    EXPECT_EQ(text(built.get(), "MEDIA_OBJECT/AV_WORK/$TUI_MATCH_PRODUCT"), "5");
    EXPECT_EQ(text(built.get(), "MEDIA_OBJECT/AV_WORK/$FULL_RESULT"), "1");
    EXPECT_EQ(text(built.get(), "MEDIA_OBJECT/$FULL_RESULT"), "none");
    ASSERT_EQ(count(built.get(), "DVD_SET"), 1u);
    EXPECT_EQ(text(built.get(), "DVD_SET/$FULL_RESULT"), "1");
    // This set was found by its VXUID and has no TUI, so its work gets no such value; FULL_RESULT
    // stays on the set.
    EXPECT_EQ(text(built.get(), "DVD_SET/AV_WORK/$TUI_MATCH_PRODUCT"), "none");
}

// The search locator has only a path and the other only a TUI, yet both lead to the second object.
// As the path locator carries no TUI, the expected 5 has to come from the object.
TEST_F(Restructure, UnderTheWorkContextTheAvWorkTakesItsObjectsTuiHoweverTheObjectWasFound) {
    const char* objects = R"(<MEDIA_OBJECT><TUI><ID>4</ID></TUI></MEDIA_OBJECT>)"
                          R"(<MEDIA_OBJECT><TUI><ID>5</ID></TUI><AV_WORK><TITLE>W</TITLE></AV_WORK></MEDIA_OBJECT>)";
    for (const char* locator :
         {R"(<SEARCH_MATCH><MATCH_LOCATOR RANK="1"><XPATH>/MEDIA_OBJECT(2)</XPATH></MATCH_LOCATOR></SEARCH_MATCH>)",
          R"(<MATCH><MATCH_LOCATOR RANK="1"><TUI><ID>5</ID></TUI></MATCH_LOCATOR></MATCH>)"}) {
        SCOPED_TRACE(locator);
        const Node built = video(std::string(R"(<RESPONSE CODE="10001">)") + locator + objects + "</RESPONSE>",
                                 "mervo_ctx_response_video_work");
        ASSERT_EQ(count(built.get(), "MEDIA_OBJECT"), 1u);
        EXPECT_EQ(text(built.get(), "MEDIA_OBJECT/AV_WORK/$TUI_MATCH_PRODUCT"), "5");
        EXPECT_EQ(text(built.get(), "MEDIA_OBJECT/AV_WORK/$FULL_RESULT"), "1");
        EXPECT_EQ(text(built.get(), "MEDIA_OBJECT/$FULL_RESULT"), "none");
    }
}

// A missing CODE is an error of the call, while code 30001 is an answer in its own right: the call
// succeeds and returns the very same node, not a copy. Both calls pass a null request.
TEST_F(Restructure, AVideoAnswerWithoutCodeFailsAndAFailedOneIsHandedBack) {
    const Node no_code = tree("<RESPONSE><DVD_SET/></RESPONSE>");
    Node built;
    EXPECT_RESULT(_sdkmgr_lookup_yelt_video_response_build(nullptr, no_code.get(), product, built.out()), 0x90800401);
    const Node failed = tree(R"(<RESPONSE CODE="30001"><DVD_SET/></RESPONSE>)");
    ASSERT_OK(_sdkmgr_lookup_yelt_video_response_build(nullptr, failed.get(), product, built.out()));
    EXPECT_EQ(built.get(), failed.get());
}

// The lists are not added up. Two DVD locators beside one IDRELATION give 2, and one search
// locator beside two in MATCH gives 1. An empty DVD_MATCH is passed over, so the three relations
// count. Under code 10004 the result is 0 whatever the lists hold.
TEST_F(Restructure, VideoMatchesAreCountedFromTheFirstListThatHasThem) {
    struct Row {
        const char* xml;
        uint32_t code;
        uint32_t count;
    };
    for (
        const Row row : {
            Row{R"(<R><DVD_MATCH><DVD_LOCATOR/><DVD_LOCATOR/></DVD_MATCH><IDRELATION/></R>)", 10002, 2},
            Row{R"(<R><DVD_MATCH><DVD_LOCATOR/><DVD_LOCATOR/></DVD_MATCH></R>)", 10004, 0},
            Row{R"(<R><SEARCH_MATCH><MATCH_LOCATOR/></SEARCH_MATCH><MATCH><MATCH_LOCATOR/><MATCH_LOCATOR/></MATCH></R>)",
                10001, 1},
            Row{R"(<R><MATCH><MATCH_LOCATOR/><MATCH_LOCATOR/></MATCH></R>)", 10001, 2},
            Row{R"(<R><DVD_MATCH/><IDRELATION/><IDRELATION/><IDRELATION/></R>)", 10001, 3},
        }) {
        const Node response = tree(row.xml);
        // Starts at a value that no row expects, so a call that leaves the output unset fails even
        // where 0 is right.
        uint32_t n = 99;
        ASSERT_OK(_sdkmgr_lookup_yelt_video_match_count(response.get(), row.code, &n));
        EXPECT_EQ(n, row.count) << row.xml;
    }
}

// The strings need not be equal: 1.33:1 fits 4:3, and 16:9 fits widescreen in any letter case. An
// object without an aspect ratio fits nothing.
TEST_F(Restructure, AspectRatiosMatchByTheirFamily) {
    struct Row {
        const char* object;
        const char* wanted;
        bool matches;
    };
    for (const Row row : {Row{"<O><ASPECT_RATIO>1.33:1</ASPECT_RATIO></O>", "4:3", true},
                          Row{"<O><ASPECT_RATIO>1.33:1</ASPECT_RATIO></O>", "Widescreen", false},
                          Row{"<O><ASPECT_RATIO>16:9</ASPECT_RATIO></O>", "WIDESCREEN", true},
                          Row{"<O><ASPECT_RATIO>16:9</ASPECT_RATIO></O>", "4:3", false},
                          Row{"<O><TITLE>none</TITLE></O>", "widescreen", false}}) {
        const Node object = tree(row.object);
        EXPECT_EQ(_sdkmgr_lookup_yelt_aspect_ratio_match(object.get(), row.wanted), row.matches)
            << row.object << " " << row.wanted;
    }
}

// ---- Acoustic matches ----

TEST_F(Restructure, AcousticMatchesGatherTheirWorksAndFullGridItems) {
    // The locators are deliberately out of order: the one with ORD 1 comes second and must give
    // the first ACR_MATCH. Both grid locators are typed TVCHANNEL, but their identifiers, 1 and v,
    // occur nowhere else in the answer, so the grid items can only be reached through the XPATHs.
    const Node response = tree(
        R"(<RESPONSE CODE="10001"><ACR_MATCH>)"
        R"(<ACR_LOCATOR TYPE="TVCHANNEL"><ORD>2</ORD><TUI><ID>1</ID></TUI><XPATH>/TVGRID/TVGRIDITEM(1)</XPATH></ACR_LOCATOR>)"
        R"(<ACR_LOCATOR TYPE="AV_WORK"><ORD>1</ORD><TUI><ID>5</ID></TUI></ACR_LOCATOR>)"
        R"(<ACR_LOCATOR TYPE="TVCHANNEL"><ORD>3</ORD><VXUID>v</VXUID><XPATH>/TVGRID/TVGRIDITEM(2)</XPATH></ACR_LOCATOR>)"
        R"(</ACR_MATCH>)"
        R"(<MEDIA_OBJECT><AV_WORK><TUI><ID>4</ID></TUI></AV_WORK><AV_WORK><TUI><ID>5</ID></TUI><TITLE>W5</TITLE></AV_WORK></MEDIA_OBJECT>)"
        R"(<TVGRID><TVGRIDITEM><START>first</START><TVPROGRAM><TUI><ID>9</ID></TUI></TVPROGRAM></TVGRIDITEM>)"
        R"(<TVGRIDITEM><START>second</START><TVCHANNEL><TUI><ID>8</ID></TUI></TVCHANNEL></TVGRIDITEM></TVGRID>)"
        R"(<TVPROGRAM><TUI><ID>9</ID></TUI><TITLE>News</TITLE></TVPROGRAM>)"
        R"(<TVCHANNEL><TUI><ID>8</ID></TUI><NAME>One</NAME></TVCHANNEL></RESPONSE>)");
    Node built;
    ASSERT_OK(_sdkmgr_lookup_yelt_acr_response_build(nullptr, response.get(), "x", built.out()));
    ASSERT_EQ(count(built.get(), "ACR_MATCH"), 3u);
    // TUI 5 is matched against the works inside the media object, so the first work, with TUI 4,
    // is passed over.
    EXPECT_EQ(text(built.get(), "ACR_MATCH(1)/AV_WORK/$TITLE"), "W5");
    EXPECT_EQ(text(built.get(), "ACR_MATCH(2)/TVGRIDITEM/$START"), "first");
    // The grid item held only a stub with TUI 9; its title comes from the full TVPROGRAM with that
    // TUI at the end of the response.
    EXPECT_EQ(text(built.get(), "ACR_MATCH(2)/TVGRIDITEM/TVPROGRAM/$TITLE"), "News");
    // The full element takes the stub's place and is not put beside it.
    EXPECT_EQ(count(built.get(), "ACR_MATCH(2)/TVGRIDITEM/TVPROGRAM"), 1u);
    EXPECT_EQ(text(built.get(), "ACR_MATCH(3)/TVGRIDITEM/$START"), "second");
    // The channel is filled in the same way through TUI 8 of the stub in the grid item, not
    // through the VXUID on the locator.
    EXPECT_EQ(text(built.get(), "ACR_MATCH(3)/TVGRIDITEM/TVCHANNEL/$NAME"), "One");
    // The works stay in the response: several locators may name one.
    EXPECT_EQ(count(response.get(), "MEDIA_OBJECT/AV_WORK"), 2u);
}

// The faulty locator, one without an identifier and one without a type, follows a well-formed one.
// A builder that handled them one at a time could have changed the response before it reached the
// error.
TEST_F(Restructure, AnAcousticLocatorWithoutIdentifierOrTypeFailsBeforeAnythingMoves) {
    for (const char* locator : {R"(<ACR_LOCATOR TYPE="AV_WORK"><ORD>2</ORD></ACR_LOCATOR>)",
                                R"(<ACR_LOCATOR><ORD>2</ORD><TUI><ID>5</ID></TUI></ACR_LOCATOR>)"}) {
        const Node response = tree(std::string(R"(<RESPONSE CODE="10001"><ACR_MATCH>)") +
                                   R"(<ACR_LOCATOR TYPE="AV_WORK"><ORD>1</ORD><TUI><ID>5</ID></TUI></ACR_LOCATOR>)" +
                                   locator + "</ACR_MATCH></RESPONSE>");
        Node built;
        EXPECT_RESULT(_sdkmgr_lookup_yelt_acr_response_build(nullptr, response.get(), "x", built.out()), 0x90800401);
        // Both locators must still be in place, so a failed build leaves the caller's response as
        // it was.
        EXPECT_EQ(count(response.get(), "ACR_MATCH/ACR_LOCATOR"), 2u) << locator;
    }
}

}  // namespace
