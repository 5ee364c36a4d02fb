// The rules by which follow-up answers are folded into a primary response, from the smallest parts up.
#pragma once

#include <cstdint>
#include <iterator>

#include "lookup/merge/rule.h"

namespace vorn::lookup::merge::tables {

inline constexpr char official_title[] = "TITLE[[!@TYPE]|[@TYPE=\"official\"]]";
inline constexpr char alternate_title[] = "TITLE[@TYPE=\"alternate\"]";
inline constexpr char official_name_path[] = "NAME[[!@TYPE]|[@TYPE=\"official\"]]";
inline constexpr char credit_key[] = "PARTICIPATION|ROLE/@ID";
inline constexpr char credit_target[] = "CREDIT[PARTICIPATION|ROLE/@ID=%X]";
inline constexpr char audio_work[] = "MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]";

// ---- Shared sets ----

inline constexpr Rule artist_content[] = {
    node("XID", nullptr),
    node("CONTENT", nullptr),
};

inline constexpr Rule phonetic[] = {value("PHONETIC", "PHONETIC")};
inline constexpr Rule idstr[] = {value("IDSTR", "IDSTR")};

inline constexpr Rule official_name[] = {
    node("NAME", official_name_path, nullptr, official_name_path, phonetic),
    node("GLOBALID", "GLOBALID", nullptr, official_name_path, idstr),
};

// The value name keeps its trailing blank: readers look for it so.
inline constexpr Rule spaced_transcription[] = {value("TRANSCRIPTION ", "$TRANSCRIPTION")};
inline constexpr Rule transcription[] = {value("TRANSCRIPTION", "TRANSCRIPTION")};

inline constexpr Rule transcribed_names[] = {
    node("NAME", official_name_path, nullptr, official_name_path, spaced_transcription),
    node("NAME", "NAME[@TYPE=\"alternate\"]", nullptr, nullptr, spaced_transcription),
    node("NAME", "NAME[@TYPE=\"orv\"]", nullptr, nullptr, spaced_transcription),
};

inline constexpr Rule xid_and_content[] = {
    node("XID", "XID"),
    node("CONTENT", "CONTENT"),
};

// ---- Links of albums and tracks ----

inline constexpr Rule track_link[] = {
    node("TITLE", official_title, nullptr, official_title, phonetic),
    node("TITLE", alternate_title),
    node("ARTIST", "ARTIST", nullptr, "ARTIST", official_name),
    node("CREDIT", "CREDIT", credit_key, credit_target, official_name),
    node("XID", "XID"),
    node("CONTENT", "CONTENT[@DATATYPE=\"biography\"]", nullptr, "ARTIST", artist_content),
    node("CONTENT", "CONTENT[@DATATYPE=\"image-artist\"]", nullptr, "ARTIST", artist_content),
    node("CONTENT", "CONTENT"),
};
static_assert(std::size(track_link) == 8);

inline constexpr Rule album_link[] = {
    node("XID", "XID"),
    node("CONTENT", "CONTENT[@DATATYPE=\"image-artist\"]", nullptr, "ARTIST", artist_content),
    node("CONTENT", "CONTENT[@DATATYPE=\"biography\"]", nullptr, "ARTIST", artist_content),
    node("CONTENT", "CONTENT"),
    node("GLOBALID", "GLOBALID"),
    node("TITLE", official_title, nullptr, official_title, phonetic),
    node("TITLE", alternate_title),
    node("ARTIST", "ARTIST", nullptr, "ARTIST", official_name),
    keyed("TRACK", "TRACK", "$ORD", "TRACK[$ORD=%X]", "TRACK", "$ORD", track_link),
};
static_assert(std::size(album_link) == 9);

inline constexpr Rule album_link_by_tui[] = {
    keyed("ALBUM", "ALBUM", "TUI/$ID", "ALBUM[TUI/$ID=%X]", "ALBUM", "TUI/$ID", album_link),
};

// ---- Extra data of albums, tracks and works ----

inline constexpr Rule track_extra[] = {
    node("TITLE", official_title, nullptr, official_title, transcription),
    node("TITLE", alternate_title),
    node("ARTIST", "ARTIST", nullptr, "ARTIST", transcribed_names),
    node("CREDIT", "CREDIT", credit_key, credit_target, transcribed_names),
    node("MEDIA_OBJECT", "MEDIA_OBJECT"),
    node("DESCRIPTOR", "DESCRIPTOR"),
};

inline constexpr Rule album_extra[] = {
    node("TITLE", official_title, nullptr, official_title, transcription),
    node("TITLE", alternate_title),
    node("ARTIST", "ARTIST", nullptr, "ARTIST", transcribed_names),
    keyed("TRACK", "TRACK", "$ORD", "TRACK[$ORD=%X]", "TRACK", "$ORD", track_extra),
    node("MEDIA_OBJECT", "MEDIA_OBJECT"),
    node("DESCRIPTOR", "DESCRIPTOR"),
};
static_assert(std::size(album_extra) == 6);

inline constexpr Rule album_extra_by_id[] = {
    keyed("ALBUM", "ALBUM", "@ID", "ALBUM[@ID=%X]", "ALBUM", "@ID", album_extra),
};

inline constexpr Rule work_credits[] = {
    node("ARTIST", "ARTIST", nullptr, "ARTIST", transcribed_names),
    node("CREDIT", "CREDIT", credit_key, credit_target, transcribed_names),
};

inline constexpr Rule work_audio_work[] = {node("AUDIO_WORK", "AUDIO_WORK", nullptr, "AUDIO_WORK", work_credits)};

inline constexpr Rule work_extra[] = {
    keyed("MEDIA_OBJECT", audio_work, "TUI/$ID", "MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"][TUI/$ID=%X]", audio_work,
          "TUI/$ID", work_audio_work),
};

