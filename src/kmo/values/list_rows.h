// Which list answers each list-based value key: the provider value that holds the item's id, the list type, and the
// level at which the item is found. The rows of a key are in this order: the first whose context is none or the
// object's own applies.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace sdkmgr::kmo::listval {

struct Row {
    std::string_view key;
    const char* context;  // NULL: any
    const char* id_key;   // the provider value with the item's decimal id
    const char* list_type;
    uint32_t level;
    uint32_t limit;  // 0: any ordinal; 1: ordinal 1 alone
};

inline constexpr const char* work = "mervo_ctx_video_work";
inline constexpr const char* series = "mervo_ctx_video_series";
inline constexpr const char* season = "mervo_ctx_video_season";
inline constexpr const char* product = "mervo_ctx_video_product";
inline constexpr const char* feature = "mervo_ctx_video_feature";
inline constexpr const char* contributor = "mervo_ctx_contributor";

inline constexpr const char* genres = "mervo_list_type_genres";
inline constexpr const char* video_genres = "mervo_list_type_genres_video";
inline constexpr const char* genre_id = "_sdkmgr_val_list_genre_id";
inline constexpr const char* video_genre_id = "_sdkmgr_val_list_video_genre_id";
inline constexpr const char* roles = "mervo_list_type_roles";
inline constexpr const char* contributors = "mervo_list_type_contributors";
inline constexpr const char* ratings = "mervo_list_type_ratings";
inline constexpr const char* role_id = "mervo_val_list_role_id";

// A genre key at a level: the five video contexts without ordinal limit, then the music genres.
#define MERVO_GENRE_ROWS(key, level)                                                                                   \
    {key, work, video_genre_id, video_genres, level, 0}, {key, series, video_genre_id, video_genres, level, 0},        \
        {key, season, video_genre_id, video_genres, level, 0}, {key, product, video_genre_id, video_genres, level, 0}, \
        {key, feature, video_genre_id, video_genres, level, 0}, {key, contributor, genre_id, genres, level, 1}, {      \
        key, nullptr, genre_id, genres, level, 1                                                                       \
    }

