// What a request's kind makes of its answer: the response data object's context, its locale group, and the step taken
// before the object is made.
#pragma once

#include <cstdint>

namespace sdkmgr::lookup {

enum class Delivery : uint8_t {
    plain,
    album,     // the track-matched mark for look-ups by TUI or MUI, and the count of matches
    album_id,  // the count of ALBUM children
    video,     // the flat list of matched objects
    acr,       // the matches with their works, programs and channels
};

struct ResultRow {
    uint32_t kind;
    const char* context;
    const char* locale_group;  // NULL: none
    Delivery delivery;
};

inline constexpr char locale_music[] = "mervo_locale_music";
inline constexpr char locale_video[] = "mervo_locale_video";
inline constexpr char locale_epg[] = "mervo_locale_epg";

// Requests with the link bit come first, whatever their kind.
inline constexpr uint32_t genre_link_code = 0x1000B30;
inline constexpr ResultRow genre_link_row{0, "_sdkmgr_ctx_responselinkgenre", nullptr, Delivery::plain};
inline constexpr ResultRow link_row{0, "_sdkmgr_ctx_responselink", nullptr, Delivery::plain};
// Lists with the list-file-set bit.
inline constexpr ResultRow list_file_set_row{0x09, "mervo_ctx_response_lfs", nullptr, Delivery::plain};

inline constexpr ResultRow result_rows[] = {
    {0x03, "mervo_ctx_response_album", locale_music, Delivery::album},
    {0x04, "mervo_ctx_response_track", locale_music, Delivery::plain},
    {0x05, "mervo_ctx_response_lyric", locale_music, Delivery::plain},
    {0x06, "_sdkmgr_ctx_responseworkorder", nullptr, Delivery::plain},
    {0x07, "_sdkmgr_ctx_responsesubmit", locale_music, Delivery::plain},
    {0x09, "_sdkmgr_ctx_responselist", nullptr, Delivery::plain},
    {0x0A, "mervo_ctx_response_video_product", locale_video, Delivery::video},
    {0x0B, "mervo_ctx_response_video_work", locale_video, Delivery::video},
    {0x0C, "mervo_ctx_response_video_series", locale_video, Delivery::video},
    {0x0D, "mervo_ctx_response_video_season", locale_video, Delivery::video},
    {0x0E, "mervo_ctx_response_contributor", locale_video, Delivery::video},
    {0x0F, "mervo_ctx_response_videoclip", nullptr, Delivery::plain},
    {0x10, "mervo_ctx_response_video_object", locale_video, Delivery::video},
    {0x11, "mervo_ctx_response_tvprogram", locale_epg, Delivery::plain},
    {0x12, "BIG_DUMMY", nullptr, Delivery::plain},
    {0x13, "_sdkmgr_ctx_response_acr_service_match", locale_epg, Delivery::acr},
    {0x14, "_sdkmgr_ctx_response_acr_service_match", locale_epg, Delivery::acr},
    {0x20, "mervo_ctx_response_videoclip", nullptr, Delivery::plain},
    {0x40, "mervo_ctx_response_suggestions", nullptr, Delivery::plain},
    {0x50, "mervo_ctx_response_matchinfo", locale_music, Delivery::plain},
    {0x60, "mervo_ctx_response_tvchannel", locale_epg, Delivery::plain},
    {0x61, "mervo_ctx_response_tvprovider", locale_epg, Delivery::plain},
    {0x62, "mervo_ctx_response_tvchannel", locale_epg, Delivery::plain},
    {0x63, "mervo_ctx_response_tvchannel", locale_epg, Delivery::plain},
    {0x64, "mervo_ctx_response_tvprovider", locale_epg, Delivery::plain},
    {0x65, "mervo_ctx_response_tvairing", locale_epg, Delivery::plain},
    {0x66, "mervo_ctx_response_album", locale_music, Delivery::album_id},
};

}  // namespace sdkmgr::lookup
