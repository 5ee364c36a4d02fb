/*
 * Builds response objects from hand-written XML, one document for each case of interest, and
 * checks their answers row by row. A row names a document, the child steps to walk from the
 * response, one question with its key and ordinal, and the expected text. Errors are expected as
 * text too, in hexadecimal, so a miss such as 0x10800003 sits in the same column as a value. Rows
 * share the documents, so an edit to one XML text can change the answers of several rows. A second
 * test sends many of the same documents through rendering.
 */
#include <string>
#include <vector>

#include "responses.h"

namespace {

using support::Ask;
using support::Handle;
using support::Step;

// Ties a document to the context under which it is opened; the context decides which keys the
// resulting object has rows for. Both members point at string literals, which live for the whole
// program, so nothing here is owned or freed.
struct Family {
    const char* context;
    const char* xml;
};

constexpr Family album{"mervo_ctx_response_album", R"(<RESPONSE CODE="10001">
  <ALBUM>
    <TUI><ID>7001</ID><TAG>A1B2C3D4</TAG></TUI>
    <TITLE><DISPLAY>Blue Tide</DISPLAY></TITLE>
    <ARTIST><NAME><DISPLAY>The Waves</DISPLAY></NAME></ARTIST>
    <DATE TYPE="album">1999</DATE>
    <GENRE ID="25555" VERSION="2" PRIMARY="Y"/>
    <DESCRIPTOR><DESCRIPTOR_TYPE ID="19"/><DESCRIPTOR_ITEM ID="2"/></DESCRIPTOR>
    <TRACK><ORD>1</ORD><TITLE><DISPLAY>Shore</DISPLAY></TITLE></TRACK>
    <TRACK><ORD>2</ORD><TITLE><DISPLAY>Reef</DISPLAY></TITLE></TRACK>
    <CONTENT DATATYPE="COVER">
      <IDSTR>cover-1</IDSTR>
      <URL TYPE="CDS_FETCH"><HOST>http://img</HOST><URI>/c/${ID}/${SIZE}$</URI>
        <CDS_MANIFEST><PROPERTY NAME="ID">77</PROPERTY>
          <CDS_ASSET><PROPERTY NAME="SIZE">small</PROPERTY></CDS_ASSET>
          <CDS_ASSET><PROPERTY NAME="SIZE">large</PROPERTY></CDS_ASSET>
        </CDS_MANIFEST>
      </URL>
    </CONTENT>
  </ALBUM>
</RESPONSE>)"};

// The only DURATION here is of TYPE REFERENCE, and mervo_val_duration must still answer its
// 201000. The TUI has no revision, which gives the row that expects a miss for
// _sdkmgr_val_tui_rev. The album is nested in the track, the reverse of the album document, and
// must be reachable as its child.
constexpr Family track{"mervo_ctx_response_track", R"(<RESPONSE CODE="10000">
  <TRACK>
    <TUI><ID>7101</ID><TAG>FFEE01</TAG></TUI>
    <ORD>4</ORD>
    <TITLE><DISPLAY>Shore</DISPLAY></TITLE>
    <DURATION TYPE="REFERENCE" UNITS="ms">201000</DURATION>
    <ALBUM><TITLE><DISPLAY>Blue Tide</DISPLAY></TITLE></ALBUM>
  </TRACK>
</RESPONSE>)"};

// Each lyric has a locator with the same ID, and the sample line stands in the locator, not in the
// lyric: lyric 2 is 8002, and its sample is "second line". A locator gives one sample, so asking
// for a second one fails, with 0x90800003 and not the 0x10800003 of most other misses. Keep the
// IDs of both parts in step when editing.
constexpr Family lyric{"mervo_ctx_response_lyric", R"(<RESPONSE CODE="10002">
  <SEARCH_MATCH>
    <MATCH_LOCATOR RANK="1"><TUI><ID>8001</ID></TUI><MATCH_CONTEXT><TEXT>first line</TEXT></MATCH_CONTEXT></MATCH_LOCATOR>
    <MATCH_LOCATOR RANK="2"><TUI><ID>8002</ID></TUI><MATCH_CONTEXT><TEXT>second line</TEXT></MATCH_CONTEXT></MATCH_LOCATOR>
  </SEARCH_MATCH>
  <LYRIC><TUI><ID>8001</ID></TUI><TITLE><DISPLAY>One</DISPLAY></TITLE></LYRIC>
  <LYRIC><TUI><ID>8002</ID></TUI><TITLE><DISPLAY>Two</DISPLAY></TITLE>
    <CREDIT><PARTICIPATION ID="6"/><NAME><DISPLAY>Ann Writer</DISPLAY></NAME></CREDIT>
  </LYRIC>
</RESPONSE>)"};

// The name without a TYPE is the official one, and the alternate must be counted apart from it.
// ORIGIN 29 answers both origin keys; the descriptor's item 31 must not turn up as a second
// origin, which is why ordinal 2 of _sdkmgr_val_desc_origin_id expects a miss.
constexpr Family contributor{"mervo_ctx_response_contributor", R"(<RESPONSE CODE="10000">
  <CONTRIBUTOR>
    <TUI><ID>9001</ID><TAG>0A0B0C</TAG></TUI>
    <NAME><DISPLAY>Ann Writer</DISPLAY></NAME>
    <NAME TYPE="alternate"><DISPLAY>A. W.</DISPLAY></NAME>
    <DATE TYPE="birth">1970-02-03</DATE>
    <ORIGIN ID="29"/>
    <DESCRIPTOR><DESCRIPTOR_TYPE ID="6"/><DESCRIPTOR_ITEM ID="31"/></DESCRIPTOR>
  </CONTRIBUTOR>
</RESPONSE>)"};

// The set and both discs have titles of their own, so "Box" shows that the product's title is not
// taken from a disc. Disc B is reached in two ways, by its ORD of 2 and by its MATCHED mark; as it
// is not the first disc, neither way can succeed by simply taking the first.
constexpr Family video_product{"mervo_ctx_response_video_product", R"(<RESPONSE CODE="10000">
  <DVD_SET>
    <TITLE><DISPLAY>Box</DISPLAY></TITLE>
    <ASPECT_RATIO TYPE="wide">16:9</ASPECT_RATIO>
    <DVD_DISC><ORD>1</ORD><TITLE><DISPLAY>Disc A</DISPLAY></TITLE></DVD_DISC>
    <DVD_DISC MATCHED="1"><ORD>2</ORD><TITLE><DISPLAY>Disc B</DISPLAY></TITLE></DVD_DISC>
  </DVD_SET>
</RESPONSE>)"};

// Two certificates check that list values keep document order: reason 2 is "language". The credits
// are told apart by role id, 15942 being found under the actor key and 15957 under the director
// key. Asking for 15942 by number is an error, while 15943, which has no worded key and no credit
// here, counts 0.
constexpr Family work{"mervo_ctx_response_video_work", R"(<RESPONSE CODE="10000">
  <MEDIA_OBJECT><AV_WORK>
    <TUI><ID>6001</ID><TAG>123456</TAG></TUI>
    <TITLE LANG="1" TYPE="official"><DISPLAY>The Voyage</DISPLAY></TITLE>
    <PLOT LANG="1" TYPE="official"><SYNOPSIS>A long way home.</SYNOPSIS></PLOT>
    <CERT><CERT_CODE ID="11"/><REASON>violence</REASON></CERT>
    <CERT><CERT_CODE ID="12"/><REASON>language</REASON></CERT>
    <CREDIT><ROLE ID="15942"/><NAME><DISPLAY>Lead</DISPLAY></NAME></CREDIT>
    <CREDIT><ROLE ID="15957"/><NAME><DISPLAY>Boss</DISPLAY></NAME></CREDIT>
  </AV_WORK></MEDIA_OBJECT>
</RESPONSE>)"};

// The SEASON inside the first AV_WORK is there to be left out: the series still has 2 seasons. The
// same element keeps that work out of the nonseason count, which leaves 5101 alone and gives 1.
constexpr Family series{"mervo_ctx_response_video_series", R"(<RESPONSE CODE="10000">
  <SERIES>
    <TUI><ID>5001</ID><TAG>654321</TAG></TUI>
    <SEASON><SEASON_NUM>1</SEASON_NUM></SEASON>
    <SEASON><SEASON_NUM>2</SEASON_NUM></SEASON>
    <AV_WORK><SEASON/></AV_WORK>
    <AV_WORK><TUI><ID>5101</ID></TUI></AV_WORK>
  </SERIES>
</RESPONSE>)"};

// No DURATION is given, so the length must come from the two dates: 20:00 to 21:30 is 90 minutes,
// or 90 * 60 * 1000 = 5400000, with ms as the unit. The channel's call sign is the NAME with TYPE
// CALLSIGN, not the first NAME.
constexpr Family tv{"mervo_ctx_response_tvairing", R"(<RESPONSE CODE="10000">
  <TVGRID>
    <RANGE><START>1</START><END>1</END><COUNT>1</COUNT></RANGE>
    <TVGRIDITEM>
      <DATE TYPE="START">2026-01-01T20:00</DATE>
      <DATE TYPE="END">2026-01-01T21:30</DATE>
      <TVPROGRAM><TITLE><DISPLAY>Evening News</DISPLAY></TITLE></TVPROGRAM>
      <TVCHANNEL><NAME><DISPLAY>Channel Nine</DISPLAY></NAME><NAME TYPE="CALLSIGN"><DISPLAY>CN9</DISPLAY></NAME></TVCHANNEL>
    </TVGRIDITEM>
  </TVGRID>
</RESPONSE>)"};

// Suggestions are read as values of the response itself, with no child step: ordinal 2 of the
// title key gives "Blues", from the second locator. The range has no COUNT on purpose, for the row
// that expects "0".
constexpr Family suggestions{"mervo_ctx_response_suggestions", R"(<RESPONSE CODE="10000">
  <RANGE><START>1</START><END>2</END></RANGE>
  <SEARCH_MATCH>
    <MATCH_LOCATOR RANK="1"><OBJECT_TYPE>ALBUM</OBJECT_TYPE><MATCH_CONTEXT ELEMENT="TITLE"><TEXT>Blue</TEXT></MATCH_CONTEXT></MATCH_LOCATOR>
    <MATCH_LOCATOR RANK="2"><OBJECT_TYPE>TRACK</OBJECT_TYPE><MATCH_CONTEXT ELEMENT="TITLE"><TEXT>Blues</TEXT></MATCH_CONTEXT></MATCH_LOCATOR>
  </SEARCH_MATCH>
</RESPONSE>)"};

// The two durations differ in value and unit so that a mix-up shows: mervo_val_duration must give
// 30000 from the one without a TYPE, and _sdkmgr_val_dur_refu must give the s of the REFERENCE
// one.
constexpr Family acr{"_sdkmgr_ctx_response_acr_service_match", R"(<RESPONSE CODE="10000">
  <ACR_MATCH TYPE="live">
    <ORD>1</ORD>
    <DURATION UNITS="ms">30000</DURATION>
    <DURATION TYPE="REFERENCE" UNITS="s">1800</DURATION>
    <TVGRIDITEM><DATE TYPE="START">2026-01-01T20:00</DATE></TVGRIDITEM>
  </ACR_MATCH>
</RESPONSE>)"};

// An album response whose matches are located by identifier: the second locator names a track of the second album.
constexpr Family album_match{"mervo_ctx_response_album", R"(<RESPONSE CODE="10002">
  <ALBUM_MATCH>
    <ALBUM_LOCATOR RANK="1"><TUI><ID>100</ID></TUI></ALBUM_LOCATOR>
    <ALBUM_LOCATOR RANK="2"><TUI><ID>211</ID></TUI></ALBUM_LOCATOR>
    <ALBUM_LOCATOR RANK="3"><XPATH>/ALBUM(2)/TRACK(1)</XPATH></ALBUM_LOCATOR>
  </ALBUM_MATCH>
  <ALBUM><TUI><ID>100</ID></TUI><TITLE><DISPLAY>First</DISPLAY></TITLE>
    <TRACK><ORD>1</ORD><TUI><ID>111</ID></TUI></TRACK></ALBUM>
  <ALBUM><TUI><ID>200</ID></TUI><TITLE><DISPLAY>Second</DISPLAY></TITLE><FULL_RESULT>1</FULL_RESULT>
    <TRACK><ORD>1</ORD><TUI><ID>210</ID></TUI><TITLE><DISPLAY>Opening</DISPLAY></TITLE></TRACK>
    <TRACK><ORD>2</ORD><TUI><ID>211</ID></TUI><TITLE><DISPLAY>Closing</DISPLAY></TITLE></TRACK></ALBUM>
</RESPONSE>)"};

// The smallest case of a work wrapped in a MEDIA_OBJECT: the child must be the inner AUDIO_WORK,
// whose TUI gives 4001.
constexpr Family audio_work{"mervo_ctx_response_audio_work", R"(<RESPONSE CODE="10000">
  <MEDIA_OBJECT TYPE="AUDIO_WORK"><AUDIO_WORK><TUI><ID>4001</ID></TUI>
    <TITLE><DISPLAY>Suite</DISPLAY></TITLE></AUDIO_WORK></MEDIA_OBJECT>
</RESPONSE>)"};

// The locator names 4102, which is the second media object, so the first clip answered must be
// 4102 and not 4101: the locators decide, not document order. The match position 1500 comes from
// that locator. The XID stands beside the clip in the media object, yet must be reachable from the
// clip.
constexpr Family videoclip{"mervo_ctx_response_videoclip", R"(<RESPONSE CODE="10000">
  <MATCH><MATCH_LOCATOR RANK="1"><TUI><ID>4102</ID></TUI><POSITION>1500</POSITION></MATCH_LOCATOR></MATCH>
  <MEDIA_OBJECT TYPE="VIDEO_CLIP"><VIDEO_CLIP><TUI><ID>4101</ID></TUI></VIDEO_CLIP></MEDIA_OBJECT>
  <MEDIA_OBJECT TYPE="VIDEO_CLIP"><TUI><ID>4102</ID></TUI><VIDEO_CLIP><TUI><ID>4102</ID><TAG>00AA00</TAG></TUI>
    <TITLE><DISPLAY>Clip</DISPLAY></TITLE></VIDEO_CLIP>
    <XID DATASOURCE="vx-content" DATATYPE="cover"><IDSTR>x-9</IDSTR><TOKEN>t-9</TOKEN></XID></MEDIA_OBJECT>
</RESPONSE>)"};

using Case = support::FamilyCase<Family>;

// The walk from the response to its first album, shared by many rows. It must stay above the
// table, whose initialiser reads it: objects at namespace scope in one source file are initialised
// in the order of their definitions.
const std::vector<Step> album_child = {{"mervo_ctx_album!"}};

// Each row: what the object reached from the family's response answers for the key.
const Case cases[] = {
    // An album response whose ALBUM is both the match and its locator.
    {&album, {}, Ask::value, "_sdkmgr_val_response_code", 1, "mervo_result_single_match"},
    {&album, {}, Ask::child_count, "mervo_ctx_album!", 0, "1"},
    {&album, {}, Ask::value, "mervo_val_resultcount", 1, "1"},
    {&album, {}, Ask::child_type, "mervo_ctx_album!", 1, "mervo_ctx_album"},
    {&album, album_child, Ask::value, "mervo_val_tui", 1, "7001"},
    {&album, album_child, Ask::value, "mervo_val_year", 1, "1999"},
    {&album, album_child, Ask::value, "mervo_val_full_result", 1, "1"},
    {&album, album_child, Ask::value, "_sdkmgr_album_oar", 1, "mervo_albumtype_maincannon_collection"},
    {&album, album_child, Ask::value, "_sdkmgr_val_list_genre_id", 1, "25555"},
    {&album, album_child, Ask::value, "_sdkmgr_val_list_genre_id", 2, "0x10800003"},
    {&album, album_child, Ask::child_count, "mervo_ctx_track!", 0, "2"},
    {&album, album_child, Ask::child_count, "mervo_ctx_track!number", 0, "2"},
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_track!number", 2}}, Ask::value, "TITLE/$DISPLAY", 1, "Reef"},
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_title!off"}}, Ask::value, "mervo_val_display", 1, "Blue Tide"},
    // The artist carries its album's identifier.
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_artist!"}}, Ask::value, "$VXUID", 1, "01A1B2C300001B59"},
    {&album,
     {{"mervo_ctx_album!"}, {"mervo_ctx_artist!"}, {"mervo_ctx_contributor!"}},
     Ask::value,
     "mervo_val_vxuid",
     1,
     "01A1B2C300001B59"},
    {&album,
     {{"mervo_ctx_album!"}, {"mervo_ctx_content!coverart"}},
     Ask::value,
     "mervo_val_content_type",
     1,
     "mervo_content_image_cover"},
    {&album,
     {{"mervo_ctx_album!"}, {"mervo_ctx_content!coverart"}},
     Ask::value,
     "_sdkmgr_val_tui_ctx",
     1,
     "mervo_ctx_album"},
    {&album, {{"mervo_ctx_album!"}, {"mervo_ctx_content!coverart"}}, Ask::child_count, "mervo_ctx_asset!", 0, "2"},
    {&album,
     {{"mervo_ctx_album!"}, {"mervo_ctx_content!coverart"}, {"mervo_ctx_asset!small"}},
     Ask::value,
     "mervo_val_asset_url",
     1,
     "http://img/c/77/small$"},
    {&album,
     {{"mervo_ctx_album!"}, {"mervo_ctx_content!coverart"}, {"mervo_ctx_asset!large"}},
     Ask::value,
     "mervo_val_content",
     1,
     "cover-1"},

    {&album_match, {}, Ask::child_count, "mervo_ctx_album!", 0, "3"},
    {&album_match, {{"mervo_ctx_album!", 1}, {"mervo_ctx_title!off"}}, Ask::value, "mervo_val_display", 1, "First"},
    {&album_match, {{"mervo_ctx_album!", 1}}, Ask::value, "mervo_val_full_result", 1, "0"},
    {&album_match, {{"mervo_ctx_album!", 2}}, Ask::value, "mervo_val_tui", 1, "200"},
    {&album_match, {{"mervo_ctx_album!", 2}}, Ask::value, "mervo_val_track_matched", 1, "2"},
    {&album_match, {{"mervo_ctx_album!", 2}, {"mervo_ctx_track!matching"}}, Ask::value, "mervo_val_tui", 1, "211"},
    // A matched track keeps the match information; another does not.
    {&album_match, {{"mervo_ctx_album!", 2}, {"mervo_ctx_track!", 2}}, Ask::value, "mervo_val_matched", 1, "1"},
    {&album_match,
     {{"mervo_ctx_album!", 2}, {"mervo_ctx_track!", 1}},
     Ask::value,
     "mervo_val_matched",
     1,
     "0x10800003"},
    {&album_match, {{"mervo_ctx_album!", 3}, {"mervo_ctx_track!matching"}}, Ask::value, "TITLE/$DISPLAY", 1, "Opening"},
    {&album_match, {}, Ask::child_type, "mervo_ctx_album!", 4, "0x10800003"},

    {&audio_work, {}, Ask::child_count, "mervo_ctx_audio_work!", 0, "1"},
    {&audio_work, {{"mervo_ctx_audio_work!"}}, Ask::value, "mervo_val_tui", 1, "4001"},
    {&videoclip, {{"mervo_ctx_videoclip!"}}, Ask::value, "mervo_val_tui", 1, "4102"},
    {&videoclip, {{"mervo_ctx_videoclip!"}}, Ask::value, "_sdkmgr_val_media_matchpos", 1, "1500"},
    {&videoclip, {{"mervo_ctx_videoclip!"}, {"mervo_ctx_xid!"}}, Ask::value, "_sdkmgr_val_xid_token", 1, "t-9"},
    {&videoclip, {{"mervo_ctx_videoclip!"}, {"mervo_ctx_xid!"}}, Ask::value, "mervo_val_xid_source", 1, "vx-content"},

    {&track, {}, Ask::child_count, "mervo_ctx_track!", 0, "1"},
    {&track, {{"mervo_ctx_track!"}}, Ask::value, "mervo_val_tracknumber", 1, "4"},
    {&track, {{"mervo_ctx_track!"}}, Ask::value, "mervo_val_duration", 1, "201000"},
    {&track, {{"mervo_ctx_track!"}}, Ask::value, "mervo_val_duration_units", 1, "ms"},
    {&track, {{"mervo_ctx_track!"}}, Ask::value, "_sdkmgr_val_tui_rev", 1, "0x10800003"},
    {&track,
     {{"mervo_ctx_track!"}, {"mervo_ctx_album!"}, {"mervo_ctx_title!off"}},
     Ask::value,
     "mervo_val_display",
     1,
     "Blue Tide"},

    {&lyric, {}, Ask::child_count, "mervo_ctx_lyric!", 0, "2"},
    {&lyric, {{"mervo_ctx_lyric!", 2}}, Ask::value, "mervo_val_tui", 1, "8002"},
    {&lyric, {{"mervo_ctx_lyric!", 2}}, Ask::value, "mervo_val_lyricist", 1, "Ann Writer"},
    {&lyric, {{"mervo_ctx_lyric!", 2}}, Ask::child_count, "mervo_ctx_lyricsample!", 0, "1"},
    {&lyric,
     {{"mervo_ctx_lyric!", 2}, {"mervo_ctx_lyricsample!"}},
     Ask::value,
     "mervo_val_lyricline",
     1,
     "second line"},
    {&lyric, {{"mervo_ctx_lyric!", 2}}, Ask::child_type, "mervo_ctx_lyricsample!", 2, "0x90800003"},

    {&contributor, {{"mervo_ctx_contributor!"}}, Ask::value, "mervo_val_birth_date", 1, "1970-02-03"},
    {&contributor,
     {{"mervo_ctx_contributor!"}, {"mervo_ctx_name!off"}},
     Ask::value,
     "mervo_val_display",
     1,
     "Ann Writer"},
    {&contributor, {{"mervo_ctx_contributor!"}}, Ask::child_count, "mervo_ctx_name!alt", 0, "1"},
    {&contributor, {{"mervo_ctx_contributor!"}}, Ask::value, "_sdkmgr_val_list_origin_id", 1, "29"},
    {&contributor, {{"mervo_ctx_contributor!"}}, Ask::value, "_sdkmgr_val_desc_origin_id", 1, "29"},
    {&contributor, {{"mervo_ctx_contributor!"}}, Ask::value, "_sdkmgr_val_desc_origin_id", 2, "0x10800003"},
    // Names in the locale's language need a locale.
    {&contributor, {{"mervo_ctx_contributor!"}}, Ask::child_count, "mervo_ctx_name!loc", 0, "0x108002D3"},

    {&video_product,
     {{"mervo_ctx_video_product!"}, {"mervo_ctx_title!off"}},
     Ask::value,
     "mervo_val_display",
     1,
     "Box"},
    {&video_product, {{"mervo_ctx_video_product!"}}, Ask::value, "mervo_val_aspect_type", 1, "wide"},
    {&video_product,
     {{"mervo_ctx_video_product!"}, {"mervo_ctx_video_disc!ord", 2}, {"mervo_ctx_title!off"}},
     Ask::value,
     "mervo_val_display",
     1,
     "Disc B"},
    {&video_product,
     {{"mervo_ctx_video_product!"}, {"mervo_ctx_video_disc!matched"}},
     Ask::value,
     "mervo_val_ordinal",
     1,
     "2"},

    {&work, {{"mervo_ctx_video_work!"}}, Ask::value, "mervo_val_plot_synopsis", 1, "A long way home."},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::value, "mervo_val_plot_synopsis", 2, "0x10800003"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::value_count, "mervo_val_plot_synopsis", 0, "1"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::value_count, "mervo_val_plot_tagline", 0, "0"},
    {&work, {{"mervo_ctx_video_work!"}, {"mervo_ctx_title!off"}}, Ask::value, "mervo_val_display", 1, "The Voyage"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::child_type, "mervo_ctx_title!off", 2, "0x10800003"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::value_count, "mervo_val_list_rating_reason", 0, "2"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::value, "mervo_val_list_rating_reason", 2, "language"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::value_count, "_sdkmgr_val_list_rating_id", 0, "2"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::child_count, "mervo_ctx_credit!actor", 0, "1"},
    // Worded roles have no numbered key.
    {&work, {{"mervo_ctx_video_work!"}}, Ask::child_count, "mervo_ctx_credit!15942", 0, "0x9080000B"},
    {&work, {{"mervo_ctx_video_work!"}}, Ask::child_count, "mervo_ctx_credit!15943", 0, "0"},
    {&work, {{"mervo_ctx_video_work!"}, {"mervo_ctx_credit!director"}}, Ask::value, "NAME/$DISPLAY", 1, "Boss"},
    // Ratings by type come from the service's ratings list.
    {&work, {{"mervo_ctx_video_work!"}}, Ask::value, "mervo_val_list_rating_typed_mpaa", 1, "0x108002D3"},