inline constexpr Row rows[] = {
    MERVO_GENRE_ROWS("mervo_val_list_l1genre", 1),
    MERVO_GENRE_ROWS("mervo_val_list_l2genre", 2),
    MERVO_GENRE_ROWS("mervo_val_list_l3genre", 3),
    {"_sdkmgr_val_genremeta_id", work, video_genre_id, video_genres, 1, 1},
    {"_sdkmgr_val_genremeta_id", series, video_genre_id, video_genres, 1, 1},
    {"_sdkmgr_val_genremeta_id", season, video_genre_id, video_genres, 1, 1},
    {"_sdkmgr_val_genremeta_id", product, video_genre_id, video_genres, 1, 1},
    {"_sdkmgr_val_genremeta_id", feature, video_genre_id, video_genres, 1, 1},
    {"_sdkmgr_val_genremeta_id", contributor, genre_id, genres, 1, 1},
    {"_sdkmgr_val_genremeta_id", nullptr, genre_id, genres, 1, 1},
    {"_sdkmgr_val_genre_art_id", nullptr, genre_id, genres, 1, 1},
    {"_sdkmgr_val_genre_art_tok", nullptr, genre_id, genres, 1, 1},
    {"mervo_val_list_l1origin", contributor, "_sdkmgr_val_list_origin_id", "mervo_list_type_origins", 1, 1},
    {"mervo_val_list_l1origin", nullptr, "_sdkmgr_val_desc_origin_id", "mervo_list_type_origins", 1, 1},
    {"mervo_val_list_l2origin", contributor, "_sdkmgr_val_list_origin_id", "mervo_list_type_origins", 2, 1},
    {"mervo_val_list_l2origin", nullptr, "_sdkmgr_val_desc_origin_id", "mervo_list_type_origins", 2, 1},
    {"mervo_val_list_l3origin", contributor, "_sdkmgr_val_list_origin_id", "mervo_list_type_origins", 3, 1},
    {"mervo_val_list_l3origin", nullptr, "_sdkmgr_val_desc_origin_id", "mervo_list_type_origins", 3, 1},
    {"mervo_val_list_l4origin", contributor, "_sdkmgr_val_list_origin_id", "mervo_list_type_origins", 4, 1},
    {"mervo_val_list_l4origin", nullptr, "_sdkmgr_val_desc_origin_id", "mervo_list_type_origins", 4, 1},
    {"mervo_val_desc_l1era", contributor, "_sdkmgr_val_list_era_id", "mervo_list_type_eras", 1, 1},
    {"mervo_val_desc_l1era", nullptr, "_sdkmgr_val_desc_era_id", "mervo_list_type_eras", 1, 1},
    {"mervo_val_desc_l2era", contributor, "_sdkmgr_val_list_era_id", "mervo_list_type_eras", 2, 1},
    {"mervo_val_desc_l2era", nullptr, "_sdkmgr_val_desc_era_id", "mervo_list_type_eras", 2, 1},
    {"mervo_val_desc_l3era", contributor, "_sdkmgr_val_list_era_id", "mervo_list_type_eras", 3, 1},
    {"mervo_val_desc_l3era", nullptr, "_sdkmgr_val_desc_era_id", "mervo_list_type_eras", 3, 1},
    {"mervo_val_list_l1arttype", nullptr, "_sdkmgr_val_list_artist_type_id", "mervo_list_type_artist_types", 1, 1},
    {"mervo_val_list_l2arttype", nullptr, "_sdkmgr_val_list_artist_type_id", "mervo_list_type_artist_types", 2, 1},
    {"mervo_val_l1mood", nullptr, "_sdkmgr_val_list_mood_id", "mervo_list_type_moods", 1, 1},
    {"mervo_val_l2mood", nullptr, "_sdkmgr_val_list_mood_id", "mervo_list_type_moods", 2, 1},
    {"mervo_val_l1tempo", nullptr, "_sdkmgr_val_list_tempo_value", "mervo_list_type_tempos", 1, 1},
    {"mervo_val_l2tempo", nullptr, "_sdkmgr_val_list_tempo_value", "mervo_list_type_tempos", 2, 1},
    {"mervo_val_l3tempo", nullptr, "_sdkmgr_val_list_tempo_value", "mervo_list_type_tempos", 3, 1},
    {"mervo_val_list_video_prodtype", nullptr, "mervo_val_list_video_prodtype_id", "mervo_list_type_videotypes", 0, 1},
    {"mervo_val_list_video_feattype", nullptr, "_sdkmgr_val_list_feature_type", "mervo_list_type_featuretypes", 0, 1},
    {"mervo_val_list_vidserial_type", nullptr, "_sdkmgr_val_list_serial_type_id", "mervo_list_type_videoserialtypes", 0,
     1},
    {"mervo_val_list_vidcolor_type", nullptr, "_sdkmgr_val_list_coloration_type_id", "list_type_videocolortypes", 0, 1},
    {"mervo_val_list_audience", nullptr, "_sdkmgr_val_list_videoaudience", "mervo_list_type_videoaudience", 0, 1},
    {"mervo_val_list_vidmood", work, "_sdkmgr_val_list_videomood", "mervo_list_type_videomood", 0, 1},
    {"mervo_val_list_vidmood", series, "_sdkmgr_val_list_videomood", "mervo_list_type_videomood", 0, 1},
    {"mervo_val_list_vidmood", season, "_sdkmgr_val_list_videomood", "mervo_list_type_videomood", 0, 1},
    {"mervo_val_list_story_type", nullptr, "_sdkmgr_val_list_videostorytype", "mervo_list_type_videostorytype", 0, 1},
    {"mervo_val_list_reputation", nullptr, "_sdkmgr_val_list_videosreputation", "mervo_list_type_videoreputation", 0,
     1},
    {"mervo_val_list_scenario", nullptr, "_sdkmgr_val_list_videoscenario", "mervo_list_type_videoscenario", 0, 1},
    {"mervo_val_list_settingenv", nullptr, "_sdkmgr_val_list_videosettingenv", "mervo_list_type_videosettingenv", 0, 1},
    {"mervo_val_list_settingtimeperiod", nullptr, "_sdkmgr_val_list_videosettingperiod",
     "mervo_list_type_videosettingperiod", 0, 1},
    {"mervo_val_list_source", nullptr, "_sdkmgr_val_list_videosource", "mervo_list_type_videosource", 0, 1},
    {"mervo_val_list_style", nullptr, "_sdkmgr_val_list_videostyle", "mervo_list_type_videostyle", 0, 1},
    {"mervo_val_list_topic", nullptr, "_sdkmgr_val_list_videotopic", "mervo_list_type_videotopic", 0, 1},
    {"mervo_val_list_work_type", nullptr, "_sdkmgr_val_list_work_type_id", "mervo_list_type_worktypes", 0, 1},
    {"mervo_val_list_media_space", nullptr, "_sdkmgr_val_list_media_space_id", "mervo_list_type_mediaspaces", 0, 1},
    {"mervo_val_list_rating", nullptr, "_sdkmgr_val_list_rating_id", ratings, 0, 0},
    {"mervo_val_list_rating_desc", nullptr, "_sdkmgr_val_list_rating_id", ratings, 0, 0},
    {"mervo_val_list_rating_type_id", nullptr, "_sdkmgr_val_list_rating_id", ratings, 0, 0},
    {"mervo_val_list_rating_type", nullptr, "_sdkmgr_val_list_rating_id", "mervo_list_type_ratingtypes", 0, 0},
    {"mervo_val_pkglang_display", nullptr, "_sdkmgr_val_list_language_id", "mervo_list_type_languages", 0, 1},
    {"mervo_val_scriptdisplay", nullptr, "_sdkmgr_val_list_script_id", "mervo_list_type_scripts", 0, 1},
    {"mervo_val_list_vidregion", nullptr, "_sdkmgr_val_list_video_region_id", "mervo_list_type_videoregions", 0, 1},
    {"mervo_val_list_vidregion_desc", nullptr, "_sdkmgr_val_list_video_region_id", "mervo_list_type_videoregions", 0,
     1},
    {"mervo_val_list_mediatype", nullptr, "_sdkmgr_val_list_media_type_id", "mervo_list_type_mediatypes", 0, 1},
    {"mervo_val_role_cat", contributor, role_id, contributors, 1, 1},
    {"mervo_val_role_cat", nullptr, role_id, roles, 1, 1},
    {"mervo_val_role", contributor, role_id, contributors, 2, 1},
    {"mervo_val_role", nullptr, role_id, roles, 2, 1},
    {"mervo_val_desc_compform", nullptr, "_sdkmgr_val_desc_compform_id", "mervo_list_type_compform", 0, 1},
    {"mervo_val_epgviewingtype", nullptr, "_sdkmgr_val_list_epgviewingtype", "mervo_list_type_epgviewingtypes", 0, 1},
    {"mervo_val_epgaudiotype", nullptr, "_sdkmgr_val_list_epgaudiotype", "mervo_list_type_epgaudiotypes", 0, 1},
    {"mervo_val_epgvideotype", nullptr, "_sdkmgr_val_list_epgvideotype", "mervo_list_type_epgvideotypes", 0, 1},
    {"mervo_val_epgcaptiontype", nullptr, "_sdkmgr_val_list_epgcaptiontype", "mervo_list_type_epgcaptiontypes", 0, 1},
    {"mervo_val_epgcatl1", nullptr, "_sdkmgr_val_list_epgcatl1", "mervo_list_type_ipgcat_l1", 0, 1},
    {"mervo_val_epgcatl2", nullptr, "_sdkmgr_val_list_epgcatl2", "mervo_list_type_ipgcat_l2", 0, 1},
    {"mervo_val_epgproductiontype", nullptr, "_sdkmgr_val_list_epgproductiontype", "mervo_list_type_epgproductionyypes",
     0, 1},
};
#undef MERVO_GENRE_ROWS
static_assert(std::size(rows) == 90);

}  // namespace sdkmgr::kmo::listval
