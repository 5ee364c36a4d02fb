/*
 * Checks what data objects built from XML answer when asked for values, children and counts by
 * key. A table of documents, keys and expected answers runs through one loop, while separate tests
 * follow the child objects: their order, their life after the parent is let go, and their lookup
 * by track number or by match. The last test reaches into the tree behind an album and compares
 * the matched tracks with the nodes that a path evaluated on the same tree finds. Answers are
 * mostly compared as text, so one expected string can hold a value, a count, a type or a result
 * code.
 */
#include <string>
#include <vector>

#include "../objects.h"
#include "datatree/hdo/hdo.h"
#include "kmo/xml/object.h"

namespace {

using support::Kmo;

struct XmlObjects : support::Objects {};

// The one TRACK_MATCHED holds 2, the number of the second TRACK, so the matching key counts 1
// where the plain track key counts 3. IDENT stands only as an attribute of TRACK_MATCHED, never as
// an element, which tells the rows for mervo_val_ident and mervo_val_track_matched_ident apart.
constexpr const char* album_xml = R"(<ALBUM LANG="eng" SCRIPT="Latn">
  <TUI TAG="ABCDEF">12345</TUI>
  <TITLE_OFFICIAL><DISPLAY>Blue</DISPLAY></TITLE_OFFICIAL>
  <YEAR>1999</YEAR>
  <TRACK_MATCHED IDENT="m2">2</TRACK_MATCHED>
  <TRACK><TRACK_NUM>1</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>One</DISPLAY></TITLE_OFFICIAL></TRACK>
  <TRACK><TRACK_NUM>2</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>Two</DISPLAY></TITLE_OFFICIAL></TRACK>
  <TRACK><TRACK_NUM>3</TRACK_NUM><TITLE_OFFICIAL><DISPLAY>Three</DISPLAY></TITLE_OFFICIAL></TRACK>
</ALBUM>)";

// Chooses the call that the loop makes for a row. The two counts take no ordinal, so their rows
// carry 0 there.
enum class Ask { value, value_count, child_count, child_type };

struct Case {
    const char* xml;
    Ask ask;
    const char* key;
    // Counted from 1: the album has one YEAR, so mervo_val_year answers "1999" at 1 and an error
    // code at 2.
    uint32_t ordinal;
    // Holds the answer as text: the value, the count in decimal, the type name or, when the call
    // fails, its code as 0x and eight hex digits.
    const char* expected;
};

