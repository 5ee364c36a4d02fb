/*
 * Turns a Handler number into the function that answers a map row. The array is laid out in the
 * order of the enumeration, so a lookup is a plain index with no search. A new handler needs its
 * enumerator and its entry here at the same position.
 */
#include "lookup/responses/handlers.h"

#include <iterator>

namespace sdkmgr::lookup {

namespace {

// In the order of Handler.
constexpr sdkmgr_yelt_map_handler handlers[] = {
    _sdkmgr_lookup_yelt_map_get,
    _sdkmgr_lookup_yelt_map_album_child,
    _sdkmgr_lookup_yelt_map_album_type,
    _sdkmgr_lookup_yelt_map_artist_type_id,
    _sdkmgr_lookup_yelt_map_asset_child,
    _sdkmgr_lookup_yelt_map_asset_url,
    _sdkmgr_lookup_yelt_map_biography,
    _sdkmgr_lookup_yelt_map_content_child,
    _sdkmgr_lookup_yelt_map_content_type,
    _sdkmgr_lookup_yelt_map_contributor_child,
    _sdkmgr_lookup_yelt_map_credit_contributor,
    _sdkmgr_lookup_yelt_map_display_language,
    _sdkmgr_lookup_yelt_map_display_script,
    _sdkmgr_lookup_yelt_map_duration,
    _sdkmgr_lookup_yelt_map_era_id,
    _sdkmgr_lookup_yelt_map_genre_id,
    _sdkmgr_lookup_yelt_map_list_child,
    _sdkmgr_lookup_yelt_map_localized_title,
    _sdkmgr_lookup_yelt_map_lyric_child,
    _sdkmgr_lookup_yelt_map_lyric_sample,
    _sdkmgr_lookup_yelt_map_match_info_type,
    _sdkmgr_lookup_yelt_map_media_object_child,
    _sdkmgr_lookup_yelt_map_origin_id,
    _sdkmgr_lookup_yelt_map_orv_child,
    _sdkmgr_lookup_yelt_map_plot,
    _sdkmgr_lookup_yelt_map_plot_language,
    _sdkmgr_lookup_yelt_map_product_child,
    _sdkmgr_lookup_yelt_map_range,
    _sdkmgr_lookup_yelt_map_response_code,
    _sdkmgr_lookup_yelt_map_result_count,
    _sdkmgr_lookup_yelt_map_result_source,
    _sdkmgr_lookup_yelt_map_role_id,
    _sdkmgr_lookup_yelt_map_season_child,
    _sdkmgr_lookup_yelt_map_series_child,
    _sdkmgr_lookup_yelt_map_sort_raw,
    _sdkmgr_lookup_yelt_map_sort_scheme,
    _sdkmgr_lookup_yelt_map_text_language,
    _sdkmgr_lookup_yelt_map_track_child,
    _sdkmgr_lookup_yelt_map_typed_rating,
};
// The array takes its length from its initializers, so a forgotten or surplus entry breaks the
// build here. Only the number is compared: two swapped entries would still compile and answer each
// other's rows.
static_assert(std::size(handlers) == static_cast<size_t>(Handler::count_of_handlers));

}  // namespace

// There is no range check: count_of_handlers itself would already index one past the end. For the
// map's own rows, map.cpp asserts at compile time that each handler lies below it.
sdkmgr_yelt_map_handler handler_of(Handler handler) { return handlers[static_cast<size_t>(handler)]; }

}  // namespace sdkmgr::lookup
