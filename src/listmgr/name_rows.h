// The rows of the list manager's name maps: public keys of lists, correlates, regions and descriptors against the
// engine's keys, the service's short list names, and the data-object value key of each list type. Applications store
// and pass the public keys, so a row never changes; two public keys are spelt as they have always been.
#pragma once

#include <iterator>

namespace sdkmgr::lists::names {

struct Pair {
    const char* public_name;
    const char* engine_key;
};

struct ListRow {
    const char* public_name;
    const char* engine_key;
    const char* short_name;
    const char* value_key;  // NULL: no data-object value holds an id of this list
};

inline constexpr ListRow list_rows[] = {
    {"mervo_list_type_languages", "vorn_list_languages", "languages", "_sdkmgr_val_list_language_id"},
    {"mervo_list_type_scripts", "vorn_list_scripts", "scripts", "_sdkmgr_val_list_script_id"},
    {"mervo_list_type_genres", "vorn_list_genres", "genres", "_sdkmgr_val_list_genre_id"},
    {"mervo_list_type_origins", "vorn_list_origins", "origins", "_sdkmgr_val_list_origin_id"},
    {"mervo_list_type_eras", "vorn_list_eras", "eras", "_sdkmgr_val_list_era_id"},
    {"mervo_list_type_artist_types", "vorn_list_artist_types", "artisttypes", "_sdkmgr_val_list_artist_type_id"},
    {"mervo_list_type_roles", "vorn_list_roles", "roles", "mervo_val_list_role_id"},
    {"mervo_list_type_genres_video", "vorn_list_genres_video", "video_genres", "_sdkmgr_val_list_video_genre_id"},
    {"mervo_list_type_ratings", "vorn_list_ratings", "ratings", "_sdkmgr_val_list_rating_id"},
    {"mervo_list_type_ratingtypes", "vorn_list_ratingtypes", "rating_types", nullptr},
    {"mervo_list_type_contributors", "vorn_list_contributors", "contributors", "mervo_val_list_role_id"},
    {"mervo_list_type_featuretypes", "vorn_list_featuretypes", "feature_types", "_sdkmgr_val_list_feature_type"},
    {"mervo_list_type_videoregions", "vorn_list_videoregions", "video_origins", "_sdkmgr_val_list_video_region_id"},
    {"mervo_list_type_videotypes", "vorn_list_videotypes", "video_types", "mervo_val_list_video_prodtype_id"},
    {"mervo_list_type_mediatypes", "vorn_list_mediatypes", "media_types", "_sdkmgr_val_list_media_type_id"},
    {"mervo_list_type_videoserialtypes", "vorn_list_videoserialtypes", "video_serial_types",
     "_sdkmgr_val_list_serial_type_id"},
    {"list_type_videocolortypes", "vorn_list_videocolortypes", "video_color_types",
     "_sdkmgr_val_list_coloration_type_id"},
    {"mervo_list_type_worktypes", "vorn_list_worktypes", "work_types", "_sdkmgr_val_list_work_type_id"},
    {"mervo_list_type_mediaspaces", "vorn_list_mediaspaces", "media_spaces", "_sdkmgr_val_list_media_space_id"},
    {"mervo_list_type_moods", "vorn_list_moods", "moods", "_sdkmgr_val_list_mood_id"},
    {"mervo_list_type_tempos", "vorn_list_tempos", "tempos", "_sdkmgr_val_list_tempo_value"},
    {"mervo_list_type_compform", "vorn_list_compform", "composition_form", nullptr},
    {"mervo_list_type_instrumentation", "vorn_list_instrumentation", "instrumentation", nullptr},
    {"mervo_list_type_videostorytype", "vorn_list_videostorytype", "video_story_type", nullptr},
    {"mervo_list_type_videoaudience", "vorn_list_videoaudience", "video_audience", nullptr},
    {"mervo_list_type_videomood", "vorn_list_videomood", "video_mood", nullptr},
    {"mervo_list_type_videoreputation", "vorn_list_videoreputation", "video_reputation", nullptr},
    {"mervo_list_type_videoscenario", "vorn_list_videoscenario", "video_scenario", nullptr},
    {"mervo_list_type_videosettingenv", "vorn_list_videosettingenv", "video_setting_environment", nullptr},
    {"mervo_list_type_videosettingperiod", "vorn_list_videosettingperiod", "video_setting_period", nullptr},
    {"mervo_list_type_videosource", "vorn_list_videosource", "video_source", nullptr},
    {"mervo_list_type_videostyle", "vorn_list_videostyle", "video_style", nullptr},
    {"mervo_list_type_videotopic", "vorn_list_videotopic", "video_topic", nullptr},
    {"mervo_list_type_epgviewingtypes", "vorn_list_epgviewingtypes", "epg_viewing_types", nullptr},
    {"mervo_list_type_epgaudiotypes", "vorn_list_epgaudiotypes", "epg_audio_types", nullptr},
    {"mervo_list_type_epgvideotypes", "vorn_list_epgvideotypes", "epg_video_types", nullptr},
    {"mervo_list_type_epgcaptiontypes", "vorn_list_epgcaptiontypes", "epg_caption_types", nullptr},
    {"mervo_list_type_ipgcat_l1", "vorn_list_ipgcategories-l1", "ipg_categories_l1", nullptr},
    {"mervo_list_type_ipgcat_l2", "vorn_list_ipgcategories-l2", "ipg_categories_l2", nullptr},
    {"mervo_list_type_epgproductionyypes", "vorn_list_epgproductiontypes", "epg_production_types", nullptr},
    {"mervo_list_type_epgdevicetypes", "vorn_list_epgdevicetypes", "epg_device_types", nullptr},
};

inline constexpr Pair other_pairs[] = {
    {"mervo_correlates_genre", "vorn_correlates_genre"},
    {"mervo_correlates_origin", "vorn_correlates_origin"},
    {"mervo_correlates_era", "vorn_correlates_era"},
    {"mervo_correlates_arttype", "vorn_correlates_arttype"},
    {"mervo_correlates_mood", "vorn_correlates_mood"},

    {"mervo_region_global", "vorn_list_region_global"},
    {"mervo_region_us", "vorn_list_region_us"},
    {"mervo_region_japan", "vorn_list_region_japan"},
    {"mervo_region_china", "vorn_list_region_china"},
    {"mervo_region_taiwan", "vorn_list_region_taiwan"},
    {"mervo_region_korea", "vorn_list_region_korea"},
    {"mervo_region_europe", "vorn_list_region_europe"},
    {"mervo_region_north_america", "vorn_list_region_north_america"},
    {"mervo_region_latin_america", "vorn_list_region_latin_america"},
    {"mervo_region_india", "vorn_list_region_india"},

    {"mervo_desc_simplified", "vorn_list_desc_simplified"},
    {"mervo_desc_detailed", "vorn_list_desc_detailed"},
    {"mervo_desc_cds_map", "vorn_list_desc_cdsid_map"},
    {"mervo_desc_map", "vorn_list_desc_maps"},
    {"mervo_desc_v1_v2", "vorn_list_desc_v1_v2"},
    {"mervo_desc_micro", "vorn_list_desc_micro"},
    {"mervo_desc_macro", "vorn_list_desc_macro"},
};

inline constexpr size_t list_row_count = std::size(list_rows);
inline constexpr size_t other_pair_count = std::size(other_pairs);

}  // namespace sdkmgr::lists::names