// Each row: what an object of that document answers for the key.
const Case cases[] = {
    {album_xml, Ask::value, "mervo_val_tui", 1, "12345"},
    {album_xml, Ask::value, "mervo_val_tui_tag", 1, "ABCDEF"},
    {album_xml, Ask::value, "mervo_val_displaylang", 1, "eng"},
    {album_xml, Ask::value, "mervo_val_year", 1, "1999"},
    {album_xml, Ask::value, "mervo_val_year", 2, "0x100D0003"},
    {album_xml, Ask::child_type, "mervo_ctx_title!off", 1, "mervo_ctx_title"},
    {album_xml, Ask::child_count, "mervo_ctx_track!", 0, "3"},
    // Read by its number, counted over every TRACK.
    {album_xml, Ask::child_count, "mervo_ctx_track!number", 0, "3"},
    {album_xml, Ask::child_count, "mervo_ctx_track!matching", 0, "1"},
    // A key that the context knows without path, and one it does not know.
    {album_xml, Ask::value_count, "_sdkmgr_val_certifier", 0, "0"},
    {album_xml, Ask::value, "_sdkmgr_val_certifier", 1, "0x10800003"},
    {album_xml, Ask::value, "mervo_val_biography", 1, "0x9080000B"},
    {album_xml, Ask::value_count, "mervo_val_biography", 0, "0x9080000B"},
    // A value key is no child key.
    {album_xml, Ask::child_type, "mervo_val_tui", 1, "0x90800001"},
    // The count-path map counts in every context; reading goes by the context's rows.
    {album_xml, Ask::value_count, "mervo_val_ident", 0, "0"},
    {album_xml, Ask::value, "mervo_val_ident", 1, "0x9080000B"},
    // The row's own plain path counts, not the map's.
    {album_xml, Ask::value_count, "mervo_val_track_matched_ident", 0, "1"},
    {album_xml, Ask::value, "mervo_val_track_matched_ident", 1, "m2"},
    // Context names are matched ignoring case; the root is no type, so it names the context itself.
    {"<MERVO_CTX_ALBUM><TUI TAG=\"1\">7</TUI></MERVO_CTX_ALBUM>", Ask::value, "mervo_val_tui", 1, "7"},
    {"<VIDEO_WORK><FULL_RESULT>1</FULL_RESULT></VIDEO_WORK>", Ask::value, "mervo_val_full_result", 1, "0"},
    {"<VIDEO_WORK><FULL_RESULT>1</FULL_RESULT></VIDEO_WORK>", Ask::value_count, "mervo_val_full_result", 0,
     "0x90800001"},
    {"<mervo_ctx_video_layer><VIDEO_SECTION><FEATURE><MATCHED>Y</MATCHED></FEATURE><FEATURE><MATCHED>N</MATCHED>"
     "</FEATURE></VIDEO_SECTION></mervo_ctx_video_layer>",
     Ask::child_count, "mervo_ctx_video_feature!", 0, "2"},
    {"<mervo_ctx_video_layer><VIDEO_SECTION><FEATURE><MATCHED>Y</MATCHED></FEATURE></VIDEO_SECTION>"
     "</mervo_ctx_video_layer>",
     Ask::child_type, "mervo_ctx_video_feature!", 1, "0x10800003"},
    // A context without key table.
    {"<LYRIC_RESPONSE><IDENT>a</IDENT><IDENT>b</IDENT></LYRIC_RESPONSE>", Ask::value_count, "mervo_val_ident", 0, "2"},
    {"<LYRIC_RESPONSE><IDENT>a</IDENT></LYRIC_RESPONSE>", Ask::value, "mervo_val_ident", 1, "0x9080000B"},
    {"<LYRIC_RESPONSE><IDENT>a</IDENT></LYRIC_RESPONSE>", Ask::child_count, "mervo_ctx_lyric!", 0, "0x100D0003"},
    {"<LYRIC_RESPONSE><IDENT>a</IDENT></LYRIC_RESPONSE>", Ask::child_type, "mervo_ctx_lyric!", 1, "0x100D0003"},
    {"<TRACK><IDENT>a</IDENT></TRACK>", Ask::value, "mervo_val_ident", 1, "0x10800003"},
    // TITLE is no type: the object is of a context "TITLE", which has no keys.
    {"<TITLE><DISPLAY>x</DISPLAY></TITLE>", Ask::value, "mervo_val_display", 1, "0x9080000B"},
    {"<mervo_ctx_title><DISPLAY>x</DISPLAY></mervo_ctx_title>", Ask::value_count, "_sdkmgr_val_isdefault", 0, "0"},
    {"<mervo_ctx_name><DISPLAY>x</DISPLAY></mervo_ctx_name>", Ask::value, "mervo_val_year", 1, "0x9080000B"},
    // Counted by the row's path although the count-path map names the key.
    {"<CONTRIBUTOR><MEDIA_SPACE ID=\"7\">Music</MEDIA_SPACE></CONTRIBUTOR>", Ask::value_count,
     "_sdkmgr_val_list_media_space_id", 0, "1"},
    {"<CONTRIBUTOR><MEDIA_SPACE ID=\"7\">Music</MEDIA_SPACE></CONTRIBUTOR>", Ask::value,
     "_sdkmgr_val_list_media_space_id", 1, "7"},
    {"<DVD_SET><QX><GE>4</GE><GE>5</GE></QX></DVD_SET>", Ask::value_count, "_sdkmgr_val_list_video_genre_id", 0, "2"},
};

TEST_F(XmlObjects, KeysAnswerByTheRowsOfTheirContext) {
    for (const Case& row : cases) {
        // Rows with the same kind of question fail at the same line, so the trace tells them apart
        // by key and the start of the document. substr stops at the end of a document shorter than
        // 40 characters.
        SCOPED_TRACE(std::string(row.xml).substr(0, 40) + " " + row.key);
        // Built anew for each row, so that no answer depends on what an earlier row asked of the
        // object.
        const Kmo kmo = from_xml(row.xml);
        switch (row.ask) {
            case Ask::value: EXPECT_EQ(value(kmo, row.key, row.ordinal), row.expected); break;
            case Ask::value_count: EXPECT_EQ(value_count(kmo, row.key), row.expected); break;
            case Ask::child_count: EXPECT_EQ(child_count(kmo, row.key), row.expected); break;
            case Ask::child_type: {
                // The result decides what is compared: a child that was handed out answers with
                // its type, a refused key with its code. So "mervo_ctx_title!off" gives
                // "mervo_ctx_title", and the value key "mervo_val_tui" gives "0x90800001".
                vorn_result result = 0;
                const Kmo got = child(kmo, row.key, row.ordinal, &result);
                EXPECT_EQ(result == 0 ? type(got) : code(result), row.expected);
                break;
            }
        }
    }
}

