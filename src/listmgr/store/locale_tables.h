// The members of each locale group, and the names of groups, regions, descriptors and languages that locale texts use.
// Rows are in the order in which a locale loads its members; stored texts hold these spellings.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace sdkmgr::locales {

enum class MemberKind : uint8_t { list = 0, correlates = 1 };

// One list or correlates that must be stored before its group's locale is available. A row's
// position matters: a candidate keeps one flag per row, under the same index.
struct Member {
    const char* key;  // a public list-type or correlates key
    MemberKind kind;
};

// These constants are both the keys of the group table and the first field of a stored locale
// text, so a changed spelling would no longer match the rows already stored.
inline constexpr const char* music = "mervo_locale_music";
inline constexpr const char* playlist = "mervo_locale_playlist";
inline constexpr const char* video = "mervo_locale_video";
inline constexpr const char* epg = "mervo_locale_epg";

// These two descriptors tell locales apart: note() keeps them in a candidate, and the name table
// can read them back.
inline constexpr const char* desc_simplified = "mervo_desc_simplified";
inline constexpr const char* desc_detailed = "mervo_desc_detailed";
// note() treats micro and macro as no descriptor at all, so lists with them count for simplified
// and detailed locales alike. They reach no stored text and need no row in the name table.
inline constexpr const char* desc_micro = "mervo_desc_micro";
inline constexpr const char* desc_macro = "mervo_desc_macro";

namespace rows {
// Short names that keep the tables below readable, one letter per row.
inline constexpr MemberKind L = MemberKind::list;
inline constexpr MemberKind C = MemberKind::correlates;

// A key may stand only once in a group. note() flags the first row that matches, so a second row
// with the same key would stay unflagged and the group could never be complete.
inline constexpr Member music[] = {
    {"mervo_list_type_languages", L}, {"mervo_list_type_genres", L},       {"mervo_list_type_origins", L},
    {"mervo_list_type_eras", L},      {"mervo_list_type_artist_types", L}, {"mervo_list_type_roles", L},
    {"mervo_list_type_tempos", L},    {"mervo_list_type_moods", L},        {"mervo_list_type_compform", L},
};
static_assert(std::size(music) == 9);

// Of the four groups this is the one with correlates among its members, so it needs both stores.
// For the same reason the deletion of the correlates store removes just the playlist rows.
inline constexpr Member playlist[] = {
    {"mervo_list_type_languages", L}, {"mervo_list_type_genres", L},       {"mervo_list_type_origins", L},
    {"mervo_list_type_eras", L},      {"mervo_list_type_artist_types", L}, {"mervo_list_type_moods", L},
    {"mervo_list_type_tempos", L},    {"mervo_correlates_genre", C},       {"mervo_correlates_origin", C},
    {"mervo_correlates_era", C},      {"mervo_correlates_arttype", C},     {"mervo_correlates_mood", C},
};
static_assert(std::size(playlist) == 12);

// The members that the video and epg groups share, in the same order at their ends.
inline constexpr Member video_common[] = {
    {"mervo_list_type_ratings", L},         {"mervo_list_type_ratingtypes", L},
    {"mervo_list_type_contributors", L},    {"mervo_list_type_videoserialtypes", L},
    {"list_type_videocolortypes", L},       {"mervo_list_type_videostorytype", L},
    {"mervo_list_type_videoaudience", L},   {"mervo_list_type_videomood", L},
    {"mervo_list_type_videoreputation", L}, {"mervo_list_type_videoscenario", L},
    {"mervo_list_type_videosettingenv", L}, {"mervo_list_type_videosettingperiod", L},
    {"mervo_list_type_videosource", L},     {"mervo_list_type_videostyle", L},
    {"mervo_list_type_videotopic", L},      {"mervo_list_type_worktypes", L},
    {"mervo_list_type_mediaspaces", L},     {"mervo_list_type_origins", L},
    {"mervo_list_type_languages", L},
};

// What video has ahead of the shared members. The genres_video and videotypes keys also stand in
// epg_first, at other positions, so a row index means something only within its own group.
inline constexpr Member video_first[] = {
    {"mervo_list_type_genres_video", L}, {"mervo_list_type_featuretypes", L}, {"mervo_list_type_videoregions", L},
    {"mervo_list_type_videotypes", L},   {"mervo_list_type_mediatypes", L},
};

inline constexpr Member epg_first[] = {
    {"mervo_list_type_epgviewingtypes", L},    {"mervo_list_type_epgaudiotypes", L},
    {"mervo_list_type_epgvideotypes", L},      {"mervo_list_type_epgcaptiontypes", L},
    {"mervo_list_type_ipgcat_l1", L},          {"mervo_list_type_ipgcat_l2", L},
    {"mervo_list_type_epgproductionyypes", L}, {"mervo_list_type_epgdevicetypes", L},
    {"mervo_list_type_genres_video", L},       {"mervo_list_type_videotypes", L},
};

// Both lengths are deduced from the arrays, so the result's size is fixed at compile time and a
// row added to either part changes it without further edits.
template <size_t first, size_t second>
constexpr std::array<Member, first + second> joined(const Member (&a)[first], const Member (&b)[second]) {
    std::array<Member, first + second> rows{};
    std::copy(a, a + first, rows.begin());
    std::copy(b, b + second, rows.begin() + first);
    return rows;
}

// 5 rows of its own and 19 shared ones make 24. The shared rows start at index 5 here and at index
// 10 in epg, where 10 and 19 make 29.
inline constexpr auto video = joined(video_first, video_common);
static_assert(video.size() == 24);
inline constexpr auto epg = joined(epg_first, video_common);
static_assert(epg.size() == 29);
}  // namespace rows