    {&series, {}, Ask::child_count, "mervo_ctx_video_series!", 0, "1"},
    {&series, {{"mervo_ctx_video_series!"}}, Ask::child_count, "mervo_ctx_video_season!", 0, "2"},
    {&series,
     {{"mervo_ctx_video_series!"}, {"mervo_ctx_video_season!", 2}},
     Ask::value,
     "mervo_val_season_number",
     1,
     "2"},
    {&series, {{"mervo_ctx_video_series!"}}, Ask::child_count, "mervo_ctx_video_work!nonseason", 0, "1"},

    {&tv, {}, Ask::value, "mervo_val_rangestart", 1, "1"},
    {&tv, {}, Ask::child_count, "mervo_ctx_tvairing!", 0, "1"},
    {&tv, {{"mervo_ctx_tvairing!"}}, Ask::value, "mervo_val_date_start", 1, "2026-01-01T20:00"},
    {&tv, {{"mervo_ctx_tvairing!"}}, Ask::value, "mervo_val_duration", 1, "5400000"},
    {&tv, {{"mervo_ctx_tvairing!"}}, Ask::value, "mervo_val_duration_units", 1, "ms"},
    {&tv,
     {{"mervo_ctx_tvairing!"}, {"mervo_ctx_tvprogram!"}, {"mervo_ctx_title!off"}},
     Ask::value,
     "mervo_val_display",
     1,
     "Evening News"},
    {&tv, {{"mervo_ctx_tvairing!"}, {"mervo_ctx_tvchannel!"}}, Ask::value, "mervo_val_channel_callsign", 1, "CN9"},

