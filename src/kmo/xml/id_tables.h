// What an identifier says of the object it names: the context and locale group of each id source, and the context of
// each vxuid type. Read by from_id.cpp.
#pragma once

#include <cstdint>
#include <string_view>

#include "mervo/manager.h"

namespace sdkmgr::kmo_xml::rows {

struct IdSource {
    std::string_view source;
    const char* context;
    const char* locale_group;
};

inline constexpr IdSource id_sources[] = {
    {MERVO_ID_SOURCE_ROVUID, "mervo_ctx_album", "mervo_locale_music"},
    {MERVO_ID_SOURCE_ALBUM, "mervo_ctx_album", "mervo_locale_music"},
    {MERVO_ID_SOURCE_TRACK, "mervo_ctx_track", "mervo_locale_music"},
    {MERVO_ID_SOURCE_CONTRIBUTOR, "mervo_ctx_contributor", "mervo_locale_music"},
    {MERVO_ID_SOURCE_LYRIC, "mervo_ctx_lyric", "mervo_locale_music"},
    {MERVO_ID_SOURCE_VIDEOWORK, "mervo_ctx_video_work", "mervo_locale_video"},
    {MERVO_ID_SOURCE_TVPROGRAM, "mervo_ctx_tvprogram", "mervo_locale_video"},
    {MERVO_ID_SOURCE_TVPROVIDER, "mervo_ctx_tvprovider", "mervo_locale_video"},
    {MERVO_ID_SOURCE_TVCHANNEL, "mervo_ctx_tvchannel", "mervo_locale_video"},
    {MERVO_ID_SOURCE_VIDEOSEASON, "mervo_ctx_video_season", "mervo_locale_video"},
    {MERVO_ID_SOURCE_VIDEOSERIES, "mervo_ctx_video_series", "mervo_locale_video"},
    {MERVO_ID_SOURCE_VIDEOPROD, "mervo_ctx_video_product", "mervo_locale_video"},
    {MERVO_ID_SOURCE_VIDEODISC, "mervo_ctx_video_disc", "mervo_locale_video"},
};

// The types that mervo_val_vxuid writes; 4 is never written, and is read as a video work.
struct VxuidType {
    uint32_t type;
    const char* context;
};

inline constexpr VxuidType vxuid_types[] = {
    {1, "mervo_ctx_album"},        {2, "mervo_ctx_video_product"}, {3, "mervo_ctx_lyric"},
    {4, "mervo_ctx_video_work"},   {5, "mervo_ctx_contributor"},   {6, "mervo_ctx_video_series"},
    {7, "mervo_ctx_video_season"}, {8, "mervo_ctx_tvprogram"},     {9, "mervo_ctx_tvchannel"},
    {10, "mervo_ctx_track"},       {11, "mervo_ctx_audio_work"},   {12, "mervo_ctx_video_work"},
    {13, "mervo_ctx_tvairing"},    {14, "mervo_ctx_video_disc"},   {15, "mervo_ctx_tvprovider"},
};

}  // namespace sdkmgr::kmo_xml::rows
