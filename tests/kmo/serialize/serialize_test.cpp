/*
 * Checks which parts of an object survive serialization and that the text reads back. Objects are
 * made from XML, serialized, and then either decoded to plain XML for an exact comparison or
 * deserialized and queried by key. The tests also cover serialized texts embedded in a rendering,
 * and the exported functions of the manager beside the internal ones.
 */
#include "kmo/serialize/serialize.h"

#include <string>

#include "../objects.h"
#include "manager/interfaces/serialization.h"
#include "mervo/manager.h"

namespace {

using support::Kmo;

struct Serialize : support::Objects {
    static std::string serialized(const Kmo& kmo) {
        char* text = nullptr;
        EXPECT_OK(_sdkmgr_kmo_map_serialize(kmo.get(), &text));
        return support::take_text(text);
    }

    // Undoes only the encoding and parses nothing, so a test can compare the exact XML that was
    // written, spaces and order included.
    static std::string plain(const std::string& serialized) {
        char* text = nullptr;
        EXPECT_OK(_sdkmgr_serialization_decode_string(serialized.c_str(), &text));
        return support::take_text(text);
    }
};

// TRACK_MATCHED is 2, so of the two tracks only the one with identifier 14 belongs in the
// serialized form. The line breaks between elements must not reach it either.
constexpr const char* album_xml = R"(<ALBUM LANG="eng">
  <TUI TAG="ABCDEF">12345</TUI>
  <TITLE_OFFICIAL><DISPLAY>Blue</DISPLAY></TITLE_OFFICIAL>
  <YEAR>1999</YEAR>
  <QX><GE>25</GE></QX>
  <ARTIST><CONTRIBUTOR><TUI TAG="0A0B">678</TUI><CONTRIB_ID>4</CONTRIB_ID></CONTRIBUTOR></ARTIST>
  <TRACK_MATCHED>2</TRACK_MATCHED>
  <TRACK><TRACK_NUM>1</TRACK_NUM><TUI TAG="11">13</TUI></TRACK>
  <TRACK><TRACK_NUM>2</TRACK_NUM><TUI TAG="22">14</TUI></TRACK>
</ALBUM>)";

// Traced through album_xml: TRACK_MATCHED 2 picks the track whose TRACK_NUM is 2. It is written
// with ORD 1, since ORD counts the tracks written, while TRACK_NUM keeps the original 2. Title,
// year and the unmatched track are left out.
TEST_F(Serialize, AnAlbumKeepsItsIdentityAndLosesTheRest) {
    const Kmo album = from_xml(album_xml);
    const std::string text = serialized(album);
    // Compact, and only the rows of the serialized form: identity, QX, the artist's contributor, the matched tracks.
    EXPECT_EQ(plain(text),
              "<ALBUM LANG=\"eng\"><TUI TAG=\"ABCDEF\">12345</TUI><QX><GE>25</GE></QX><ARTIST><CONTRIBUTOR>"
              "<TUI TAG=\"0A0B\">678</TUI><CONTRIB_ID>4</CONTRIB_ID></CONTRIBUTOR></ARTIST><TRACK_MATCHED>2"
              "</TRACK_MATCHED><TRACK ORD=\"1\"><TRACK_NUM>2</TRACK_NUM><TUI TAG=\"22\">14</TUI></TRACK></ALBUM>");

    Kmo again;
    ASSERT_OK(_sdkmgr_kmo_map_deserialize(text.c_str(), again.out()));
    EXPECT_EQ(type(again), "mervo_ctx_album");
    EXPECT_EQ(value(again, "mervo_val_tui"), "12345");
    EXPECT_EQ(value(again, "mervo_val_tui_tag"), "ABCDEF");
    EXPECT_EQ(value(again, "_sdkmgr_val_list_genre_id"), "25");
    EXPECT_EQ(value(again, "mervo_val_track_matched"), "2");
    const Kmo contributor = child(child(again, "mervo_ctx_artist!"), "mervo_ctx_contributor!");
    EXPECT_EQ(value(contributor, "mervo_val_tui"), "678");
    EXPECT_EQ(value(contributor, "mervo_val_tui_tag"), "0A0B");
    // Only the matched track is kept.
    EXPECT_EQ(child_count(again, "mervo_ctx_track!"), "1");
    EXPECT_EQ(value(child(again, "mervo_ctx_track!"), "mervo_val_tui"), "14");

    EXPECT_EQ(value(again, "mervo_val_year").substr(6), "0003");
    vorn_result result = 0;
    // The code is asked for because a missing title is the expected outcome here; the returned
    // object itself is of no use.
    static_cast<void>(child(again, "mervo_ctx_title!off", 1, &result));
    EXPECT_TRUE(vorn_not_found(result)) << code(result);
}