    {&suggestions, {}, Ask::value_count, "mervo_val_suggestion_title", 0, "2"},
    {&suggestions, {}, Ask::value, "mervo_val_suggestion_title", 2, "Blues"},
    {&suggestions, {}, Ask::value, "mervo_val_suggestion_type", 1, "ALBUM"},
    {&suggestions, {}, Ask::value, "mervo_val_rangeend", 1, "2"},
    // A range without its count answers "0".
    {&suggestions, {}, Ask::value, "mervo_val_rangecount", 1, "0"},

    {&acr, {}, Ask::child_count, "_sdkmgr_ctx_acr_service_match!", 0, "1"},
    {&acr, {{"_sdkmgr_ctx_acr_service_match!"}}, Ask::value, "sdkmgr_acr_match_type", 1, "live"},
    {&acr, {{"_sdkmgr_ctx_acr_service_match!"}}, Ask::value, "mervo_val_duration", 1, "30000"},
    {&acr, {{"_sdkmgr_ctx_acr_service_match!"}}, Ask::value, "_sdkmgr_val_dur_refu", 1, "s"},
    {&acr, {{"_sdkmgr_ctx_acr_service_match!"}}, Ask::child_type, "mervo_ctx_tvairing!", 1, "mervo_ctx_tvairing"},
};

