#include <gmock/gmock.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "manager/handles/table.h"
#include "manager/interfaces/serialization.h"
#include "mervo/lists.h"
#include "responses.h"
#include "support/reports.h"

namespace {

using support::Ask;
using support::Handle;
using support::Step;

constexpr const char* album_xml = R"(<ALBUM>
  <TUI><ID>7001</ID><TAG>A1B2C3D4</TAG></TUI>
  <TRACK_MATCHED>2</TRACK_MATCHED>
  <ARTIST><VXUID>OLD</VXUID><NAME><DISPLAY>The Waves</DISPLAY></NAME></ARTIST>
  <TRACK><ORD>1</ORD><TITLE><DISPLAY>Shore</DISPLAY></TITLE></TRACK>
  <TRACK><ORD>2</ORD><TITLE><DISPLAY>Reef</DISPLAY></TITLE></TRACK>
  <CREDIT><NAME><DISPLAY>Solo</DISPLAY></NAME></CREDIT>
  <CREDIT><CONTRIBUTOR><NAME><DISPLAY>One</DISPLAY></NAME></CONTRIBUTOR>
    <CONTRIBUTOR><NAME><DISPLAY>Two</DISPLAY></NAME></CONTRIBUTOR></CREDIT>
  <CONTENT DATATYPE="cover"><IDSTR>cover-1</IDSTR>
    <URL TYPE="CDS_FETCH"><HOST>h</HOST><URI>/u</URI><CDS_MANIFEST><CDS_ASSET/></CDS_MANIFEST></URL>
  </CONTENT>
  <CONTENT DATATYPE="unheard-of"/>
</ALBUM>)";

constexpr const char* link_xml = R"(<RESPONSE CODE="10000"><TUI><ID>3</ID><TAG>ABCDEF</TAG></TUI>
  <NAME><DISPLAY>Linked</DISPLAY></NAME></RESPONSE>)";

constexpr const char* airings_xml = R"(<RESPONSE><TVGRID>
  <TVGRIDITEM><DATE TYPE="START">2026-01-01T20:00</DATE><DATE TYPE="END">2026-01-01T21:30</DATE></TVGRIDITEM>
  <TVGRIDITEM><DATE TYPE="START">2026-01-01T21:30</DATE><DATE TYPE="END">2026-01-01T20:00</DATE></TVGRIDITEM>
  <TVGRIDITEM><DATE TYPE="START">2026-01</DATE><DATE TYPE="END">2026-01-01T20:00</DATE></TVGRIDITEM>
  <TVGRIDITEM/>
</TVGRID></RESPONSE>)";

struct Case {
    const char* context;
    const char* xml;
    std::vector<Step> steps;
    Ask ask;
    const char* key;
    uint32_t ordinal;
    const char* expected;
};

// An album of `size` X and `size` Y, each with a T, whose texts meet only at the last X and the first Y.
std::string crossing(int size) {
    std::string document = "<ALBUM>";
    for (int i = 0; i < size; ++i) {
        document += "<X><T>" + std::to_string(i) + "</T></X><Y><T>" + std::to_string(i + size - 1) + "</T></Y>";
    }
    return document + "</ALBUM>";
}

const std::string crossing_120 = crossing(120), crossing_3000 = crossing(3000);

const std::vector<Step> second_credit = {{"mervo_ctx_credit!", 2}};

