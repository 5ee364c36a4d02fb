// What an install description selects: the lists that each locale group installs, and the correlates by the names of
// their streams and of the description's "correlates" children.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "listmgr/store/locale_tables.h"

namespace sdkmgr::install {

struct InstallRow {
    const char* list_type;
    const char* descriptor = nullptr;  // in place of the locale's
};

inline constexpr InstallRow music_rows[] = {
    {"mervo_list_type_languages"},
    {"mervo_list_type_genres"},
    {"mervo_list_type_genres", "mervo_desc_map"},
    {"mervo_list_type_genres", "mervo_desc_v1_v2"},
    {"mervo_list_type_genres", "mervo_desc_cds_map"},
    {"mervo_list_type_origins"},
    {"mervo_list_type_eras"},
    {"mervo_list_type_artist_types"},
    {"mervo_list_type_moods"},
    {"mervo_list_type_tempos"},
    {"mervo_list_type_roles"},
    {"mervo_list_type_compform"},
};
static_assert(std::size(music_rows) == 12);

// The playlist group installs the music group's rows from the genres to the tempos.
inline constexpr std::span<const InstallRow> playlist_rows = std::span(music_rows).subspan(1, 9);

// The video and epg groups install their members as they are.
template <size_t count>
constexpr std::array<InstallRow, count> rows_of(const std::array<sdkmgr::locales::Member, count>& members) {
    std::array<InstallRow, count> rows{};
    for (size_t i = 0; i < count; ++i) rows[i] = {members[i].key};
    return rows;
}

inline constexpr auto video_rows = rows_of(sdkmgr::locales::rows::video);
inline constexpr auto epg_rows = rows_of(sdkmgr::locales::rows::epg);

struct LocaleTable {
    const char* type;
    std::span<const InstallRow> rows;
};

inline constexpr LocaleTable locale_tables[] = {
    {"music", music_rows},
    {"playlist", playlist_rows},
    {"video", video_rows},
    {"epg", epg_rows},
};

// The names of the correlates streams and the types of "correlates" children, with their engine keys.
struct Kind {
    std::string_view stream_name;
    std::string_view child_type;
    const char* key;
};

// clang-format off
inline constexpr Kind kinds[] = {
    {"GENRE", "genres", "vorn_correlates_genre"},
    {"ORIGIN", "origins", "vorn_correlates_origin"},
    {"ERA", "eras", "vorn_correlates_era"},
    {"ARTISTTYPE", "artisttypes", "vorn_correlates_arttype"},
    {"MOOD", "moods", "vorn_correlates_mood"},
};
// clang-format on

}  // namespace sdkmgr::install
