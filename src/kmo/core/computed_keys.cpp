// The computed value keys and their handlers, in the order of their groups: identifiers, the serialized form,
// sortable names, phonetic names, image addresses, list values. Looked up exactly, by binary search over a copy sorted
// at compile time.
#include <algorithm>
#include <array>
#include <string_view>

#include "kmo/core/computed.h"

namespace {

struct ComputedKey {
    std::string_view key;
    sdkmgr_kmo_value_handler handler;
};

constexpr ComputedKey computed_keys[] = {
    {"mervo_val_vxid", _sdkmgr_kmo_val_ids},
    {"mervo_val_vxuid", _sdkmgr_kmo_val_ids},
    {"mervo_val_productid", _sdkmgr_kmo_val_ids},
    {"mervo_val_discoverseed", _sdkmgr_kmo_val_ids},
    {"mervo_val_serialized", _sdkmgr_kmo_val_serialized},
    {"mervo_val_name_sortable", _sdkmgr_kmo_val_sortable},
    {"mervo_val_name_sortable_scheme", _sdkmgr_kmo_val_sortable},
    {"_sdkmgr_val_sort_raw", _sdkmgr_kmo_val_sortable},
    {"_sdkmgr_val_aimyomi", _sdkmgr_kmo_val_phonetic},
    {"_sdkmgr_val_aimbetsumei", _sdkmgr_kmo_val_phonetic},
    {"_sdkmgr_val_yomi", _sdkmgr_kmo_val_phonetic},
    {"_sdkmgr_val_betsumei-primary", _sdkmgr_kmo_val_phonetic},
    {"_sdkmgr_val_betsumei-all", _sdkmgr_kmo_val_phonetic},
    {"mervo_val_url_genre_75", _sdkmgr_kmo_val_content},
    {"mervo_val_url_genre_170", _sdkmgr_kmo_val_content},
    {"mervo_val_url_genre_300", _sdkmgr_kmo_val_content},
    {"mervo_val_url_genre_450", _sdkmgr_kmo_val_content},
    {"mervo_val_url_genre_720", _sdkmgr_kmo_val_content},
    {"mervo_val_url_genre_1080", _sdkmgr_kmo_val_content},
    {"mervo_val_url_ch_110", _sdkmgr_kmo_val_content},
    {"mervo_val_url_ch_110_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_ch_220", _sdkmgr_kmo_val_content},
    {"mervo_val_url_ch_220_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_75", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_75_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_170", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_170_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_170_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_300", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_300_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_300_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_450", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_450_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_450_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_720", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_720_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_720_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_1080", _sdkmgr_kmo_val_content},
    {"mervo_val_url_image_1080_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_75", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_75_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_170", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_170_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_170_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_300", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_300_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_300_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_450", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_450_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_450_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_720", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_720_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_720_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_1080", _sdkmgr_kmo_val_content},
    {"mervo_val_url_vid_contrib_1080_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_75", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_75_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_170", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_170_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_170_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_300", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_300_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_300_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_450", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_450_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_450_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_720", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_720_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_720_or_lg", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_1080", _sdkmgr_kmo_val_content},
    {"mervo_val_url_music_contrib_1080_or_sm", _sdkmgr_kmo_val_content},
    {"mervo_val_list_l1genre", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l2genre", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l3genre", _sdkmgr_kmo_val_listval},
    {"_sdkmgr_val_genremeta_id", _sdkmgr_kmo_val_listval},
    {"_sdkmgr_val_genre_art_id", _sdkmgr_kmo_val_listval},
    {"_sdkmgr_val_genre_art_tok", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l1origin", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l2origin", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l3origin", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l4origin", _sdkmgr_kmo_val_listval},
    {"mervo_val_desc_l1era", _sdkmgr_kmo_val_listval},
    {"mervo_val_desc_l2era", _sdkmgr_kmo_val_listval},
    {"mervo_val_desc_l3era", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l1arttype", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_l2arttype", _sdkmgr_kmo_val_listval},
    {"mervo_val_l1mood", _sdkmgr_kmo_val_listval},
    {"mervo_val_l2mood", _sdkmgr_kmo_val_listval},
    {"mervo_val_l1tempo", _sdkmgr_kmo_val_listval},
    {"mervo_val_l2tempo", _sdkmgr_kmo_val_listval},
    {"mervo_val_l3tempo", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_vidmood", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_rating", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_rating_desc", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_rating_type_id", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_rating_type", _sdkmgr_kmo_val_listval},
    {"mervo_val_role_cat", _sdkmgr_kmo_val_listval},
    {"mervo_val_role", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_video_prodtype", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_video_feattype", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_vidserial_type", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_vidcolor_type", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_audience", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_story_type", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_reputation", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_scenario", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_settingenv", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_settingtimeperiod", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_source", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_style", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_topic", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_work_type", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_media_space", _sdkmgr_kmo_val_listval},
    {"mervo_val_pkglang_display", _sdkmgr_kmo_val_listval},
    {"mervo_val_scriptdisplay", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_vidregion", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_vidregion_desc", _sdkmgr_kmo_val_listval},
    {"mervo_val_list_mediatype", _sdkmgr_kmo_val_listval},
    {"mervo_val_desc_compform", _sdkmgr_kmo_val_listval},
    {"mervo_val_epgviewingtype", _sdkmgr_kmo_val_listval},
    {"mervo_val_epgaudiotype", _sdkmgr_kmo_val_listval},
    {"mervo_val_epgvideotype", _sdkmgr_kmo_val_listval},
    {"mervo_val_epgcaptiontype", _sdkmgr_kmo_val_listval},
    {"mervo_val_epgcatl1", _sdkmgr_kmo_val_listval},
    {"mervo_val_epgcatl2", _sdkmgr_kmo_val_listval},
    {"mervo_val_epgproductiontype", _sdkmgr_kmo_val_listval},
};
static_assert(std::size(computed_keys) == 126);

// Keys by length first: most comparisons of a search then end without reading the texts, which share long prefixes.
constexpr bool before(std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

constexpr auto sorted_keys = [] {
    std::array<ComputedKey, std::size(computed_keys)> sorted{};
    std::ranges::copy(computed_keys, sorted.begin());
    std::ranges::sort(sorted, before, &ComputedKey::key);
    return sorted;
}();
static_assert(std::ranges::adjacent_find(sorted_keys, {}, &ComputedKey::key) == sorted_keys.end(),
              "a computed key has one handler");

}  // namespace

sdkmgr_kmo_value_handler _sdkmgr_kmo_computed_handler(const char* key) {
    if (!key) return nullptr;
    const std::string_view wanted(key);
    const auto found = std::ranges::lower_bound(sorted_keys, wanted, before, &ComputedKey::key);
    return found != sorted_keys.end() && found->key == wanted ? found->handler : nullptr;
}
