// The caller's look-up type keys and the request type code that each starts from.
#pragma once

#include <cstdint>
#include <iterator>

namespace vorn::lookup {

struct TypeRow {
    const char* key;
    uint32_t code;
};

// clang-format off
inline constexpr TypeRow type_rows[] = {
    {"mervo_lookup_type_album", 0x3},
    {"mervo_lookup_type_album_link", 0x1000003},
    {"mervo_lookup_type_albumid", 0x66},
    {"mervo_lookup_type_track_link", 0x1000004},
    {"mervo_lookup_type_audio_work", 0x8},
    {"mervo_lookup_type_lyric_link", 0x1000005},
    {"mervo_lookup_type_list", 0x9},
    {"mervo_lookup_type_genre_link", 0x1000030},
    {"mervo_lookup_type_lyric", 0x5},
    {"mervo_lookup_type_video_product_link", 0x100000A},
    {"mervo_lookup_type_track", 0x4},
    {"mervo_lookup_type_video_work_link", 0x100000B},
    {"mervo_lookup_type_text_match", 0x3},
    {"mervo_lookup_type_video_series_link", 0x100000C},
    {"mervo_lookup_type_video_product", 0xA},
    {"mervo_lookup_type_video_season_link", 0x100000D},
    {"mervo_lookup_type_video_work", 0xB},
    {"mervo_lookup_type_video_contrib_link", 0x100000E},
    {"mervo_lookup_type_video_series", 0xC},
    {"mervo_lookup_type_video_product_suggest", 0x800040},
    {"mervo_lookup_type_video_season", 0xD},
    {"mervo_lookup_type_video_work_suggest", 0x200040},
    {"mervo_lookup_type_video_contrib", 0xE},
    {"mervo_lookup_type_video_series_suggest", 0x400040},
    {"mervo_lookup_type_video_obj", 0x10},
    {"mervo_lookup_type_video_contrib_suggest", 0x100040},
    {"mervo_lookup_type_tvprogram", 0x11},
    {"mervo_lookup_type_match_id", 0x50},
    {"mervo_lookup_type_submit", 0x7},
    {"mervo_lookup_type_compare_match_id", 0x50},
    {"mervo_lookup_type_workorder", 0x6},
    {"mervo_lookup_type_acr", 0x13},
    {"mervo_lookup_type_tvprovider", 0x61},
    {"mervo_lookup_type_acr_video", 0x14},
    {"mervo_lookup_type_tvchannel", 0x60},
    {"mervo_lookup_type_tvgrid", 0x65},
    {"mervo_lookup_type_test_connection", 0x12},
};
// clang-format on
static_assert(std::size(type_rows) == 37);

}  // namespace vorn::lookup