// The count is the number of flags a candidate of this group needs, and the bound for every index
// into `members`.
struct Group {
    const char* key;
    const Member* members;
    uint32_t count;
};

// In the order in which stored instances are noted.
inline constexpr Group groups[] = {
    {music, rows::music, std::size(rows::music)},
    {playlist, rows::playlist, std::size(rows::playlist)},
    {video, rows::video.data(), rows::video.size()},
    {epg, rows::epg.data(), rows::epg.size()},
};
// Sizes the flag array of every candidate, so it must not be smaller than any group's count; epg
// reaches it exactly. A longer group needs a larger value here, or flags would be written past the
// array.
inline constexpr uint32_t largest_group = 29;

// Service name and public key, looked up either way.
struct NamePair {
    // The two spellings are equal for languages and differ for groups, regions and descriptors, as
    // with "US" and "mervo_region_us".
    const char* service;
    const char* key;
};

// constant_of() walks these rows in order and returns the pointer it finds here, so callers get
// text that lives as long as the program. A field with no row reads back as NULL: a new region or
// language needs a row before it can be reported.
inline constexpr NamePair names[] = {
    {"MUSIC", music},
    {"PLAYLIST", playlist},
    {"VIDEO", video},
    {"EPG", epg},
    {"GLOBAL", "mervo_region_global"},
    {"US", "mervo_region_us"},
    {"JAPAN", "mervo_region_japan"},
    {"CHINA", "mervo_region_china"},
    {"TAIWAN", "mervo_region_taiwan"},
    {"KOREA", "mervo_region_korea"},
    {"EUROPE", "mervo_region_europe"},
    {"NORTHAMERICA", "mervo_region_north_america"},
    {"LATINAMERICA", "mervo_region_latin_america"},
    {"INDIA", "mervo_region_india"},
    {"SIMPLIFIED", desc_simplified},
    {"DETAILED", desc_detailed},
    {"eng", "eng"},
    {"qtb", "qtb"},
    {"qtd", "qtd"},
    {"dut", "dut"},
    {"fre", "fre"},
    {"ger", "ger"},
    {"ita", "ita"},
    {"jpn", "jpn"},
    {"kor", "kor"},
    {"por", "por"},
    {"rus", "rus"},
    {"spa", "spa"},
    {"swe", "swe"},
    {"tha", "tha"},
    {"tur", "tur"},
    {"pol", "pol"},
    {"per", "per"},
    {"vie", "vie"},
    {"hun", "hun"},
    {"cze", "cze"},
    {"slo", "slo"},
    {"rum", "rum"},
    {"gre", "gre"},
    {"ara", "ara"},
    {"ind", "ind"},
    {"fin", "fin"},
    {"nor", "nor"},
    {"hrv", "hrv"},
    {"bul", "bul"},
    {"srp", "srp"},
    {"dan", "dan"},
};
// 4 groups, 10 regions, 2 descriptors and 31 languages.
static_assert(std::size(names) == 47);

}  // namespace sdkmgr::locales