inline constexpr Rule whole_work[] = {node("MEDIA_OBJECT", nullptr)};

inline constexpr Rule work_details[] = {
    node("REV", "REV"),
    node("TUI", "TUI"),
    value("VXUID", "VXUID"),
    node("AUDIO_WORK", "AUDIO_WORK"),
};

inline constexpr Rule work_into_album[] = {
    keyed("MEDIA_OBJECT", audio_work, "AUDIO_WORK/TUI/$ID",
          "ALBUM[TRACK/MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]/TUI/$ID=%X]", "ALBUM",
          "TRACK/MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]/TUI/$ID", whole_work),
    keyed("MEDIA_OBJECT", audio_work, "AUDIO_WORK/TUI/$ID",
          "ALBUM/TRACK/MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"][TUI/$ID=%X]",
          "ALBUM/TRACK/MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]", "TUI/$ID", work_details),
};

// ---- Video objects, contributors and TV ----

inline constexpr Rule feature_parts[] = {node("MEDIA_OBJECT", "MEDIA_OBJECT")};
inline constexpr Rule section_parts[] = {
    keyed("FEATURE", "FEATURE", "$ORD", "FEATURE[$ORD=%X]", "FEATURE", "$ORD", feature_parts),
};
inline constexpr Rule layer_parts[] = {node("VIDEO_SECTION", "VIDEO_SECTION", nullptr, "VIDEO_SECTION", section_parts)};
inline constexpr Rule side_parts[] = {
    keyed("LAYER", "LAYER", "$ORD", "LAYER[$ORD=%X]", "LAYER", "$ORD", layer_parts),
};
inline constexpr Rule disc_parts[] = {
    keyed("DVD_SIDE", "DVD_SIDE", "$ORD", "DVD_SIDE[$ORD=%X]", "DVD_SIDE", "$ORD", side_parts),
};
inline constexpr Rule disc_chain[] = {
    keyed("DVD_DISC", "DVD_DISC", "$ORD", "DVD_DISC[$ORD=%X]", "DVD_DISC", "$ORD", disc_parts),
};

inline constexpr Rule dvd_set_objects[] = {node("DVD_SET", "DVD_SET"), node("DVD_MATCH", "DVD_MATCH")};
inline constexpr Rule contributor_objects[] = {node("CONTRIBUTOR", "CONTRIBUTOR")};
inline constexpr Rule media_objects[] = {node("MEDIA_OBJECT", "MEDIA_OBJECT")};
inline constexpr Rule series_objects[] = {node("SERIES", "SERIES")};
inline constexpr Rule season_objects[] = {node("SEASON", "SEASON")};

inline constexpr Rule dvd_sets[] = {node("DVD_SET", "DVD_SET")};
inline constexpr Rule av_work_extra[] = {node("AV_WORK", "AV_WORK", nullptr, "AV_WORK", dvd_sets)};

