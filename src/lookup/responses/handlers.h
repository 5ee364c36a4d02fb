// The handlers of the response map's rows (map.h), and what they share. Every handler takes the request and exactly
// one output; it fails with 0x90800001 when asked for an output it does not give, and never succeeds without writing
// its output.
#pragma once

#include <cstdint>
#include <string_view>

#include "lookup/responses/map.h"
#include "lookup/responses/response.h"

struct vorn_string_buffer;

namespace sdkmgr::lookup {

// The handler that answers rows of `handler`.
sdkmgr_yelt_map_handler handler_of(Handler handler);

// The name of a response CODE text: "mervo_result_success" and the others; an unknown code is logged and named
// "mervo_result_error".
const char* result_name(const char* code);

// The CODE of a response object at `index`: its "@CODE", else the matched track's code.
vorn_result response_code_text(const sdkmgr_yelt_response* object, uint32_t index, const char** code);

// The content key of a DATATYPE word, through the content-type map; not found for a word that the map lacks.
vorn_result content_key_of(const char* datatype, const char** key);

// Parses a service date "year-month-day" "T" "hour:minute" into a packed date; 0x90800001 when a part is missing.
vorn_result date_parse(const char* text, uint32_t* packed);

// Builds an asset's address into `buffer` from a URL element with a CDS_MANIFEST child (else 0x10800003): its HOST,
// then its URI with each "${NAME}" replaced by the PROPERTY of that name, read on the asset and else on the manifest.
vorn_result url_build(vorn_string_buffer* buffer, vorn_hdo_node* url, vorn_hdo_node* asset);

}  // namespace sdkmgr::lookup

// The handlers, by family.
#define SDKMGR_YELT_HANDLER(name)                                                                         \
    vorn_result _sdkmgr_lookup_yelt_map_##name(const sdkmgr_yelt_map_request* request, const char** text, \
                                               sdkmgr_yelt_response** child, uint32_t* count)
SDKMGR_YELT_HANDLER(album_child);
SDKMGR_YELT_HANDLER(album_type);
SDKMGR_YELT_HANDLER(artist_type_id);
SDKMGR_YELT_HANDLER(asset_child);
SDKMGR_YELT_HANDLER(asset_url);
SDKMGR_YELT_HANDLER(biography);
SDKMGR_YELT_HANDLER(content_child);
SDKMGR_YELT_HANDLER(content_type);
SDKMGR_YELT_HANDLER(contributor_child);
SDKMGR_YELT_HANDLER(credit_contributor);
SDKMGR_YELT_HANDLER(display_language);
SDKMGR_YELT_HANDLER(display_script);
SDKMGR_YELT_HANDLER(duration);
SDKMGR_YELT_HANDLER(era_id);
SDKMGR_YELT_HANDLER(genre_id);
SDKMGR_YELT_HANDLER(list_child);
SDKMGR_YELT_HANDLER(localized_title);
SDKMGR_YELT_HANDLER(lyric_child);
SDKMGR_YELT_HANDLER(lyric_sample);
SDKMGR_YELT_HANDLER(match_info_type);
SDKMGR_YELT_HANDLER(media_object_child);
SDKMGR_YELT_HANDLER(origin_id);
SDKMGR_YELT_HANDLER(orv_child);
SDKMGR_YELT_HANDLER(plot);
SDKMGR_YELT_HANDLER(plot_language);
SDKMGR_YELT_HANDLER(product_child);
SDKMGR_YELT_HANDLER(range);
SDKMGR_YELT_HANDLER(response_code);
SDKMGR_YELT_HANDLER(result_count);
SDKMGR_YELT_HANDLER(result_source);
SDKMGR_YELT_HANDLER(role_id);
SDKMGR_YELT_HANDLER(season_child);
SDKMGR_YELT_HANDLER(series_child);
SDKMGR_YELT_HANDLER(sort_raw);
SDKMGR_YELT_HANDLER(sort_scheme);
SDKMGR_YELT_HANDLER(text_language);
SDKMGR_YELT_HANDLER(track_child);
SDKMGR_YELT_HANDLER(typed_rating);