TEST_F(Serialize, ATitleSerializesButDoesNotReadBack) {
    // The album is a temporary that is gone after this statement, so the title has to stay usable
    // without it.
    const Kmo title = child(from_xml(album_xml), "mervo_ctx_title!off");
    const std::string text = serialized(title);
    EXPECT_EQ(plain(text).rfind("<TITLE", 0), 0u);
    Kmo again;
    EXPECT_RESULT(_sdkmgr_kmo_map_deserialize(text.c_str(), again.out()), 0x100D0003);
    // The exported function refuses the same text with a code of its own, so callers of the two
    // must not compare against one constant.
    EXPECT_RESULT(mervo_manager_kmo_deserialize(text.c_str(), again.out()), 0x10800003);
}

// A track number of "*" equals every matched track: the matched tracks still end with the last one matched.
TEST_F(Serialize, MatchedTracksEnd) {
    const Kmo album = from_xml(
        "<ALBUM><TUI TAG=\"AB\">1</TUI><TRACK_MATCHED>1</TRACK_MATCHED><TRACK_MATCHED>2</TRACK_MATCHED>"
        "<TRACK><TRACK_NUM>*</TRACK_NUM><TUI TAG=\"CD\">2</TUI></TRACK></ALBUM>");
    // One track stands in the source, yet it matches both TRACK_MATCHED values and is written once
    // for each, hence the count of 2. The end has to come from the list of matches, because the
    // track would match any further number as well.
    Kmo again;
    ASSERT_OK(_sdkmgr_kmo_map_deserialize(serialized(album).c_str(), again.out()));
    EXPECT_EQ(child_count(again, "mervo_ctx_track!"), "2");
}

// XML that the library rendered with serialized objects in it gives those objects' identity back.
TEST_F(Serialize, RenderedSerializedObjectsReadBackIntoTheirNodes) {
    const Kmo album = from_xml(album_xml);
    const char* rendered = nullptr;
    ASSERT_OK(mervo_manager_kmo_render(album.get(), 0x11, &rendered));
    const std::string xml = rendered;
    mervo_manager_string_free(rendered);
    ASSERT_NE(xml.find("<KMO>"), std::string::npos) << xml;
    // With no TUI in the rendering, the identifiers read below can have come only from the
    // embedded KMO texts. Without this check the test could pass on plain elements.
    ASSERT_EQ(xml.find("<TUI"), std::string::npos) << xml;

    const Kmo again = from_xml(xml);
    EXPECT_EQ(value(again, "mervo_val_tui"), "12345");
    // Ordinals start at 1, so this is the second track. Both tracks are present, unlike in the
    // serialized album, where only the matched one is kept.
    EXPECT_EQ(value(child(again, "mervo_ctx_track!", 2), "mervo_val_tui"), "14");
}

TEST_F(Serialize, TheExportHandsOutATextHandle) {
    const Kmo album = from_xml(album_xml);
    const char* text = nullptr;
    ASSERT_OK(mervo_manager_kmo_serialize(album.get(), &text));
    Kmo again;
    EXPECT_OK(mervo_manager_kmo_deserialize(text, again.out()));
    // The text is freed only after it has been read. The value is asked for after that, so the
    // object must not depend on the text.
    EXPECT_OK(mervo_manager_string_free(text));
    EXPECT_EQ(value(again, "mervo_val_tui"), "12345");
}

}  // namespace
