// Where each item of request data goes, by builder. Keys are the look-up engine's protocol keys.
#pragma once

#include "service/query/tree.h"

namespace vorn::yelt::places {

using enum Where;
using enum What;

// clang-format off
inline constexpr Place identifier[] = {
    {"yelt_lookup_data_tui", child, "TUI", value, "ID"},
    {"yelt_lookup_data_tui_tag", child, "TUI", value, "TAG"},
    {"yelt_lookup_data_fpx_algname", numbered, "FINGERPRINT", value, "ALGORITHM_NAME"},
    {"yelt_lookup_data_fpx_algver", numbered, "FINGERPRINT", value, "ALGORITHM_VERSION"},
    {"yelt_lookup_data_rev", child, "REV", value, "LEVEL"},
    {"yelt_lookup_data_rev_tag", child, "REV", value, "TAG"},
};

// The whole list of offsets travels as one OFFSETS value inside TOC. The same key in file_info
// goes straight onto its element, with no TOC between.
inline constexpr Place audio_toc[] = {
    {"yelt_lookup_data_toc", child, "TOC", value, "OFFSETS"},
};

// Both forms of a video TOC; the rows that one form does not take are sorted out in the builder.
inline constexpr Place video_toc[] = {
    {"yelt_lookup_data_vid_toc_src", child, "TOC", attribute, "DATASOURCE"},
    {"yelt_lookup_data_vid_toc_orig_cnt", child, "TOC", attribute, "ORIGINALCOUNT"},
    {"yelt_lookup_data_vid_toc_alg", child, "TOC", attribute, "ALG"},
    {"yelt_lookup_data_vid_vol_label", request, nullptr, value, "VOL_LABEL"},
    {"yelt_lookup_data_vid_media_type", fresh, "MEDIA_TYPE", attribute, "ID"},
    {"yelt_lookup_data_vid_vx_region", fresh, "REGION", attribute, "ID"},
    {"yelt_lookup_data_vid_xid_id", numbered, "XID", value, "IDSTR"},
    {"yelt_lookup_data_vid_xid_source", numbered, "XID", attribute, "DATASOURCE"},
    {"yelt_lookup_data_vid_xid_type", numbered, "XID", attribute, "DATATYPE"},
};

// A separate copy of the two FINGERPRINT rows in identifier, without the TUI and REV rows. A
// change made in one table does not reach the other.
inline constexpr Place chained[] = {
    {"yelt_lookup_data_fpx_algname", numbered, "FINGERPRINT", value, "ALGORITHM_NAME"},
    {"yelt_lookup_data_fpx_algver", numbered, "FINGERPRINT", value, "ALGORITHM_VERSION"},
};

// A null element name goes with request in each row here: MUI_ID and MEDIA_ID sit on the request
// itself, while the two REV rows put LEVEL and TAG under a REV child.
inline constexpr Place mui[] = {
    {"yelt_lookup_data_mui", request, nullptr, value, "MUI_ID"},
    {"yelt_lookup_data_media_id", request, nullptr, value, "MEDIA_ID"},
    {"yelt_lookup_data_rev", child, "REV", value, "LEVEL"},
    {"yelt_lookup_data_rev_tag", child, "REV", value, "TAG"},
};

// The algorithm rows use child here, where identifier and chained use numbered, so the tables
// cannot stand in for each other even though keys and names agree.
inline constexpr Place fingerprint[] = {
    {"yelt_lookup_data_fpx_algname", child, "FINGERPRINT", value, "ALGORITHM_NAME"},
    {"yelt_lookup_data_fpx_algver", child, "FINGERPRINT", value, "ALGORITHM_VERSION"},
    {"yelt_lookup_data_fpx_capture_date", child, "FINGERPRINT", value, "DATE"},
};

// The same three keys as the XID rows of video_toc and compare, but placed with child instead of
// numbered. IDSTR is a value; the other two are attributes of the same XID.
inline constexpr Place external_id[] = {
    {"yelt_lookup_data_vid_xid_id", child, "XID", value, "IDSTR"},
    {"yelt_lookup_data_vid_xid_source", child, "XID", attribute, "DATASOURCE"},
    {"yelt_lookup_data_vid_xid_type", child, "XID", attribute, "DATATYPE"},
};

// Mixes two placings: FP_DATA goes on the request, and the XID rows are numbered exactly as in
// video_toc.
inline constexpr Place compare[] = {
    {"yelt_lookup_data_fpx_querydata", request, nullptr, value, "FP_DATA"},
    {"yelt_lookup_data_vid_xid_id", numbered, "XID", value, "IDSTR"},
    {"yelt_lookup_data_vid_xid_source", numbered, "XID", attribute, "DATASOURCE"},
    {"yelt_lookup_data_vid_xid_type", numbered, "XID", attribute, "DATATYPE"},
};

// Joins the FP_DATA row of compare with the two TUI rows that open identifier.
inline constexpr Place fingerprint_query[] = {
    {"yelt_lookup_data_fpx_querydata", request, nullptr, value, "FP_DATA"},
    {"yelt_lookup_data_tui", child, "TUI", value, "ID"},
    {"yelt_lookup_data_tui_tag", child, "TUI", value, "TAG"},
};

inline constexpr Place vxuid[] = {
    {"yelt_lookup_data_vxuid", request, nullptr, value, "VXUID"},
};

// This table and user read keys that begin with yelt_request_data_, not yelt_lookup_data_, so they
// match nothing that is stored under the look-up keys.
inline constexpr Place client[] = {
    {"yelt_request_data_clientid", child, "CLIENT", value, "IDENT"},
    {"yelt_request_data_clientidtag", child, "CLIENT", value, "IDENT_TAG"},
    {"yelt_request_data_clientappver", child, "CLIENT", value, "APP_VER"},
};

// IDENT and IDENT_TAG belong to one USER child. The platform does not go there: it gets a
// COMPONENT of its own, placed with fresh.
inline constexpr Place user[] = {
    {"yelt_request_data_userid", child, "USER", value, "IDENT"},
    {"yelt_request_data_useridtag", child, "USER", value, "IDENT_TAG"},
    {"yelt_request_data_userplatform", fresh, "COMPONENT", value, "PLATFORM"},
};

// On the FILEINFO of the item's index.
inline constexpr Place file_info[] = {
    {"yelt_lookup_data_ident", request, nullptr, attribute, "IDENT"},
    {"yelt_lookup_data_wbx_querydata", request, nullptr, value, "FP_DATA"},
    {"yelt_lookup_data_artist", request, nullptr, value, "ARTIST_NAME"},
    {"yelt_lookup_data_album_artist", request, nullptr, value, "ARTIST_NAME"},
    {"yelt_lookup_data_album_title", request, nullptr, value, "ALBUM_NAME"},
    {"yelt_lookup_data_track_title", request, nullptr, value, "TRACK_NAME"},
    {"yelt_lookup_data_track_num", request, nullptr, value, "TRACK_NUM"},
    {"yelt_lookup_data_track_artist", request, nullptr, value, "TRACK_ARTIST_NAME"},
    {"yelt_lookup_data_tui", child, "TUI", value, "ID"},
    {"yelt_lookup_data_tui_tag", child, "TUI", value, "TAG"},
    {"yelt_lookup_data_tag_id", request, nullptr, value, "TAG_ID"},
    {"yelt_lookup_data_vxuid", request, nullptr, value, "VXUID"},
    {"yelt_lookup_data_mui", request, nullptr, value, "MUI_ID"},
    {"yelt_lookup_data_media_id", request, nullptr, value, "MEDIA_ID"},
    {"yelt_lookup_data_toc", request, nullptr, value, "OFFSETS"},
    {"yelt_lookup_data_file_name", request, nullptr, value, "FILENAME"},
};

// The provider's id has its own key and its own element, so it stays apart from the plain VXUID
// that yelt_lookup_data_vxuid gives.
inline constexpr Place tv_provider[] = {
    {"yelt_lookup_data_tvprovider_vxuid", child, "TVPROVIDER", value, "VXUID"},
};

// On the DVBIDS of the item's index.
inline constexpr Place dvb[] = {
    {"vorn_lookup_data_epg_onid", request, nullptr, value, "ONID"},
    {"vorn_lookup_data_epg_tsid", request, nullptr, value, "TSID"},
    {"vorn_lookup_data_epg_sid", request, nullptr, value, "SID"},
};

// As in dvb, the keys begin with vorn_, not yelt_; a key spelled with the other prefix matches no
// row.
inline constexpr Place region[] = {
    {"vorn_lookup_data_epg_postal_code", request, nullptr, value, "POSTAL_CODE"},
    {"vorn_lookup_data_epg_country", request, nullptr, value, "COUNTRY"},
};

// ITEM_ID is the one row in these tables that uses added_value; list_file_set writes the same name
// with plain value. The revision has its own key here, yelt_lookup_data_list_rev, although it ends
// in REV and LEVEL like yelt_lookup_data_rev.
inline constexpr Place list[] = {
    {"yelt_lookup_data_list_name", request, nullptr, attribute, "TYPE"},
    {"yelt_lookup_data_list_item_id", request, nullptr, added_value, "ITEM_ID"},
    {"yelt_lookup_data_list_rev", child, "REV", value, "LEVEL"},
};

inline constexpr Place list_file_set[] = {
    {"yelt_lookup_data_lfs", request, nullptr, value, "ITEM_ID"},
};

// Supplies the GENRE_ID that type_rows names as the input of the GENRECONTENT link, 0x1000B30.
inline constexpr Place genre[] = {
    {"yelt_lookup_data_genre_id", request, nullptr, value, "GENRE_ID"},
};

// All three rows name the same MULTIPART child, so one chunk's id, position and count stay
// together.
inline constexpr Place opaque_chunks[] = {
    {"yelt_lookup_data_chunk_id", child, "MULTIPART", value, "ID"},
    {"yelt_lookup_data_chunk_ord", child, "MULTIPART", value, "ORD"},
    {"yelt_lookup_data_chunk_count", child, "MULTIPART", value, "COUNT"},
};
// clang-format on

// Search filters: a new SEARCHFILTER each, with MODE, FILTERNAME and VALUE.
struct Filter {
    // A string_view compares with its length, so a key matches in full and never by its beginning.
    std::string_view key;
    // INCLUDE or EXCLUDE. For a descriptor filter this is all that tells the two keys of a pair
    // apart, because their name is the same.
    const char* mode;
    const char* name;
};

// A season number of 3 becomes MODE INCLUDE, FILTERNAME SEASON_NUM and VALUE 3. The three number
// filters can only include; the four DESCRIPTOR filters come in pairs, one key for each mode.
inline constexpr Filter filters[] = {
    {"yelt_lookup_data_vid_filter_season_num", "INCLUDE", "SEASON_NUM"},
    {"yelt_lookup_data_vid_filter_season_episode_num", "INCLUDE", "SEASON_EPISODE"},
    {"yelt_lookup_data_vid_filter_series_episode_num", "INCLUDE", "SERIES_EPISODE"},
    {"yelt_lookup_data_vid_filter_genre_include", "INCLUDE", "DESCRIPTOR:1"},
    {"yelt_lookup_data_vid_filter_genre_exclude", "EXCLUDE", "DESCRIPTOR:1"},
    {"yelt_lookup_data_vid_filter_serial_type_include", "INCLUDE", "DESCRIPTOR:12"},
    {"yelt_lookup_data_vid_filter_serial_type_exclude", "EXCLUDE", "DESCRIPTOR:12"},
    {"yelt_lookup_data_vid_filter_production_type_include", "INCLUDE", "DESCRIPTOR:2"},
    {"yelt_lookup_data_vid_filter_production_type_exclude", "EXCLUDE", "DESCRIPTOR:2"},
    {"yelt_lookup_data_vid_filter_origin_include", "INCLUDE", "DESCRIPTOR:6"},
    {"yelt_lookup_data_vid_filter_origin_exclude", "EXCLUDE", "DESCRIPTOR:6"},
};

// TARGETNAME of a preset search (bit 27), by key.
struct Target {
    std::string_view key;
    // What this name fills depends on the table: TARGETNAME in preset_targets, FIELDNAME in
    // album_fields, and an attribute of DATA in data_attributes.
    const char* name;
};

// Bit 27 is 0x8000000, so 0x8000303 is the preset form of 0x303. Names repeat: the artist and
// lyric artist keys both give ARTIST_NAME, and the track artist and composer keys both give
// TRACK_ARTIST_NAME. A name therefore cannot be turned back into its key.
inline constexpr Target preset_targets[] = {
    {"yelt_lookup_data_album_artist", "ALBUM_ARTIST_NAME"},
    {"yelt_lookup_data_track_artist", "TRACK_ARTIST_NAME"},
    {"yelt_lookup_data_artist", "ARTIST_NAME"},
    {"yelt_lookup_data_lyric_artist", "ARTIST_NAME"},
    {"yelt_lookup_data_composer", "TRACK_ARTIST_NAME"},
    {"yelt_lookup_data_album_title", "ALBUM_NAME"},
    {"yelt_lookup_data_track_title", "TRACK_NAME"},
    {"yelt_lookup_data_file_name", "FILE_NAME"},
    {"yelt_lookup_data_folder_name", "FOLDER_NAME"},
    {"yelt_lookup_data_lyric_title", "LYRIC_NAME"},
    {"yelt_lookup_data_lyric_fragment", "LYRIC_FRAGMENT"},
};

// An album or track search: the SEARCHTARGET's FIELDNAME.
inline constexpr Target album_fields[] = {
    {"yelt_lookup_data_album_artist", "ARTIST"}, {"yelt_lookup_data_track_artist", "ARTIST"},
    {"yelt_lookup_data_artist", "ARTIST"},       {"yelt_lookup_data_composer", "ARTIST"},
    {"yelt_lookup_data_album_title", "ALBUM"},   {"yelt_lookup_data_track_title", "TRACK"},
};

// Repeats the three lyric rows of preset_targets. The plain artist key is not among them, so only
// yelt_lookup_data_lyric_artist gives ARTIST_NAME here.
inline constexpr Target lyric_targets[] = {
    {"yelt_lookup_data_lyric_artist", "ARTIST_NAME"},
    {"yelt_lookup_data_lyric_title", "LYRIC_NAME"},
    {"yelt_lookup_data_lyric_fragment", "LYRIC_FRAGMENT"},
};

// Video searches: TARGETNAME by key and column; NULL where the column does not take the key.
enum Column : uint8_t { video_work, contributor, dvd_more, dvd_title_suggest, series, columns };

// Both arrays are indexed by Column, and the enumerator columns is their length, so it must stay
// last. A new column needs an entry at the same position in both arrays of each row: entries left
// off the end become nullptr and false without an error, and one put in the middle shifts those
// behind it.
struct VideoTarget {
    std::string_view key;
    // For yelt_lookup_data_vid_title, video_work and dvd_more give TITLE, dvd_title_suggest gives
    // DVD_TITLE, and contributor and series give NULL. Check for NULL before making a string of an
    // entry.
    const char* names[columns];
    // True only where names has an entry in the same column, but the reverse does not hold:
    // yelt_lookup_data_vid_all has three names and no flag. The two keys that give SERIES_TITLE
    // for video_work differ here, as only yelt_lookup_data_vid_work_series is flagged in that
    // column.
    bool suggested[columns];
};

// clang-format off
inline constexpr VideoTarget video_targets[] = {
    {"yelt_lookup_data_vid_title", {"TITLE", nullptr, "TITLE", "DVD_TITLE", nullptr}, {true, false, false, true, false}},
    {"yelt_lookup_data_vid_contributor_name", {"CONTRIBUTOR_NAME", "NAME", nullptr, nullptr, nullptr}, {true, true, false, false, false}},
    {"yelt_lookup_data_vid_character_name", {"CHARACTER_NAME", nullptr, nullptr, nullptr, nullptr}, {true, false, false, false, false}},
    {"yelt_lookup_data_vid_work_franchise", {"FRANCHISE_TITLE", nullptr, nullptr, nullptr, nullptr}, {true, false, false, false, false}},
    {"yelt_lookup_data_vid_work_series", {"SERIES_TITLE", nullptr, nullptr, nullptr, nullptr}, {true, false, false, false, false}},
    {"yelt_lookup_data_vid_series_title", {"SERIES_TITLE", nullptr, nullptr, nullptr, "TITLE"}, {false, false, false, false, true}},
    {"yelt_lookup_data_vid_all", {"ALL", "ALL", "ALL", nullptr, nullptr}, {false, false, false, false, false}},
};
// clang-format on

// Attributes of a video TOC's OFFSETS value, and the forms that take each.
struct OffsetsAttribute {
    std::string_view key;
    // ORIGINALCOUNT is also an attribute of TOC itself in video_toc, under a different key; this
    // one belongs to the OFFSETS value.
    const char* name;
    // Independent of bluray: a row may serve both forms, and each row serves at least one.
    bool dvd;
    bool bluray;
};

// SAMPLE_RATE is the one row that a DVD TOC does not take; the other three go with either form.
inline constexpr OffsetsAttribute offsets_attributes[] = {
    {"yelt_lookup_data_vid_toc_offsets_fps", "FPS", true, true},
    {"yelt_lookup_data_vid_toc_offsets_orig_cnt", "ORIGINALCOUNT", true, true},
    {"yelt_lookup_data_vid_toc_offsets_title_num", "TITLENUM", true, true},
    {"yelt_lookup_data_vid_toc_offsets_sample_rate", "SAMPLE_RATE", false, true},
};

// Suggest searches: the first target bit that is set picks the PRESET and the column of video_targets.
struct Suggest {
    // A mask with a single bit, to be tested with a bitwise and, not compared with the whole type
    // code.
    uint32_t bit;
    const char* preset;
    // Names the column outright, so the order of these rows need not follow the order of Column.
    Column column;
};

// Type 0x200340 has 0x00200000 set and 0x00100000 clear, so the second row applies: preset
// AV_WORK-SUGGEST-1 and column video_work, where a video title becomes TITLE. Row order is the
// priority: with both bits set, the contributor row would win.
inline constexpr Suggest suggests[] = {
    {0x00100000, "VIDEO_CONTRIBUTOR-SUGGEST-1", contributor},
    {0x00200000, "AV_WORK-SUGGEST-1", video_work},
    {0x00400000, "SERIES-SUGGEST-1", series},
    {0x00800000, "DVD-TITLE-SUGGEST-1", dvd_title_suggest},
};

// Attributes of an opaque request's DATA value.
inline constexpr Target data_attributes[] = {
    {"yelt_lookup_data_type", "TYPE"},
    {"yelt_lookup_data_subtype", "SUBTYPE"},
    {"yelt_lookup_data_ident", "IDENT"},
    {"yelt_lookup_data_encoding", "ENCODING"},
};

}  // namespace vorn::yelt::places