TEST_F(XmlObjects, ChildrenComeInDocumentOrderAndOutliveTheirParent) {
    Kmo album = from_xml(album_xml);
    std::vector<Kmo> tracks;
    // The loop has no bound of its own and ends at the first ordinal that fails. With three
    // tracks, ordinals 1 to 3 succeed and 4 must answer 0x100D0003; another code fails the test.
    for (uint32_t ordinal = 1;; ++ordinal) {
        vorn_result result = 0;
        Kmo track = child(album, "mervo_ctx_track!", ordinal, &result);
        if (result != 0) {
            EXPECT_EQ(code(result), "0x100D0003");
            break;
        }
        tracks.push_back(std::move(track));
    }
    // The test lets go of the album before it reads a track, so the tracks have to keep alive
    // whatever part of the tree they still need.
    album.reset();
    // Fatal, because the loop below indexes a list of three titles by the same index.
    ASSERT_EQ(tracks.size(), 3u);
    for (size_t index = 0; index < tracks.size(); ++index) {
        EXPECT_EQ(type(tracks[index]), "mervo_ctx_track");
        EXPECT_EQ(value(tracks[index], "mervo_val_tracknumber"), std::to_string(index + 1));
        const Kmo title = child(tracks[index], "mervo_ctx_title!off");
        // The outer parentheses keep the commas of the braced list from splitting the macro's
        // argument.
        EXPECT_EQ(value(title, "mervo_val_display"), (std::vector<std::string>{"One", "Two", "Three"}[index]));
    }
}

TEST_F(XmlObjects, TracksAreFoundByTheirNumber) {
    const Kmo album = from_xml(album_xml);
    const Kmo third = child(album, "mervo_ctx_track!number", 3);
    EXPECT_EQ(value(child(third, "mervo_ctx_title!off"), "mervo_val_display"), "Three");
    // With this key the ordinal counts the TRACK_MATCHED entries, not the tracks: the first entry
    // holds 2, so the second TRACK comes back.
    const Kmo matched = child(album, "mervo_ctx_track!matching", 1);
    EXPECT_EQ(value(matched, "mervo_val_tracknumber"), "2");
}

// A track number of "*" equals every matched track, so the matching tracks end with the count of matched tracks.
TEST_F(XmlObjects, MatchingTracksEndWithTheMatchedOnes) {
    const Kmo album = from_xml(
        "<ALBUM><TRACK_MATCHED>1</TRACK_MATCHED><TRACK_MATCHED>2</TRACK_MATCHED>"
        "<TRACK><TRACK_NUM>*</TRACK_NUM></TRACK><TRACK><TRACK_NUM>2</TRACK_NUM></TRACK></ALBUM>");
    EXPECT_EQ(child_count(album, "mervo_ctx_track!matching"), "2");
    vorn_result result = 0;
    // The second matched number is 2, which both tracks equal, the first one through its "*". The
    // first in document order is the answer, hence "*" and not "2".
    EXPECT_EQ(value(child(album, "mervo_ctx_track!matching", 2, &result), "mervo_val_tracknumber"), "*");
    EXPECT_OK(result);
    // Only two numbers are matched, so ordinal 3 must fail. The cast drops the returned object, as
    // only the result counts.
    static_cast<void>(child(album, "mervo_ctx_track!matching", 3, &result));
    EXPECT_RESULT(result, 0x10800003);
}

}  // namespace

