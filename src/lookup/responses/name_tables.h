// The public names that handlers give the service's codes and words.
#pragma once

#include <cstdint>
#include <string_view>

namespace sdkmgr::lookup::names {

struct Numbered {
    uint32_t number;
    const char* name;
};

// Response CODEs; other codes are named by their class (4xxxx server, 5xxxx client errors) or as an error.
inline constexpr Numbered results[] = {
    {10000, "mervo_result_success"},
    {10001, "mervo_result_single_match"},
    {10002, "mervo_result_multiexact_matches"},
    {10003, "mervo_result_fuzzy_matches"},
    {10004, "mervo_result_no_matches"},
    {10005, "mervo_result_no_new_rev"},
    {10006, "mervo_result_partial_matches"},
    {10007, "mervo_result_agro_matches"},
    {50011, "mervo_result_missing_filed"},
    {50014, "mervo_result_invalid_contents"},
};

// Album types by their descriptor item; the spellings are those that callers compare with.
inline constexpr Numbered album_types[] = {
    {1, "mervo_albumtype_maincannon"},         {2, "mervo_albumtype_maincannon_collection"},
    {3, "mervo_albumtype_compilation_single"}, {4, "mervo_albumtype_compilation_multi"},
    {5, "mervo_albumtype_music_service"},      {6, "mervo_albumtype_bootleg_single"},
    {7, "mervo_albumtype_bootleg_multi"},      {8, "mervo_albumtype_other"},
    {9, "mervo_albumtype_personal_burn"},      {10, "mervo_albumtype_single"},
};

inline constexpr Numbered match_info_types[] = {
    {10000, "mervo_val_match_info_typed_exact"},
    {10004, "mervo_val_match_info_typed_no_match"},
    {10008, "mervo_val_match_info_typed__fingerprint_nonexist"},
};

struct Worded {
    std::string_view word;
    const char* name;
};

// Sort schemes by the phonetic data source, compared without regard to case.
inline constexpr Worded sort_schemes[] = {
    {"aim-yomi", "mervo_sortscheme_yomi"}, {"aim", "mervo_sortscheme_yomi"},         {"aim-betsumei", "aim-betsumei"},
    {"betsumei", "aim-betsumei"},          {"vx-pinyin", "mervo_sortscheme_pinyin"},
};

}  // namespace sdkmgr::lookup::names
