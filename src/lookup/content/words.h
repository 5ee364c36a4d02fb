// The service's words for content type keys and data values.
#pragma once

#include <string_view>

#include "mervo/content.h"

namespace sdkmgr::content {

struct Word {
    std::string_view key;
    const char* word;
};

inline constexpr Word words[] = {
    {mervo_content_sz_75, "thumbnail"},
    {mervo_content_sz_170, "small"},
    {mervo_content_sz_300, "300x300"},
    {mervo_content_sz_450, "medium"},
    {mervo_content_sz_720, "large"},
    {mervo_content_sz_1080, "xlarge"},
    {mrevo_content_sz_110, "110"},
    {mrevo_content_sz_220, "220"},
    {mrevo_content_jpeg, "image/jpeg"},
    {mrevo_content_png, "image/png"},
    {mrevo_content_text, "text/plain"},
    {mrevo_content_xml, "text/xml"},
    {mrevo_content_front, "front"},
    {mervo_content_image_cover, "cover"},
    {mervo_content_image_video, "image"},
    {mervo_content_image_artist, "image-artist"},
    {mervo_content_text_review, "review"},
    {mervo_content_text_bio, "biography"},
    {mervo_content_text_artnews, "artist-news"},
    {mervo_content_text_lyrics, "lyrics"},
    {mervo_content_text_liscomm, "listener-comments"},
    {mervo_content_text_relcomm, "new-release-comments"},
    {mervo_content_text_news, "news"},
    {mervo_content_dsp_12t, "12tonesmfmf"},
};

// The data keys that become the download's values, in their order, with the name of each and whether its values are
// translated. Identifier and tag come first: the download reads them by name.
struct DataKey {
    const char* key;
    const char* name;
    bool translated;
};

inline constexpr DataKey data_keys[] = {
    {mervo_content_data_id, "id", false},        {mervo_content_data_idtag, "tag", false},
    {mervo_content_data_origin, "origin", true}, {mervo_content_data_size, "size", true},
    {mervo_content_data_type, "type", true},
};

}  // namespace sdkmgr::content
