// The caller's request data keys: the class that each folds into the request type code, and the key under which the
// request builder takes it.
#pragma once

#include <cstdint>
#include <iterator>

namespace vorn::lookup {

struct DataRow {
    const char* key;
    uint32_t data_class;  // family in bits 8-15, or a flag, or (for TV channels) a kind; 0: no effect on the type
    const char* protocol_key;
};

// clang-format off
inline constexpr DataRow data_rows[] = {
    {"mervo_lookup_data_tui", 0x100, "yelt_lookup_data_tui"},
    {"mervo_lookup_data_tvprovider_tui", 0x100, "yelt_lookup_data_tvprovider_tui"},
    {"mervo_lookup_data_toc", 0x200, "yelt_lookup_data_toc"},
    {"mervo_lookup_data_vid_toc_type", 0x200, "vorn_yelt_lookup_data_vid_toc_type"},
    {"mervo_lookup_data_composer", 0x300, "yelt_lookup_data_composer"},
    {"mervo_lookup_data_album_artist", 0x300, "yelt_lookup_data_album_artist"},
    {"mervo_lookup_data_album_title", 0x300, "yelt_lookup_data_album_title"},
    {"mervo_lookup_data_track_artist", 0x300, "yelt_lookup_data_track_artist"},
    {"mervo_lookup_data_track_title", 0x300, "yelt_lookup_data_track_title"},
    {"mervo_lookup_data_file_name", 0x300, "yelt_lookup_data_file_name"},
    {"mervo_lookup_data_folder_name", 0x300, "yelt_lookup_data_folder_name"},
    {"mervo_lookup_data_lyric_artist", 0x300, "yelt_lookup_data_lyric_artist"},
    {"mervo_lookup_data_lyric_title", 0x300, "yelt_lookup_data_lyric_title"},
    {"mervo_lookup_data_lyric_fragment", 0x300, "yelt_lookup_data_lyric_fragment"},
    {"mervo_lookup_data_vid_title", 0x300, "yelt_lookup_data_vid_title"},
    {"mervo_lookup_data_vid_contributor_name", 0x300, "yelt_lookup_data_vid_contributor_name"},
    {"mervo_lookup_data_vid_character_name", 0x300, "yelt_lookup_data_vid_character_name"},
    {"mervo_lookup_data_vid_work_franchise", 0x300, "yelt_lookup_data_vid_work_franchise"},
    {"mervo_lookup_data_vid_work_series", 0x300, "yelt_lookup_data_vid_work_series"},
    {"mervo_lookup_data_vid_work_season", 0x300, "yelt_lookup_data_vid_work_season"},
    {"mervo_lookup_data_vid_all", 0x300, "yelt_lookup_data_vid_all"},
    {"mervo_lookup_data_vid_series_title", 0x300, "yelt_lookup_data_vid_series_title"},
    {"mervo_lookup_data_vid_match_locator", 0x300, "yelt_lookup_data_vid_match_locator"},
    {"mervo_lookup_data_epg_program_title", 0x300, "yelt_lookup_data_epg_program_title"},
    {"mervo_lookup_data_album", 0x400, "yelt_data_album"},
    {"mervo_lookup_data_mui", 0x600, "yelt_lookup_data_mui"},
    {"mervo_lookup_data_fpx_querydata", 0x700, "yelt_lookup_data_fpx_querydata"},
    {"mervo_lookup_data_wbx_querydata", 0x800, "yelt_lookup_data_wbx_querydata"},
    {"mervo_lookup_data_opaque_data", 0xA00, "yelt_lookup_data_opaque_data"},
    {"mervo_lookup_data_genre_id", 0xB00, "yelt_lookup_data_genre_id"},
    {"mervo_lookup_data_vid_xid_id", 0xC00, "yelt_lookup_data_vid_xid_id"},
    {"mervo_lookup_data_id", 0xC00, "yelt_lookup_data_vid_xid_id"},
    {"mervo_lookup_data_vxuid", 0x1000, "yelt_lookup_data_vxuid"},
    {"mervo_lookup_data_tvprovider_vxuid", 0x1000, "yelt_lookup_data_tvprovider_vxuid"},
    {"mervo_lookup_data_lfs", 0x4000000, "yelt_lookup_data_lfs"},
    {"mervo_lookup_data_epg_onid", 0x63, "vorn_lookup_data_epg_onid"},
    {"mervo_lookup_data_epg_postal_code", 0x64, "vorn_lookup_data_epg_postal_code"},
    {"mervo_lookup_data_tui_tag", 0, "yelt_lookup_data_tui_tag"},
    {"mervo_lookup_data_result_range_start", 0, "yelt_lookup_data_result_range_start"},
    {"mervo_lookup_data_result_range_end", 0, "yelt_lookup_data_result_range_end"},
    {"mervo_lookup_data_rev", 0, "yelt_lookup_data_rev"},
    {"mervo_lookup_data_fpx_algname", 0, "yelt_lookup_data_fpx_algname"},
    {"mervo_lookup_data_fpx_algver", 0, "yelt_lookup_data_fpx_algver"},
    {"mervo_lookup_data_fpx_capture_date", 0, "yelt_lookup_data_fpx_capture_date"},
    {"mervo_lookup_data_fpx_matchstate_ch_tui", 0, "yelt_lookup_data_fpx_matchstate_afp_ch_tui"},
    {"mervo_lookup_data_fpx_matchstate_vw_tui", 0, "yelt_lookup_data_fpx_matchstate_afp_vw_tui"},
    {"mervo_lookup_data_fpx_matchstate_date", 0, "yelt_lookup_data_fpx_matchstate_date"},
    {"mervo_lookup_data_fpx_matchstate_pos", 0, "yelt_lookup_data_fpx_matchstate_pos"},
    {"mervo_lookup_data_track_matched", 0, "yelt_lookup_data_track_matched"},
    {"mervo_lookup_data_media_id", 0, "yelt_lookup_data_media_id"},
    {"mervo_lookup_data_tag_id", 0, "yelt_lookup_data_media_id"},
    {"mervo_lookup_data_track_num", 0, "yelt_lookup_data_track_num"},
    {"mervo_lookup_data_type", 0, "yelt_lookup_data_type"},
    {"mervo_lookup_data_subtype", 0, "yelt_lookup_data_subtype"},
    {"mervo_lookup_data_ident", 0, "yelt_lookup_data_ident"},
    {"mervo_lookup_data_encoding", 0, "yelt_lookup_data_encoding"},
    {"mervo_lookup_data_chunk_id", 0, "yelt_lookup_data_chunk_id"},
    {"mervo_lookup_data_chunk_ord", 0, "yelt_lookup_data_chunk_ord"},
    {"mervo_lookup_data_chunk_count", 0, "yelt_lookup_data_chunk_count"},
    {"mervo_lookup_data_object_type", 0, "yelt_lookup_data_object_type"},
    {"mervo_lookup_data_list_name", 0, "yelt_lookup_data_list_name"},
    {"mervo_lookup_data_list_rev", 0, "yelt_lookup_data_list_rev"},
    {"mervo_lookup_data_list_item_id", 0, "yelt_lookup_data_list_item_id"},
    {"mervo_lookup_data_vid_toc_offsets", 0, "yelt_lookup_data_vid_toc_offsets"},
    {"mervo_lookup_data_vid_toc_offsets_fps", 0, "yelt_lookup_data_vid_toc_offsets_fps"},
    {"mervo_lookup_data_vid_toc_offsets_sample_rate", 0, "yelt_lookup_data_vid_toc_offsets_sample_rate"},
    {"mervo_lookup_data_vid_toc_offsets_orig_cnt", 0, "yelt_lookup_data_vid_toc_offsets_orig_cnt"},
    {"mervo_lookup_data_vid_toc_offsets_title_num", 0, "yelt_lookup_data_vid_toc_offsets_title_num"},
    {"mervo_lookup_data_vid_toc_src", 0, "yelt_lookup_data_vid_toc_src"},
    {"mervo_lookup_data_vid_toc_alg", 0, "yelt_lookup_data_vid_toc_alg"},
    {"mervo_lookup_data_vid_toc_orig_cnt", 0, "yelt_lookup_data_vid_toc_orig_cnt"},
    {"mervo_lookup_data_vid_vx_region", 0, "yelt_lookup_data_vid_vx_region"},
    {"mervo_lookup_data_vid_tv_system", 0, "yelt_lookup_data_vid_tv_system"},
    {"mervo_lookup_data_vid_media_type", 0, "yelt_lookup_data_vid_media_type"},
    {"mervo_lookup_data_vid_aspect_ratio", 0, "yelt_lookup_data_vid_aspect_ratio"},
    {"mervo_lookup_data_vid_vol_label", 0, "yelt_lookup_data_vid_vol_label"},
    {"mervo_lookup_data_vid_filter_season_num", 0, "yelt_lookup_data_vid_filter_season_num"},
    {"mervo_lookup_data_vid_filter_season_episode_num", 0, "yelt_lookup_data_vid_filter_season_episode_num"},
    {"mervo_lookup_data_vid_filter_series_episode_num", 0, "yelt_lookup_data_vid_filter_series_episode_num"},
    {"mervo_lookup_data_vid_filter_genre_include", 0, "yelt_lookup_data_vid_filter_genre_include"},
    {"mervo_lookup_data_vid_filter_genre_exclude", 0, "yelt_lookup_data_vid_filter_genre_exclude"},
    {"mervo_lookup_data_vid_filter_production_type_include", 0, "yelt_lookup_data_vid_filter_production_type_include"},
    {"mervo_lookup_data_vid_filter_production_type_exclude", 0, "yelt_lookup_data_vid_filter_production_type_exclude"},
    {"mervo_lookup_data_vid_filter_rating_include", 0, "yelt_lookup_data_vid_filter_rating_include"},
    {"mervo_lookup_data_vid_filter_rating_exclude", 0, "yelt_lookup_data_vid_filter_rating_exclude"},
    {"mervo_lookup_data_vid_filter_origin_include", 0, "yelt_lookup_data_vid_filter_origin_include"},
    {"mervo_lookup_data_vid_filter_origin_exclude", 0, "yelt_lookup_data_vid_filter_origin_exclude"},
    {"mervo_lookup_data_vid_filter_primary_language_include", 0, "yelt_lookup_data_vid_filter_primary_language_include"},
    {"mervo_lookup_data_vid_filter_primary_language_exclude", 0, "yelt_lookup_data_vid_filter_primary_language_exclude"},
    {"mervo_lookup_data_vid_filter_format_include", 0, "yelt_lookup_data_vid_filter_format_include"},
    {"mervo_lookup_data_vid_filter_format_exclude", 0, "yelt_lookup_data_vid_filter_format_exclude"},
    {"mervo_lookup_data_vid_filter_serial_type_include", 0, "yelt_lookup_data_vid_filter_serial_type_include"},
    {"mervo_lookup_data_vid_filter_serial_type_exclude", 0, "yelt_lookup_data_vid_filter_serial_type_exclude"},
    {"mervo_lookup_data_vid_xid_source", 0, "yelt_lookup_data_vid_xid_source"},
    {"mervo_lookup_data_vid_xid_type", 0, "yelt_lookup_data_vid_xid_type"},
    {"mervo_lookup_data_id_source", 0, "yelt_lookup_data_vid_xid_source"},
    {"mervo_lookup_data_id_type", 0, "yelt_lookup_data_vid_xid_type"},
    {"mervo_lookup_data_epg_country", 0, "vorn_lookup_data_epg_country"},
    {"mervo_lookup_data_epg_tsid", 0, "vorn_lookup_data_epg_tsid"},
    {"mervo_lookup_data_epg_sid", 0, "vorn_lookup_data_epg_sid"},
    {"mervo_lookup_data_epg_ident", 0, "yelt_lookup_data_none"},
    {"mervo_lookup_data_tvprovider_tui_tag", 0, "yelt_lookup_data_tvprovider_tui_tag"},
    {"mervo_lookup_data_tvchannel_tui", 0, "yelt_lookup_data_tvchannel_tui"},
    {"mervo_lookup_data_tvchannel_tui_tag", 0, "yelt_lookup_data_tvchannel_tui_tag"},
    {"mervo_lookup_data_tvchannel_vxuid", 0, "yelt_lookup_data_tvchannel_vxuid"},
    {"mervo_lookup_data_start_date", 0, "yelt_lookup_data_start_date"},
    {"mervo_lookup_data_end_date", 0, "yelt_lookup_data_end_date"},
};
// clang-format on
static_assert(std::size(data_rows) == 107);

// The value that marks a Blu-ray TOC type: the item is not sent, but its class takes this bit.
inline constexpr char value_vid_toc_bd[] = "mervo_lookup_data_value_vid_toc_bd";
inline constexpr uint32_t bluray_class_bit = 0x10000000;

// What a value becomes in the request; "unused" means that the item is not sent.
inline constexpr char unused_value[] = "unused";

struct ValueRow {
    const char* key;
    const char* protocol_value;
};

inline constexpr ValueRow value_rows[] = {
    {"mervo_lookup_data_value_obj_album", "yelt_data_value_object_type_album"},
    {"mervo_lookup_data_value_vid_toc_dvd_angles", "vorn_yelt_lookup_data_value_toc_type_dvd_angles"},
    {"mervo_lookup_data_value_vid_toc_dvd", unused_value},
    {value_vid_toc_bd, unused_value},
};

}  // namespace vorn::lookup