// Adds nothing to the base fixture, which supplies response() and expect_row(); it gives these
// tests a suite name of their own.
struct ResponseFamilies : support::Responses {};

// Opens a new response for every row. Some answers are computed and then kept in the tree, so a
// shared object would let one row affect the next; this way the rows can be reordered or removed
// freely.
TEST_F(ResponseFamilies, AnswerTheirKeys) {
    for (const Case& row : cases) {
        // Names the row in a failure message by context, key and ordinal. The steps are not
        // included, and album and album_match share a context, so look at the expected text as
        // well to find the row.
        SCOPED_TRACE(std::string(row.family->context) + " " + row.key + " #" + std::to_string(row.ordinal));
        // The temporary handle lives until the end of this full expression, so the object stays
        // open while expect_row walks it.
        expect_row(Responses::response(row.family->context, row.family->xml), row);
    }
}

// Every family renders through its render entry but the acoustic matches, which have none.
TEST_F(ResponseFamilies, RenderByTheirEntries) {
    // This list is kept by hand: a new document is rendered only once it is added here. The tests
    // above do not depend on it, and album_match, audio_work and videoclip are used by the rows
    // alone.
    const Family* families[] = {&album, &track,  &lyric, &contributor, &video_product,
                                &work,  &series, &tv,    &suggestions};
    for (const Family* family : families) {
        SCOPED_TRACE(family->context);
        // The qualifier is needed: within its own initialiser, the plain name response already
        // means the variable being declared.
        Handle response = Responses::response(family->context, family->xml);
        const char* text = nullptr;
        // Fatal on failure, because text would then still be null and a std::string cannot be
        // built from a null pointer.
        ASSERT_OK(mervo_manager_kmo_render(response.get(), 0, &text));
        // Only checks that something was rendered; the content is not compared, so a change of
        // output format passes here.
        EXPECT_NE(std::string(text), "");
        // The caller owns the rendered text and gives it back through the library's own function,
        // after the last use above.
        mervo_manager_string_free(text);
    }
    Handle response = Responses::response(acr.context, acr.xml);
    const char* text = nullptr;
    // Opening the acoustic match works and only rendering is refused, with the same code that the
    // rows above expect as "0x9080000B" for a key that cannot be counted. No text is handed over,
    // so none is freed.
    EXPECT_EQ(mervo_manager_kmo_render(response.get(), 0, &text), 0x9080000Bu);
}

}  // namespace