const Case cases[] = {
    // Contexts are found ignoring case, keys exactly; a key without row is read as a path.
    {"MERVO_CTX_ALBUM", album_xml, {}, Ask::value, "mervo_val_tui", 1, "7001"},
    {"mervo_ctx_album", album_xml, {}, Ask::value, "MERVO_VAL_TUI", 1, "0x1080000B"},
    {"mervo_ctx_album", album_xml, {}, Ask::value, "TRACK/$ORD", 2, "2"},
    {"mervo_ctx_album", album_xml, {}, Ask::value, "TRACK/$ORD", 3, "0x1080000B"},
    // A path that ends in a variable would answer the variable's own text, which goes with the call.
    {"mervo_ctx_album", album_xml, {}, Ask::value, "%ORD", 1, "0x1080000B"},
    {"mervo_ctx_album", album_xml, {}, Ask::value, "TRACK/%LANG", 1, "0x1080000B"},
    // Rows without path; a "%ORD" row cannot be counted; a child past the last is not found.
    {"mervo_ctx_response_album", "<RESPONSE/>", {}, Ask::value, "mervo_val_decision", 1, "0x10800003"},
    {"mervo_ctx_response_album", "<RESPONSE/>", {}, Ask::value_count, "mervo_val_decision", 0, "0"},
    {"mervo_ctx_video_product", "<DVD_SET/>", {}, Ask::child_count, "mervo_ctx_video_disc!ord", 0, "0x9080000B"},
    {"mervo_ctx_album", album_xml, {}, Ask::child_type, "mervo_ctx_track!", 3, "0x10800003"},
    {"mervo_ctx_album", album_xml, {}, Ask::child_type, "mervo_val_year", 1, "0x90800001"},
    {"mervo_ctx_response_album", "<RESPONSE/>", {}, Ask::child_type, "mervo_val_decision", 1, "0x90800001"},
    {"mervo_ctx_album", album_xml, {}, Ask::value_count, "mervo_val_biography", 0, "0x9080000B"},
    // A context without table answers values by path only.
    {"mervo_ctx_list", album_xml, {}, Ask::value, "TUI/$ID", 1, "7001"},
    {"mervo_ctx_list", album_xml, {}, Ask::value_count, "mervo_val_tui", 0, "0x9080000B"},
    {"mervo_ctx_list", album_xml, {}, Ask::child_type, "mervo_ctx_track!", 1, "0x10800003"},
    // A track by number is the one of that ORD, wherever it stands.
    {"mervo_ctx_album",
     "<ALBUM><TRACK><ORD>2</ORD><TITLE><DISPLAY>B</DISPLAY></TITLE></TRACK>"
     "<TRACK><ORD>1</ORD><TITLE><DISPLAY>A</DISPLAY></TITLE></TRACK></ALBUM>",
     {{"mervo_ctx_track!number", 1}},
     Ask::value,
     "TITLE/$DISPLAY",
     1,
     "A"},
    // The matched track is read from the album's own mark when it has no match information.
    {"mervo_ctx_album", album_xml, {}, Ask::child_count, "mervo_ctx_track!matching", 0, "1"},
    {"mervo_ctx_album", album_xml, {{"mervo_ctx_track!matching"}}, Ask::value, "TITLE/$DISPLAY", 1, "Reef"},
    {"mervo_ctx_album", album_xml, {}, Ask::child_type, "mervo_ctx_track!matching", 2, "0x10800003"},
    // The service's mark is compared as a text: it cannot add a condition of its own to the path.
    {"mervo_ctx_album",
     R"(<ALBUM><TRACK_MATCHED>9"]|[$ORD="1</TRACK_MATCHED><TRACK><ORD>1</ORD></TRACK></ALBUM>)",
     {},
     Ask::child_type,
     "mervo_ctx_track!matching",
     1,
     "0x10800003"},
    {"mervo_ctx_album", album_xml, {{"mervo_ctx_content!", 2}}, Ask::value, "mervo_val_content_type", 1, "0x10800003"},

    // A key read as a path is bounded: nested predicates cost what the answer holds, and a path that would compare
    // every X with every Y of a large answer takes more steps than a run may, and is refused as a malformed key is.
    {"mervo_ctx_album", crossing_120.c_str(), {}, Ask::value, "X[/X[/X/T=/Y/T]/T=/Y/T]/T", 120, "119"},
    {"mervo_ctx_album", crossing_3000.c_str(), {}, Ask::value, "X[/X/T=/Y/T]/T", 1, "0x1080000B"},

    // Single answers end at ordinal 1, so that reading until a miss ends.
    {"mervo_ctx_album", album_xml, {}, Ask::value, "mervo_val_result_source", 2, "0x10800003"},
    {"mervo_ctx_response_album", "<RESPONSE/>", {}, Ask::value, "mervo_val_resultcount", 2, "0x10800003"},
    {"mervo_ctx_response_suggestions", "<RESPONSE/>", {}, Ask::value, "mervo_val_rangestart", 2, "0x10800003"},
    {"mervo_ctx_matchinfo",
     R"(<MATCH_INFO CODE="10008"/>)",
     {},
     Ask::value,
     "mervo_val_match_info_type",
     1,
     "mervo_val_match_info_typed__fingerprint_nonexist"},
    {"mervo_ctx_matchinfo",
     R"(<MATCH_INFO CODE="10008"/>)",
     {},
     Ask::value,
     "mervo_val_match_info_type",
     2,
     "0x10800003"},
    {"mervo_ctx_matchinfo",
     "<MATCH_INFO/>",
     {},
     Ask::value,
     "mervo_val_match_info_type",
     1,
     "mervo_val_match_info_typed_undefined"},
    {"_sdkmgr_ctx_responselink", link_xml, {}, Ask::child_count, "mervo_ctx_contributor!", 0, "1"},
    {"_sdkmgr_ctx_responselink",
     link_xml,
     {{"mervo_ctx_contributor!"}},
     Ask::value,
     "mervo_val_vxuid",
     1,
     "00ABCDEF00000003"},
    {"_sdkmgr_ctx_responselink", link_xml, {}, Ask::child_type, "mervo_ctx_contributor!", 2, "0x10800003"},
    {"_sdkmgr_ctx_responselink", link_xml, {}, Ask::child_type, "mervo_ctx_album!", 2, "0x10800003"},
    {"_sdkmgr_ctx_responselink", link_xml, {}, Ask::child_type, "mervo_ctx_video_season!", 1, "mervo_ctx_video_season"},
    {"_sdkmgr_ctx_responselist",
     "<RESPONSE><LIST/></RESPONSE>",
     {},
     Ask::child_type,
     "mervo_ctx_list!",
     2,
     "0x10800003"},
    // A credit without contributors is its own; one with two has no third.
    {"mervo_ctx_album", album_xml, {{"mervo_ctx_credit!"}}, Ask::child_count, "mervo_ctx_contributor!", 0, "1"},
    {"mervo_ctx_album",
     album_xml,
     {{"mervo_ctx_credit!"}, {"mervo_ctx_contributor!"}},
     Ask::value,
     "NAME/$DISPLAY",
     1,
     "Solo"},
    {"mervo_ctx_album", album_xml, {{"mervo_ctx_credit!"}}, Ask::child_type, "mervo_ctx_contributor!", 2, "0x10800003"},
    {"mervo_ctx_album", album_xml, second_credit, Ask::child_count, "mervo_ctx_contributor!", 0, "2"},
    {"mervo_ctx_album",
     album_xml,
     {{"mervo_ctx_credit!", 2}, {"mervo_ctx_contributor!", 2}},
     Ask::value,
     "NAME/$DISPLAY",
     1,
     "Two"},
    {"mervo_ctx_album", album_xml, second_credit, Ask::child_type, "mervo_ctx_contributor!", 3, "0x10800003"},

    // Airings: their length from their dates, empty when the dates give none.
    {"mervo_ctx_response_tvairing",
     airings_xml,
     {{"mervo_ctx_tvairing!", 1}},
     Ask::value,
     "mervo_val_duration",
     1,
     "5400000"},
    {"mervo_ctx_response_tvairing",
     airings_xml,
     {{"mervo_ctx_tvairing!", 1}},
     Ask::value,
     "mervo_val_duration",
     2,
     "0x10800003"},
    {"mervo_ctx_response_tvairing",
     airings_xml,
     {{"mervo_ctx_tvairing!", 1}},
     Ask::value,
     "mervo_val_duration_units",
     2,
     "0x10800003"},
    {"mervo_ctx_response_tvairing", airings_xml, {{"mervo_ctx_tvairing!", 2}}, Ask::value, "mervo_val_duration", 1, ""},
    {"mervo_ctx_response_tvairing", airings_xml, {{"mervo_ctx_tvairing!", 3}}, Ask::value, "mervo_val_duration", 1, ""},
    {"mervo_ctx_response_tvairing", airings_xml, {{"mervo_ctx_tvairing!", 4}}, Ask::value, "mervo_val_duration", 1, ""},
    {"mervo_ctx_response_tvairing",
     airings_xml,
     {{"mervo_ctx_tvairing!", 4}},
     Ask::value,
     "mervo_val_duration_units",
     1,
     "ms"},

    // A version-1 genre is converted through the service's conversion list: without one the id is not found.
    {"mervo_ctx_album",
     R"(<ALBUM><GENRE ID="7" PRIMARY="Y"/></ALBUM>)",
     {},
     Ask::value,
     "_sdkmgr_val_list_genre_id",
     1,
     "0x10800003"},
    {"mervo_ctx_album",
     R"(<ALBUM><GENRE ID="7" PRIMARY="N" VERSION="2"/><GENRE ID="8" PRIMARY="Y"/></ALBUM>)",
     {},
     Ask::value,
     "_sdkmgr_val_list_genre_id",
     1,
     "7"},
    {"mervo_ctx_album", "<ALBUM/>", {}, Ask::value_count, "_sdkmgr_val_list_genre_id", 0, "0"},

    // Sort schemes by the phonetic source, whatever its case; a source without scheme names none.
    {"mervo_ctx_name",
     R"(<NAME><PHONETIC DATASOURCE="AIM">a</PHONETIC></NAME>)",
     {},
     Ask::value,
     "mervo_val_name_sortable_scheme",
     1,
     "mervo_sortscheme_yomi"},
    {"mervo_ctx_name",
     R"(<NAME><PHONETIC DATASOURCE="betsumei">a</PHONETIC></NAME>)",
     {},
     Ask::value,
     "mervo_val_name_sortable_scheme",
     1,
     "aim-betsumei"},
    {"mervo_ctx_name",
     R"(<NAME><PHONETIC DATASOURCE="vx-pinyin">a</PHONETIC></NAME>)",
     {},
     Ask::value,
     "mervo_val_name_sortable_scheme",
     1,
     "mervo_sortscheme_pinyin"},
    {"mervo_ctx_name",
     R"(<NAME><PHONETIC DATASOURCE="vx-romaji">a</PHONETIC></NAME>)",
     {},
     Ask::value,
     "mervo_val_name_sortable_scheme",
     1,
     "0x10800003"},
    // An address ends before a placeholder that is never closed.
    {"mervo_ctx_content",
     R"(<CONTENT><URL TYPE="CDS_FETCH"><HOST>h</HOST><URI>/a${ID}/b${SIZE</URI>
       <CDS_MANIFEST><CDS_ASSET><PROPERTY NAME="ID">7</PROPERTY></CDS_ASSET></CDS_MANIFEST></URL></CONTENT>)",
     {{"mervo_ctx_asset!"}},
     Ask::value,
     "mervo_val_asset_url",
     1,
     "h/a7/b"},
    // A placeholder's name is compared as a text: it cannot add a condition of its own to the path.
    {"mervo_ctx_content",
     R"(<CONTENT><URL TYPE="CDS_FETCH"><HOST>h</HOST><URI>/a${x"]|[@NAME="ID}</URI>
       <CDS_MANIFEST><CDS_ASSET><PROPERTY NAME="ID">7</PROPERTY></CDS_ASSET></CDS_MANIFEST></URL></CONTENT>)",
     {{"mervo_ctx_asset!"}},
     Ask::value,
     "mervo_val_asset_url",
     1,
     "h/a"},

    // Response codes by their classes.
    {"_sdkmgr_ctx_responsesubmit",
     R"(<R CODE="50011"/>)",
     {},
     Ask::value,
     "_sdkmgr_val_response_code",
     1,
     "mervo_result_missing_filed"},
    {"_sdkmgr_ctx_responsesubmit",
     R"(<R CODE="50002"/>)",
     {},
     Ask::value,
     "_sdkmgr_val_response_code",
     1,
     "mervo_result_client_error"},
    {"_sdkmgr_ctx_responsesubmit",
     R"(<R CODE="40000"/>)",
     {},
     Ask::value,
     "_sdkmgr_val_response_code",
     1,
     "mervo_result_server_error"},
    {"_sdkmgr_ctx_responsesubmit",
     R"(<R CODE="x"/>)",
     {},
     Ask::value,
     "_sdkmgr_val_response_code",
     1,
     "mervo_result_error"},
    {"mervo_ctx_response_album", R"(<R CODE="10004"><ALBUM/></R>)", {}, Ask::child_count, "mervo_ctx_album!", 0, "0"},
    // A match response gives its albums as an album response does.
    {"mervo_ctx_response_match",
     R"(<R CODE="10001"><ALBUM><TUI><ID>5</ID></TUI></ALBUM></R>)",
     {},
     Ask::child_count,
     "mervo_ctx_response_match!",
     0,
     "1"},
    {"mervo_ctx_response_match",
     R"(<R CODE="10001"><ALBUM><TUI><ID>5</ID></TUI></ALBUM></R>)",
     {{"mervo_ctx_response_match!"}},
     Ask::value,
     "mervo_val_tui",
     1,
     "5"},

    // Lyrics are counted through their search matches only; a media object without its work is an object over nothing.
    {"mervo_ctx_response_lyric",
     R"(<R CODE="10002"><LYRIC/></R>)",
     {},
     Ask::child_count,
     "mervo_ctx_lyric!",
     0,
     "0x10800003"},
    {"mervo_ctx_response_audio_work",
     R"(<R CODE="10000"><MEDIA_OBJECT TYPE="AUDIO_WORK"/></R>)",
     {},
     Ask::child_type,
     "mervo_ctx_audio_work!",
     1,
     "mervo_ctx_audio_work"},
};

