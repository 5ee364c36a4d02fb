// The list catalog: which service list serves a list key for a region and descriptor, where it is stored, and
// whether the genre companions come with it. The rows of a key are consecutive and are tried in this order.
#pragma once

#include <iterator>

#include "lists/catalog/catalog_row.h"

namespace vorn::lists::catalog {

namespace region {
// A row's region is compared with the caller's key without regard to case, so the key must be one
// of these texts or be translated into one. `global` is a key like the rest, not a wildcard: it
// fits rows that name it and rows without a region. Its genre rows stand ahead of the regionless
// rows for the same lists, so asking the catalog about GENRES-GLOBAL-DETAILED answers this region
// and not NULL.
inline constexpr const char* global = "vorn_list_region_global";
// This is the one region that the rows of vorn_list_genres_video name. All four of those rows lead
// to GENRES-VIDEO-US-DETAILED, so another region, or none, gets the same list there through a row
// without a region.
inline constexpr const char* us = "vorn_list_region_us";
// Europe has genre rows for the detailed and simplified descriptors only. A look-up without a
// descriptor passes both, since NULL equals no key, and ends at the last genre row, which answers
// GENRES-GLOBAL-DETAILED.
inline constexpr const char* europe = "vorn_list_region_europe";
// North America has rows of its own but shares the US lists. The way back is not symmetric:
// catalog information about GENRES-US-DETAILED comes from the first row with that name, which
// reports the US region, so this key cannot be regained from the list name.
inline constexpr const char* north_america = "vorn_list_region_north_america";
// One simplified list serves this region, whether the descriptor is simplified, detailed or
// absent. The detailed row is needed: without it the look-up would go on to the regionless
// detailed row and answer GENRES-GLOBAL-DETAILED.
inline constexpr const char* latin_america = "vorn_list_region_latin_america";
// Japan has its own demo and device rows, and they must stay ahead of the regionless rows for
// those descriptors. Behind them GENRES-JP-DEMO could not be answered, because GENRES-DEFAULT-DEMO
// would fit first.
inline constexpr const char* japan = "vorn_list_region_japan";
inline constexpr const char* china = "vorn_list_region_china";
inline constexpr const char* taiwan = "vorn_list_region_taiwan";
// A descriptor without a Korean row is still served by the regionless rows: macro gives
// GENRES-DEFAULT-MACRO, and no descriptor gives GENRES-GLOBAL-DETAILED.
inline constexpr const char* korea = "vorn_list_region_korea";
// The simplified and detailed rows carry the same list name. Catalog information about that name
// reports the simplified descriptor, as that row comes first, even when the list was found by
// asking for detailed.
inline constexpr const char* india = "vorn_list_region_india";
}  // namespace region

namespace desc {
// Artist types, origins and eras use this to pick ERAS, say, in place of ERAS-DEFAULT. The three
// eras rows share the storage name Eras, so a storage name alone does not tell which list is
// meant. The key is compared whole, so it has to be given as spelled here, without the prefix of
// the keys below.
inline constexpr const char* legacy = "list_desc_legacy";
// The row for this descriptor has the flags value 4, which leaves the per_language bit clear.
// Together with its place among the genre companions, that makes GENRE_CDS_MAP a language-free
// list.
inline constexpr const char* cdsid_map = "vorn_list_desc_cdsid_map";
// Whether a demo list is kept per language depends on the row: the Japanese one has flags 2, the
// regionless one has 0. Take the flags from the row that was found and do not infer them from the
// descriptor.
inline constexpr const char* demo = "vorn_list_desc_demo";
// The regional detailed music lists share the storage name Genres_Music_Detailed.
// GENRES-US-DETAILED and GENRES-JAPAN-DETAILED therefore differ by list name and region, not by
// storage name.
inline constexpr const char* detailed = "vorn_list_desc_detailed";
inline constexpr const char* device = "vorn_list_desc_device";
// For genres a descriptor row without a region outranks a region row without a descriptor. US with
// macro passes the US detailed and simplified rows and stops at GENRES-DEFAULT-MACRO. If the
// region rows without a descriptor were moved ahead of that block, the same look-up would answer
// GENRES-US-DETAILED.
inline constexpr const char* macro = "vorn_list_desc_macro";
// The result depends on the list key. Under vorn_list_genres this gives GENREMAPS, with flags 1
// and no language. Under the genre, origin, era and mood correlates it gives a list kept per
// language, such as MOODS-DEFAULT-MACRO with flags 2, and that row has no storage name.
inline constexpr const char* maps = "vorn_list_desc_maps";
// Just the correlates rows name this descriptor. The correlates keys have no row that takes any
// descriptor, so vorn_correlates_mood with micro, or with NULL, ends as not found.
// vorn_list_genres with micro does succeed, through a later row without a descriptor.
inline constexpr const char* micro = "vorn_list_desc_micro";
inline constexpr const char* rovu1 = "vorn_list_desc_rovu1";
// A found list need not have the descriptor that was asked for. vorn_list_genres_video has no
// simplified row, so that request falls through to a row without a descriptor and gets
// GENRES-VIDEO-US-DETAILED.
inline constexpr const char* simplified = "vorn_list_desc_simplified";
inline constexpr const char* tavo = "vorn_list_desc_tavo";
inline constexpr const char* v1_v2 = "vorn_list_desc_v1_v2";
// GENRES-V2-TO-V1 has flags 0 but is not one of the genre companions, so it does not count as
// language-free. GENRES-V1-TO-V2 has the same flags, is a companion, and does.
inline constexpr const char* v2_v1 = "vorn_list_desc_v2_v1";
}  // namespace desc

// As a row's region or descriptor this NULL skips the comparison, so the row fits whatever the
// caller gives, NULL included. Rows that use it must follow the narrower rows of their key: the
// first fit wins, and a row with `any` in both columns hides those after it from a look-up by
// region and descriptor.
inline constexpr const char* any = nullptr;

// The genre lists bring these three with them.
inline constexpr vorn_lists_companion genre_companion_rows[] = {
    {"GENRES-V1-TO-V2", 0, 0},
    {"GENREMAPS", 0, vorn::lists::companion_flags::second_kind},
    {"GENRE_CDS_MAP", 0, 0},
};
// Each row whose last column is true answers the address of this one table. The count, 3 here,
// follows the array. None of the three names has that column set in its own row, so following
// companions ends after one step. Their rows must also keep the per_language bit clear, as they do
// with flags 0, 1 and 4, or they would stop being language-free.
inline constexpr vorn_lists_companion_table genre_companions{genre_companion_rows, std::size(genre_companion_rows)};

// list key, service list name, region, descriptor, storage name, flags, companions
inline constexpr Row rows[] = {
    {"vorn_list_genres", "GENRES-US-DETAILED", region::us, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-US-SIMPLIFIED", region::us, desc::simplified, "Genres_Music_Simplified", 2, true},
    {"vorn_list_genres", "GENRES-US-DETAILED", region::north_america, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-US-SIMPLIFIED", region::north_america, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-GLOBAL-DETAILED", region::global, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-GLOBAL-SIMPLIFIED", region::global, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-JAPAN-DETAILED", region::japan, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-JAPAN-SIMPLIFIED", region::japan, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-CHINA-DETAILED", region::china, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-CHINA-SIMPLIFIED", region::china, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-TAIWAN-DETAILED", region::taiwan, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-TAIWAN-SIMPLIFIED", region::taiwan, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-KOREA-DETAILED", region::korea, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-KOREA-SIMPLIFIED", region::korea, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-EUROPE-DETAILED", region::europe, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-EUROPE-SIMPLIFIED", region::europe, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-JP-DEMO", region::japan, desc::demo, "Genres_Music_Demo", 2, false},
    {"vorn_list_genres", "GENRES-DEFAULT-JP-DEVICE", region::japan, desc::device, "Genres_Music_Device", 2, false},
    {"vorn_list_genres", "GENRES-LATIN-AMERICA-SIMPLIFIED", region::latin_america, desc::simplified,
     "Genres_Music_Simplified", 2, true},
    {"vorn_list_genres", "GENRES-LATIN-AMERICA-SIMPLIFIED", region::latin_america, desc::detailed,
     "Genres_Music_Simplified", 2, true},
    {"vorn_list_genres", "GENRES-INDIA-SIMPLIFIED", region::india, desc::simplified, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-INDIA-SIMPLIFIED", region::india, desc::detailed, "Genres_Music_Simplified", 2, true},
    {"vorn_list_genres", "GENRES-GLOBAL-DETAILED", any, desc::detailed, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-GLOBAL-SIMPLIFIED", any, desc::simplified, "Genres_Music_Simplified", 2, true},
    {"vorn_list_genres", "GENRES-V2-TO-V1", any, desc::v2_v1, "Genres_Music_V2_V1_Map", 0, false},
    {"vorn_list_genres", "GENRES-V1-TO-V2", any, desc::v1_v2, "Genres_Music_V1_V2_Map", 0, false},
    {"vorn_list_genres", "GENREMAPS", any, desc::maps, "Genres_Music_Maps", 1, false},
    {"vorn_list_genres", "GENRES-DEFAULT-DEMO", any, desc::demo, "Genres_Music_Demo", 0, false},
    {"vorn_list_genres", "GENRES-DEFAULT-MACRO", any, desc::macro, "Genres_Music_Macro", 0, false},
    {"vorn_list_genres", "GENRES-ROVU1", any, desc::rovu1, "Genres_Music_ROVU1", 2, false},
    {"vorn_list_genres", "GENRES-DEFAULT-DEVICE", any, desc::device, "Genres_Music_Device", 2, false},
    {"vorn_list_genres", "GENRES-TAVO-001-PC", any, desc::tavo, "Genres_Music_Tavo", 2, false},
    {"vorn_list_genres", "GENRE_CDS_MAP", any, desc::cdsid_map, "Genres_CDS_ID_Map", 4, false},
    {"vorn_list_genres", "GENRES-US-DETAILED", region::us, any, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-US-DETAILED", region::north_america, any, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-GLOBAL-DETAILED", region::global, any, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-JAPAN-DETAILED", region::japan, any, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-CHINA-DETAILED", region::china, any, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-TAIWAN-DETAILED", region::taiwan, any, "Genres_Music_Detailed", 2, true},
    {"vorn_list_genres", "GENRES-LATIN-AMERICA-SIMPLIFIED", region::latin_america, any, "Genres_Music_Simplified", 2,
     true},
    {"vorn_list_genres", "GENRES-INDIA-SIMPLIFIED", region::india, any, "Genres_Music_Simplified", 2, true},
    {"vorn_list_genres", "GENRES-GLOBAL-DETAILED", any, any, "Genres_Music_Detailed", 2, true},
    {"vorn_list_languages", "LANGUAGES", any, any, "Languages", 2, false},
    {"vorn_list_scripts", "SCRIPTS", any, any, "Scripts", 2, false},
    {"vorn_list_regions", "REGIONS", any, any, "Regions", 2, false},
    {"vorn_list_mediatypes", "MEDIATYPES", any, any, "Media_Types", 2, false},
    {"vorn_list_roles", "ROLES", any, any, "Roles", 2, false},
    {"vorn_list_objects", "OBJECTS", any, any, "Objects", 0, false},
    {"vorn_list_client_messages", "CLIENT_MESSAGES", any, any, "Client_Messages", 0, false},
    {"vorn_list_artist_types", "ARTISTTYPES", any, desc::legacy, "Artist_Types", 2, false},
    {"vorn_list_artist_types", "ARTISTTYPES-DEFAULT", any, any, "Artist_Types", 2, false},
    {"vorn_list_origins", "ORIGINS-DEFAULT-MACRO", any, desc::macro, "Origins", 2, false},
    {"vorn_list_origins", "ORIGINS", any, desc::legacy, "Origins", 2, false},
    {"vorn_list_origins", "ORIGINS-DEFAULT", any, any, "Origins", 2, false},
    {"vorn_list_eras", "ERAS-DEFAULT-MACRO", any, desc::macro, "Eras", 2, false},
    {"vorn_list_eras", "ERAS", any, desc::legacy, "Eras", 2, false},
    {"vorn_list_eras", "ERAS-DEFAULT", any, any, "Eras", 2, false},
    {"vorn_list_aspectratios", "ASPECTRATIOS", any, any, "Aspect_Ratios", 2, false},
    {"vorn_list_ratings", "RATINGS", any, any, "Ratings", 2, false},
    {"vorn_list_contributors", "CONTRIBUTORS", any, any, "Contributors", 2, false},
    {"vorn_list_popularity", "POPULARITY-PERCENTAGE-RANGES", any, any, "Popularity_Ranges", 2, false},
    {"vorn_list_descriptortypes", "DESCRIPTORTYPES", any, any, "Descriptor_Types", 0, false},
    {"vorn_list_descriptors", "DESCRIPTORS", any, any, "Descriptors", 0, false},
    {"vorn_list_audiences", "AUDIENCES", any, any, "Audiences", 2, false},
    {"vorn_list_dvdaspectratios", "DVDASPECTRATIOS", any, any, "DVD_Aspect_Ratios", 2, false},
    {"vorn_list_videotypes", "VIDEOTYPES", any, any, "Production_Types", 2, false},
    {"vorn_list_media", "MEDIUMS", any, any, "Mediums", 0, false},
    {"vorn_list_genres_video", "GENRES-VIDEO-US-DETAILED", region::us, desc::detailed, "Genres_Video_Detailed", 2,
     false},
    {"vorn_list_genres_video", "GENRES-VIDEO-US-DETAILED", any, desc::detailed, "Genres_Video_Detailed", 2, false},
    {"vorn_list_genres_video", "GENRES-VIDEO-US-DETAILED", region::us, any, "Genres_Video_Detailed", 2, false},
    {"vorn_list_genres_video", "GENRES-VIDEO-US-DETAILED", any, any, "Genres_Video_Detailed", 2, false},
    {"vorn_list_videoregions", "DVDREGIONS", any, any, "DVD_Regions", 2, false},
    {"vorn_list_ratingtypes", "RATINGTYPES", any, any, "Rating_Types", 2, false},
    {"vorn_list_featuretypes", "FEATURETYPES", any, any, "Feature_Types", 2, false},
    {"vorn_list_phonemeconversion", "PHONEME-CONVERSION", any, any, "Phoneme_Conversions", 0, false},
    {"vorn_list_videoserialtypes", "VIDEOSERIALTYPES", any, any, "Video_Serial_Types", 2, false},
    {"vorn_list_videocolortypes", "VIDEOCOLORATIONTYPES", any, any, "Video_Colloration_Types", 2, false},
    {"vorn_list_videokindtypes", "VIDEOKINDTYPES", any, any, "Video_Kind_Types", 2, false},
    {"vorn_list_videosoundtypes", "VIDEOSOUNDTYPES", any, any, "Video_Sound_Types", 2, false},
    {"vorn_list_worktypes", "WORKTYPES", any, any, "Work_Types", 2, false},
    {"vorn_list_contributorentitytypes", "CONTRIBUTORENTITYTYPES", any, any, "Contributor_Entity_Types", 0, false},
    {"vorn_list_mediaspaces", "MEDIASPACES", any, any, "Media_Spaces", 2, false},
    {"vorn_list_moods", "MOODS-VX-DEFAULT", any, any, "Moods", 2, false},
    {"vorn_list_tempos", "TEMPO-DEFAULT", any, any, "Tempos", 2, false},
    {"vorn_list_compform", "COMPOSITION-FORM-DEFAULT-V2", any, any, "Composition_Forms", 2, false},
    {"vorn_list_compstyle", "COMPOSITION-STYLE-DEFAULT-V2", any, any, "Composition_Styles", 2, false},
    {"vorn_list_instrumentation", "INSTRUMENT-VX-DEFAULT", any, any, "Instrumentations", 2, false},
    {"vorn_list_videoaudience", "VIDEOAUDIENCES", any, any, "Video Audience Types", 2, false},
    {"vorn_list_videomood", "VIDEOMOODS", any, any, "Video Moods", 2, false},
    {"vorn_list_videostorytype", "VIDEOSTORYTYPES", any, any, "Video Story Types", 2, false},
    {"vorn_list_videoreputation", "VIDEOREPUTATIONS", any, any, "Video Reputation Types", 2, false},
    {"vorn_list_videoscenario", "VIDEOSCENARIOS", any, any, "Video Scenarios", 2, false},
    {"vorn_list_videosettingenv", "VIDEOSETTINGENVS", any, any, "Video Setting Environments", 2, false},
    {"vorn_list_videosettingperiod", "VIDEOSETTINGPERIODS", any, any, "Video Setting Period", 2, false},
    {"vorn_list_videosource", "VIDEOSOURCES", any, any, "Video Sources", 2, false},
    {"vorn_list_videostyle", "VIDEOSTYLES", any, any, "Video Styles", 2, false},
    {"vorn_list_videotopic", "VIDEOTOPICS", any, any, "Video Topics", 2, false},
    {"vorn_list_epgviewingtypes", "EPGVIEWINGTYPES", any, any, "EPG Viewing Types", 2, false},
    {"vorn_list_epgaudiotypes", "EPGAUDIOTYPES", any, any, "EPG Audio Types", 2, false},
    {"vorn_list_epgvideotypes", "EPGVIDEOTYPES", any, any, "EPG Video Types", 2, false},
    {"vorn_list_epgcaptiontypes", "EPGCAPTIONTYPES", any, any, "EPG Caption Types", 2, false},
    {"vorn_list_ipgcategories-l1", "IPGCATEGORIES-L1", any, any, "IPG Categories L1", 2, false},
    {"vorn_list_ipgcategories-l2", "IPGCATEGORIES-L2", any, any, "IPG Categories L2", 2, false},
    {"vorn_list_epgproductiontypes", "EPGPRODUCTIONTYPES", any, any, "EPG Production Types", 2, false},
    {"vorn_list_epgdevicetypes", "EPGDEVICETYPES", any, any, "EPG Device Types", 2, false},
    {"vorn_correlates_genre", "GENRECORRELATES-DEFAULT-MICRO", any, desc::micro, nullptr, 0, false},
    {"vorn_correlates_genre", "GENRECORRELATES-DEFAULT-MACRO", any, desc::macro, nullptr, 0, false},
    {"vorn_correlates_genre", "GENRES-DEFAULT-MACRO", any, desc::maps, nullptr, 2, false},
    {"vorn_correlates_origin", "ORIGINSCORRELATES-DEFAULT-MICRO-V2", any, desc::micro, nullptr, 0, false},
    {"vorn_correlates_origin", "ORIGINSCORRELATES-DEFAULT-MACRO-V2", any, desc::macro, nullptr, 0, false},
    {"vorn_correlates_origin", "ORIGINS-DEFAULT-MACRO", any, desc::maps, nullptr, 2, false},
    {"vorn_correlates_era", "ERASCORRELATES-DEFAULT-MICRO-V2", any, desc::micro, nullptr, 0, false},
    {"vorn_correlates_era", "ERASCORRELATES-DEFAULT-MACRO-V2", any, desc::macro, nullptr, 0, false},
    {"vorn_correlates_era", "ERAS-DEFAULT-MACRO", any, desc::maps, nullptr, 2, false},
    {"vorn_correlates_arttype", "ARTISTTYPESCORRELATES-DEFAULT-MICRO-V2", any, desc::micro, nullptr, 0, false},
    {"vorn_correlates_mood", "MOODCORRELATES-DEFAULT-MACRO-V2", any, desc::macro, nullptr, 0, false},
    {"vorn_correlates_mood", "MOODS-DEFAULT-MACRO", any, desc::maps, nullptr, 2, false},
    {"vorn_list_tiluma", "TILUMA-DEFAULT", any, any, nullptr, 0, false},
};
// Adding or dropping a row stops the build until this number is changed too. The check sees the
// count alone: a row put in the wrong order, or away from the other rows of its key, still
// compiles and changes what look-ups answer.
static_assert(std::size(rows) == 118);

}  // namespace vorn::lists::catalog