inline constexpr Rule contributor_details[] = {
    value("PLACE", "$PLACE"), value("DATE", "$DATE"), value("BIOGRAPHY", "$BIOGRAPHY"), node("REV", "REV"),
    node("TUI", "TUI"),       node("NAME", "NAME"),   node("DESCRIPTOR", "DESCRIPTOR"), node("ROLE", "ROLE"),
};

inline constexpr Rule dvd_set_extra[] = {node("DVD_SET", "DVD_SET", nullptr, "DVD_SET", disc_chain)};
inline constexpr Rule contributor_extra[] = {
    node("MATCH", "MATCH"),
    node("SEARCH_MATCH", "SEARCH_MATCH"),
    node("RANGE", "RANGE"),
    node("CONTRIBUTOR", "CONTRIBUTOR", nullptr, "CONTRIBUTOR", contributor_details),
};
static_assert(std::size(contributor_extra) == 4);
inline constexpr Rule media_object_extra[] = {
    node("MEDIA_OBJECT", "MEDIA_OBJECT", nullptr, "MEDIA_OBJECT", av_work_extra),
};
inline constexpr Rule series_extra[] = {node("SERIES", "SERIES", nullptr, "SERIES", dvd_sets)};
inline constexpr Rule season_extra[] = {node("SEASON", "SEASON", nullptr, "SEASON", dvd_sets)};

inline constexpr Rule contributor_credits[] = {node("CREDIT", "CREDIT")};

struct KindRules {
    uint32_t kind;
    Rules rules;
};

inline constexpr KindRules object_rules[] = {
    {0x0A, dvd_set_objects}, {0x0E, contributor_objects}, {0x0B, media_objects},
    {0x0C, series_objects},  {0x0D, season_objects},
};

// The contributor's extra data (0x0E) takes an exchange of its own before these rules.
inline constexpr KindRules object_extra_rules[] = {
    {0x0A, dvd_set_extra}, {0x0E, contributor_extra}, {0x0B, media_object_extra},
    {0x0C, series_extra},  {0x0D, season_extra},
};

inline constexpr KindRules element_extra_rules[] = {
    {0x0A, disc_chain},
    {0x0E, contributor_credits},
    {0x0B, av_work_extra},
};

inline constexpr Rule media_object_inner[] = {
    node("AV_WORK", "AV_WORK", nullptr, "AV_WORK", xid_and_content),
    node("AV_ADVERT", "AV_ADVERT", nullptr, "AV_ADVERT", xid_and_content),
};

inline constexpr Rule dvd_set_link[] = {node("DVD_SET", "DVD_SET", nullptr, "DVD_SET", xid_and_content)};
inline constexpr Rule media_object_link[] = {
    keyed("MEDIA_OBJECT", "MEDIA_OBJECT", "TUI/$ID", "MEDIA_OBJECT[TUI/$ID=%X]", "MEDIA_OBJECT", "TUI/$ID",
          media_object_inner),
};
inline constexpr Rule series_link[] = {node("SERIES", "SERIES", nullptr, "SERIES", xid_and_content)};
inline constexpr Rule season_link[] = {node("SEASON", "SEASON", nullptr, "SEASON", xid_and_content)};
inline constexpr Rule contributor_link[] = {
    node("CONTRIBUTOR", "CONTRIBUTOR", nullptr, "CONTRIBUTOR", xid_and_content)};
inline constexpr Rule tv_channel_link[] = {node("TVCHANNEL", "TVCHANNEL", nullptr, "TVCHANNEL", xid_and_content)};
inline constexpr Rule tv_program_link[] = {
    keyed("TVPROGRAM", "TVPROGRAM", "TUI/$ID", "TVPROGRAM[TUI/$ID=%X]", "TVPROGRAM", "TUI/$ID", xid_and_content),
};

// A link answer goes into one element with `inner`, or into the response with `whole`.
struct ElementLinks {
    const char* element;
    Rules whole;
    Rules inner;
};

inline constexpr ElementLinks element_links[] = {
    {"DVD_SET", dvd_set_link, xid_and_content},         {"MEDIA_OBJECT", media_object_link, media_object_inner},
    {"SERIES", series_link, xid_and_content},           {"SEASON", season_link, xid_and_content},
    {"CONTRIBUTOR", contributor_link, xid_and_content}, {"TVCHANNEL", tv_channel_link, xid_and_content},
    {"TVPROGRAM", tv_program_link, xid_and_content},
};

}  // namespace vorn::lookup::merge::tables