struct ResponseObjects : support::Responses {};

TEST_F(ResponseObjects, AnswerByTheirRows) {
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.context) + " " + row.key + " #" + std::to_string(row.ordinal));
        Handle response = Responses::response(row.context, row.xml);
        std::string failure;
        Handle object = walk(response, row.steps, &failure);
        ASSERT_TRUE(object) << failure;
        EXPECT_EQ(answer(object, row.ask, row.key, row.ordinal), row.expected);
    }
}

TEST_F(ResponseObjects, AnUnknownCodeIsNamedAnErrorAndWarnedOf) {
    Handle response = Responses::response("_sdkmgr_ctx_responsesubmit", R"(<R CODE="30001"/>)");
    support::Reports reports;
    EXPECT_EQ(value(response, "_sdkmgr_val_response_code"), "mervo_result_error");
    EXPECT_THAT(reports.take(), testing::Contains("sdkmgr_impl_lookup_yelt_map.cpp: Unhandled error code: 30001"));
}

const char* borrowed(const Handle& kmo, const char* key, uint32_t ordinal = 1) {
    const char* text = nullptr;
    EXPECT_OK(mervo_manager_kmo_value_get(kmo.get(), key, ordinal, &text));
    return text;
}

// Texts handed out stay where they are while the tree lives: computed values are written once, and a value that a
// child replaces stays alive.
TEST_F(ResponseObjects, ComputedValuesKeepTheTextsHandedOut) {
    Handle album = response("mervo_ctx_album", album_xml);
    const char* old = borrowed(album, "ARTIST/$VXUID");
    ASSERT_STREQ(old, "OLD");

    Handle first = walk(album, {{"mervo_ctx_artist!"}});
    const char* vxuid = borrowed(first, "$VXUID");
    EXPECT_STREQ(vxuid, "01A1B2C300001B59");
    EXPECT_STREQ(old, "OLD");
    Handle second = walk(album, {{"mervo_ctx_artist!"}});
    EXPECT_EQ(borrowed(second, "$VXUID"), vxuid);

    Handle airings = response("mervo_ctx_response_tvairing", airings_xml);
    Handle airing = walk(airings, {{"mervo_ctx_tvairing!"}});
    const char* duration = borrowed(airing, "mervo_val_duration");
    Handle again = walk(airings, {{"mervo_ctx_tvairing!"}});
    EXPECT_EQ(borrowed(again, "mervo_val_duration"), duration);

    Handle content = walk(album, {{"mervo_ctx_content!"}});
    const char* owner = borrowed(content, "_sdkmgr_val_tui_ctx");
    Handle content_again = walk(album, {{"mervo_ctx_content!"}});
    EXPECT_EQ(borrowed(content_again, "_sdkmgr_val_tui_ctx"), owner);

    // The content's identifier goes on its asset once, however often the asset is taken.
    for (int i = 0; i < 3; ++i) {
        Handle asset = walk(content, {{"mervo_ctx_asset!"}});
        EXPECT_EQ(value_count(asset, "mervo_val_content"), "1");
        EXPECT_EQ(value(asset, "mervo_val_content"), "cover-1");
    }
}

