// Which content and which sizes each image-address key asks the content interface for.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "mervo/content.h"

namespace sdkmgr::kmo::content {

// A key of a family is its prefix and one of these endings; the code names the sizes it asks for.
struct Ending {
    std::string_view suffix;
    uint32_t sizes;
};

inline constexpr Ending image_endings[] = {
    {"_75", 1},         {"_75_or_lg", 2},   {"_170", 3},   {"_170_or_sm", 4},   {"_170_or_lg", 5},  {"_300", 6},
    {"_300_or_sm", 7},  {"_300_or_lg", 8},  {"_450", 9},   {"_450_or_sm", 10},  {"_450_or_lg", 11}, {"_720", 12},
    {"_720_or_sm", 13}, {"_720_or_lg", 14}, {"_1080", 15}, {"_1080_or_sm", 16},
};
inline constexpr Ending genre_endings[] = {{"_75", 1},  {"_170", 3},  {"_300", 6},
                                           {"_450", 9}, {"_720", 12}, {"_1080", 15}};
inline constexpr Ending channel_endings[] = {{"_110", 17}, {"_110_or_sm", 17}, {"_220", 19}, {"_220_or_sm", 20}};

// The rows of a key in this order: the first whose context is none or the object's own applies.
struct Family {
    std::string_view prefix;
    std::span<const Ending> endings;
    const char* context;  // NULL: any
    const char* content_type;
    const char* data_type;
};

inline constexpr Family families[] = {
    {"mervo_val_url_genre", genre_endings, nullptr, mervo_content_image_genre, mrevo_content_jpeg},
    {"mervo_val_url_ch", channel_endings, "mervo_ctx_tvchannel", mervo_content_image_video, mrevo_content_png},
    {"mervo_val_url_image", image_endings, "mervo_ctx_video_product", mervo_content_image_cover, mrevo_content_jpeg},
    {"mervo_val_url_image", image_endings, "mervo_ctx_album", mervo_content_image_cover, mrevo_content_jpeg},
    {"mervo_val_url_image", image_endings, nullptr, mervo_content_image_video, mrevo_content_jpeg},
    {"mervo_val_url_vid_contrib", image_endings, nullptr, mervo_content_image_video, mrevo_content_jpeg},
    {"mervo_val_url_music_contrib", image_endings, nullptr, mervo_content_image_artist, mrevo_content_jpeg},
};

// The sizes of each code, in order of preference; code 18 has none.
struct SizeList {
    uint32_t code;
    std::span<const char* const> sizes;
};

inline constexpr const char* s75[] = {mervo_content_sz_75};
inline constexpr const char* s75_up[] = {mervo_content_sz_75,  mervo_content_sz_170, mervo_content_sz_300,
                                         mervo_content_sz_450, mervo_content_sz_720, mervo_content_sz_1080};
inline constexpr const char* s170[] = {mervo_content_sz_170};
inline constexpr const char* s170_down[] = {mervo_content_sz_170, mervo_content_sz_75};
inline constexpr const char* s170_up[] = {mervo_content_sz_170, mervo_content_sz_300, mervo_content_sz_450,
                                          mervo_content_sz_720, mervo_content_sz_1080};
inline constexpr const char* s300[] = {mervo_content_sz_300};
inline constexpr const char* s300_down[] = {mervo_content_sz_300, mervo_content_sz_170, mervo_content_sz_75};
inline constexpr const char* s300_up[] = {mervo_content_sz_300, mervo_content_sz_450, mervo_content_sz_720,
                                          mervo_content_sz_1080};
inline constexpr const char* s450[] = {mervo_content_sz_450};
inline constexpr const char* s450_down[] = {mervo_content_sz_450, mervo_content_sz_300, mervo_content_sz_170,
                                            mervo_content_sz_75};
inline constexpr const char* s450_up[] = {mervo_content_sz_450, mervo_content_sz_720, mervo_content_sz_1080};
inline constexpr const char* s720[] = {mervo_content_sz_720};
inline constexpr const char* s720_down[] = {mervo_content_sz_720, mervo_content_sz_450, mervo_content_sz_300,
                                            mervo_content_sz_170, mervo_content_sz_75};
inline constexpr const char* s720_up[] = {mervo_content_sz_720, mervo_content_sz_1080};
inline constexpr const char* s1080[] = {mervo_content_sz_1080};
inline constexpr const char* s1080_down[] = {mervo_content_sz_1080, mervo_content_sz_720, mervo_content_sz_450,
                                             mervo_content_sz_300,  mervo_content_sz_170, mervo_content_sz_75};
inline constexpr const char* s110[] = {mrevo_content_sz_110};
inline constexpr const char* s220[] = {mrevo_content_sz_220};
inline constexpr const char* s220_down[] = {mrevo_content_sz_220, mrevo_content_sz_110};

inline constexpr SizeList size_lists[] = {
    {1, s75},     {2, s75_up},      {3, s170},       {4, s170_down}, {5, s170_up},    {6, s300},       {7, s300_down},
    {8, s300_up}, {9, s450},        {10, s450_down}, {11, s450_up},  {12, s720},      {13, s720_down}, {14, s720_up},
    {15, s1080},  {16, s1080_down}, {17, s110},      {19, s220},     {20, s220_down},
};

}  // namespace sdkmgr::kmo::content