namespace {

using support::Kmo;

// The matched tracks are looked up by number; each must be the TRACK that the row's path finds.
TEST_F(XmlObjects, MatchedTracksAreTheOnesThePathFinds) {
    // In the first album the matched numbers are 2, 1 and 9 and the tracks 1 and 2: ordinals 1 and
    // 2 find the second and the first TRACK, and ordinal 3 finds none.
    const char* albums[] = {
        "<ALBUM><TRACK_MATCHED>2</TRACK_MATCHED><TRACK_MATCHED>1</TRACK_MATCHED><TRACK_MATCHED>9</TRACK_MATCHED>"
        "<TRACK><TRACK_NUM>1</TRACK_NUM></TRACK><TRACK><TRACK_NUM>2</TRACK_NUM></TRACK></ALBUM>",
        // Letters without case, a number twice, two numbers on a track, a track without number.
        "<ALBUM><TRACK_MATCHED>a</TRACK_MATCHED><TRACK_MATCHED>7</TRACK_MATCHED><TRACK_MATCHED>5</TRACK_MATCHED>"
        "<TRACK/><TRACK><TRACK_NUM>X</TRACK_NUM><TRACK_NUM>7</TRACK_NUM></TRACK><TRACK><TRACK_NUM>A</TRACK_NUM>"
        "</TRACK><TRACK><TRACK_NUM>7</TRACK_NUM><TRACK_NUM>5</TRACK_NUM></TRACK></ALBUM>",
        // What the index leaves to the path: a number "*", an empty one, matched tracks "*" and "!".
        "<ALBUM><TRACK_MATCHED>3</TRACK_MATCHED><TRACK><TRACK_NUM>2</TRACK_NUM></TRACK>"
        "<TRACK><TRACK_NUM>*</TRACK_NUM></TRACK></ALBUM>",
        "<ALBUM><TRACK_MATCHED>2</TRACK_MATCHED><TRACK><TRACK_NUM></TRACK_NUM></TRACK>"
        "<TRACK><TRACK_NUM>2</TRACK_NUM></TRACK></ALBUM>",
        "<ALBUM><TRACK_MATCHED>*</TRACK_MATCHED><TRACK_MATCHED>!</TRACK_MATCHED><TRACK/>"
        "<TRACK><TRACK_NUM>2</TRACK_NUM></TRACK></ALBUM>",
        "<ALBUM><TRACK_MATCHED>2</TRACK_MATCHED><TRACK>2</TRACK><TRACK><TRACK_NUM>2</TRACK_NUM></TRACK></ALBUM>",
    };
    for (const char* xml : albums) {
        SCOPED_TRACE(xml);
        const Kmo album = from_xml(xml);
        void* object = nullptr;
        ASSERT_OK(_sdkmgr_kmo_provider_object_get(album.get(), &object));
        // The cast holds because the album was built from XML. The tree is borrowed, so it is used
        // only while album lives.
        vorn_hdo_node* tree = static_cast<sdkmgr_kmo_xml*>(object)->tree;
        uint32_t matched = 0;
        // Counts the entries in the tree instead of asking for the child count, so that the loop
        // also reaches matched numbers without a track.
        ASSERT_OK(vorn_hdo_vxpath_count(tree, "$TRACK_MATCHED", nullptr, &matched));
        for (uint32_t ordinal = 1; ordinal <= matched; ++ordinal) {
            vorn::Ref<vorn_hdo_node> variables, expected;
            ASSERT_OK(vorn_hdo_create(variables.out()));
            // The path below reads this variable as %ORD and so picks the matched number to
            // compare with.
            ASSERT_OK(vorn_hdo_value_add_string(variables.get(), "ORD", std::to_string(ordinal).c_str(), 0, nullptr));
            const vorn_result path = vorn_hdo_vxpath_get_node(tree, "TRACK[$TRACK_NUM=/$TRACK_MATCHED(%ORD)]",
                                                              variables.get(), 0, expected.out());
            vorn_result result = 0;
            const Kmo track = child(album, "mervo_ctx_track!matching", ordinal, &result);
            // A number without a track must fail with the same code on both ways; the nodes are
            // compared only when both succeed.
            EXPECT_EQ(code(result), code(path)) << ordinal;
            if (result != 0 || path != 0) continue;
            void* found = nullptr;
            ASSERT_OK(_sdkmgr_kmo_provider_object_get(track.get(), &found));
            // Compares addresses, so another track with an equal number does not pass, as could
            // happen in the second album, where two tracks hold 7.
            EXPECT_EQ(static_cast<sdkmgr_kmo_xml*>(found)->tree, expected.get()) << ordinal;
        }
    }
}

}  // namespace