// Threads that compute one value at once all answer the text that the first of them wrote.
TEST_F(ResponseObjects, RacingReadersShareOneComputedText) {
    Handle airings = response("mervo_ctx_response_tvairing", airings_xml);
    Handle album = response("mervo_ctx_album", album_xml);
    constexpr int thread_count = 8;
    std::vector<const char*> seen(thread_count);
    std::vector<std::thread> threads;
    threads.reserve(thread_count);
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            Handle airing = walk(airings, {{"mervo_ctx_tvairing!"}});
            Handle artist = walk(album, {{"mervo_ctx_artist!"}});
            seen[t] = borrowed(airing, "mervo_val_duration");
            EXPECT_EQ(value(artist, "$VXUID"), "01A1B2C300001B59");
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const char* text : seen) EXPECT_EQ(text, seen[0]);
    EXPECT_STREQ(seen[0], "5400000");
}

// Texts computed from lists are kept in the object once for each text.
TEST_F(ResponseObjects, PoolKeepsEachTextOnce) {
    sdkmgr_yelt_response* object = nullptr;
    ASSERT_OK(_sdkmgr_lookup_yelt_response_create(&object, "mervo_ctx_album", nullptr, nullptr, nullptr, nullptr));
    const char* first = nullptr;
    const char* second = nullptr;
    const char* other = nullptr;
    EXPECT_OK(_sdkmgr_lookup_yelt_response_pool(object, "Rock", &first));
    EXPECT_OK(_sdkmgr_lookup_yelt_response_pool(object, "Rock", &second));
    EXPECT_OK(_sdkmgr_lookup_yelt_response_pool(object, "rock", &other));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    EXPECT_STREQ(other, "rock");
    _sdkmgr_lookup_yelt_response_release(object);
}

