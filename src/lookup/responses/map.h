// The response map: for each context of a response data object, the keys it answers and how (a path on the object's
// nodes, a parameter and the handler that evaluates them); the keys counted over a path of their own; and the content
// kinds of the service's CONTENT elements. All three are constant tables: nothing is built, locked or freed to read
// them, and they are complete before the first look-up.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/core/result.h"
#include "runtime/core/tables.h"

// The maps are constant and complete from the start, so building and freeing them, which the look-up provider does at
// its first context and at its shutdown, have nothing to do. Both answer 0.
vorn_result _sdkmgr_lookup_yelt_map_build();
vorn_result _sdkmgr_lookup_yelt_map_free();

namespace sdkmgr::lookup {

// Who answers a row. `generic` evaluates the row's path on the object's primary node and then its secondary node; the
// others are the handlers of handlers.h.
enum class Handler : uint8_t {
    generic,
    album_child,
    album_type,
    artist_type_id,
    asset_child,
    asset_url,
    biography,
    content_child,
    content_type,
    contributor_child,
    credit_contributor,
    display_language,
    display_script,
    duration,
    era_id,
    genre_id,
    list_child,
    localized_title,
    lyric_child,
    lyric_sample,
    match_info_type,
    media_object_child,
    origin_id,
    orv_child,
    plot,
    plot_language,
    product_child,
    range,
    response_code,
    result_count,
    result_source,
    role_id,
    season_child,
    series_child,
    sort_raw,
    sort_scheme,
    text_language,
    track_child,
    typed_rating,
    count_of_handlers,
};

// One key of a context. A row without path is a key that the context knows and answers only through its handler.
struct MapRow {
    std::string_view key;
    const char* path = nullptr;
    Handler handler = Handler::generic;
    const char* parameter = nullptr;
};

struct MapTable {
    std::string_view context;
    std::span<const MapRow> rows;
};

struct MapName {
    std::string_view name;
    const char* value = nullptr;
};

// The table of a context, whose name is compared ignoring ASCII case; NULL when the map has none.
const MapTable* map_table_find(std::string_view context);

// The row of a key, compared exactly; NULL when the table has none.
const MapRow* map_row_find(const MapTable& table, std::string_view key);

// The path that counts a key in place of its row (compared exactly); NULL when the key has none.
const char* map_count_path(std::string_view key);

// The content key of a CONTENT element's DATATYPE, compared ignoring ASCII case; NULL when the word is not mapped.
const char* map_content_type(std::string_view datatype);

// The whole tables, in the order in which they are searched, for tests.
std::span<const MapTable> map_tables();

}  // namespace sdkmgr::lookup
