// The service's type texts of list, region and descriptor keys, which the list XML carries.
#pragma once

#include <iterator>

#include "lists/catalog/code_rows.h"

namespace vorn::lists::codes {

// The text has to be looked up, since it is not always the upper-case tail of the key:
// "vorn_list_compform" gives COMPOSITION_FORM, "vorn_correlates_genre" gives the plural
// CORRELATES_GENRES, and "vorn_list_desc_cdsid_map" gives plain CDSID. List, region and descriptor
// keys share the table, and no text occurs twice, so a text also leads back to a single key. A new
// row must keep its text unique across all these groups.
inline constexpr Pair type_names[] = {
    {"vorn_list_languages", "LANGUAGES"},
    {"vorn_list_scripts", "SCRIPTS"},
    {"vorn_list_genres", "GENRES"},
    {"vorn_list_origins", "ORIGINS"},
    {"vorn_list_eras", "ERAS"},
    {"vorn_list_artist_types", "ARTISTTYPES"},
    {"vorn_list_roles", "ROLES"},
    {"vorn_list_genres_video", "GENRES_VIDEO"},
    {"vorn_list_ratings", "RATINGS"},
    {"vorn_list_ratingtypes", "RATINGTYPES"},
    {"vorn_list_contributors", "CONTRIBUTORS"},
    {"vorn_list_featuretypes", "FEATURETYPES"},
    {"vorn_list_videoregions", "VIDEOREGIONS"},
    {"vorn_list_videotypes", "VIDEOTYPES"},
    {"vorn_list_mediatypes", "MEDIATYPES"},
    {"vorn_list_videoserialtypes", "VIDEOSERIALTYPES"},
    {"vorn_list_videocolortypes", "VIDEOCOLORTYPES"},
    {"vorn_list_worktypes", "WORKTYPES"},
    {"vorn_list_mediaspaces", "MEDIASPACES"},
    {"vorn_list_moods", "MOODS"},
    {"vorn_list_tempos", "TEMPOS"},
    {"vorn_list_compform", "COMPOSITION_FORM"},
    {"vorn_list_compstyle", "COMPOSITION_STYLE"},
    {"vorn_list_instrumentation", "INSTRUMENTATION"},
    {"vorn_list_videostorytype", "VIDEOSTORYTYPE"},
    {"vorn_list_videoaudience", "VIDEOAUDIENCE"},
    {"vorn_list_videomood", "VIDEOMOOD"},
    {"vorn_list_videoreputation", "VIDEOREPUTATION"},
    {"vorn_list_videoscenario", "VIDEOSCENARIO"},
    {"vorn_list_videosettingenv", "VIDEOSETTINGENV"},
    {"vorn_list_videosettingperiod", "VIDEOSETTINGPERIOD"},
    {"vorn_list_videosource", "VIDEOSOURCE"},
    {"vorn_list_videostyle", "VIDEOSTYLE"},
    {"vorn_list_videotopic", "VIDEOTOPIC"},
    {"vorn_list_tiluma", "TILUMA"},
    {"vorn_list_epgviewingtypes", "EPGVIEWINGTYPES"},
    {"vorn_list_epgaudiotypes", "EPGAUDIOTYPES"},
    {"vorn_list_epgvideotypes", "EPGVIDEOTYPES"},
    {"vorn_list_epgcaptiontypes", "EPGCAPTIONTYPES"},
    {"vorn_list_ipgcategories-l1", "IPGCATEGORIES-L1"},
    {"vorn_list_ipgcategories-l2", "IPGCATEGORIES-L2"},
    {"vorn_list_epgproductiontypes", "EPGPRODUCTIONTYPES"},
    {"vorn_list_epgdevicetypes", "EPGDEVICETYPES"},
    {"vorn_correlates_genre", "CORRELATES_GENRES"},
    {"vorn_correlates_origin", "CORRELATES_ORIGINS"},
    {"vorn_correlates_era", "CORRELATES_ERAS"},
    {"vorn_correlates_arttype", "CORRELATES_ARTISTTYPES"},
    {"vorn_correlates_mood", "CORRELATES_MOODS"},
    {"vorn_list_region_global", "GLOBAL"},
    {"vorn_list_region_us", "US"},
    {"vorn_list_region_japan", "JAPAN"},
    {"vorn_list_region_china", "CHINA"},
    {"vorn_list_region_taiwan", "TAIWAN"},
    {"vorn_list_region_korea", "KOREA"},
    {"vorn_list_region_europe", "EUROPE"},
    {"vorn_list_region_north_america", "NORTH_AMERICA"},
    {"vorn_list_region_latin_america", "LATIN_AMERICA"},
    {"vorn_list_region_india", "INDIA"},
    {"vorn_list_desc_simplified", "SIMPLIFIED"},
    {"vorn_list_desc_detailed", "DETAILED"},
    {"vorn_list_desc_maps", "MAPS"},
    {"vorn_list_desc_v1_v2", "V1_V2"},
    {"vorn_list_desc_v2_v1", "V2_V1"},
    {"vorn_list_desc_demo", "DEMO"},
    {"vorn_list_desc_micro", "MICRO"},
    {"vorn_list_desc_macro", "MACRO"},
    {"vorn_list_desc_device", "DEVICE"},
    {"vorn_list_desc_rovu1", "ROVU1"},
    {"vorn_list_desc_tavo", "TAVO"},
    {"vorn_list_desc_cdsid_map", "CDSID"},
};
// The 70 rows are 43 list keys, 5 correlates keys, 10 regions and 12 descriptors. A new row needs
// a new number here, and a new region needs an entry in the region array below as well.
static_assert(std::size(type_names) == 70);

// The region keys. Their order is that of the region index that callers enumerate.
inline constexpr const char* regions[] = {
    "vorn_list_region_global",        "vorn_list_region_us",
    "vorn_list_region_europe",        "vorn_list_region_north_america",
    "vorn_list_region_latin_america", "vorn_list_region_japan",
    "vorn_list_region_china",         "vorn_list_region_taiwan",
    "vorn_list_region_korea",         "vorn_list_region_india",
};
// The index starts at 0, so global is 0, us is 1, europe is 2 and india is 9. The type texts above
// list the regions in another order, with japan straight after us, so a position in one table must
// not be used in the other. The check sees only the count: swapping two keys would still build but
// would change what an index means. A new region therefore belongs at the end.
static_assert(std::size(regions) == 10);

}  // namespace vorn::lists::codes