// A child takes its parent's locale, and the locale may change while other threads read: each reader holds a
// reference of its own.
TEST_F(ResponseObjects, LocaleIsSharedWithChildrenWhileItChanges) {
    char* text = nullptr;
    ASSERT_OK(_sdkmgr_serialization_encode_string(
        "MERVO_LOCALE|1.0|MUSIC|DEFAULT|DEFAULT|eng\n<LIST_SET><LIST ID=\"77\" NAME=\"MOODS-VX-DEFAULT\" LANG=\"1\" "
        "REV=\"1\"><ITEM ID=\"10\"><DISPLAY>Calm</DISPLAY></ITEM></LIST></LIST_SET>",
        &text));
    mervo_locale_handle locale = nullptr;
    ASSERT_OK(mervo_manager_locale_deserialize(text, &locale));
    vorn_memory_free(text);

    Handle album = response("mervo_ctx_album", album_xml);
    ASSERT_OK(mervo_manager_kmo_set_locale(album.get(), locale));
    {
        Handle track = walk(album, {{"mervo_ctx_track!"}});
        mervo_locale_handle held = nullptr;
        ASSERT_OK(_sdkmgr_kmo_locale_get(track.get(), &held));
        EXPECT_EQ(held, locale);
        _sdkmgr_handle_release(held);
        // The track has no title in the locale's language.
        EXPECT_EQ(child_count(track, "mervo_ctx_title!loc"), "0");
    }

    std::atomic<bool> done = false;
    std::thread changer([&] {
        for (int i = 0; i < 500; ++i) _sdkmgr_kmo_locale_set(album.get(), i % 2 ? locale : nullptr);
        done = true;
    });
    std::vector<std::thread> readers;
    readers.reserve(3);
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!done) {
                Handle track = walk(album, {{"mervo_ctx_track!", 2}});
                EXPECT_TRUE(track);
                value(track, "mervo_val_tui");
            }
        });
    }
    changer.join();
    for (std::thread& reader : readers) reader.join();
    ASSERT_OK(_sdkmgr_kmo_locale_set(album.get(), nullptr));
    album = Handle();
    EXPECT_OK(mervo_manager_locale_release(locale));
}

}  // namespace
