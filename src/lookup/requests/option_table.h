// The request options that a caller may give, and what each does to the request.
#pragma once

#include <cstdint>
#include <iterator>

namespace vorn::lookup {

enum class OptionEffect : uint8_t {
    link,       // a link follow-up when true
    extra,      // a chained extra-data request when true
    language,   // the transaction's FORMAT language
    single,     // album-id requests: RETURN_MULTIPLE when false; others: SINGLE_BEST when true
    when_true,  // the OPTION "1" when true
    value,      // the OPTION with the value as given
    ranged,     // the OPTION with the value, which must read as 1 to `limit`
    type_flag,  // sets `type_bit` in the type code when true, clears it when false
    accepted,   // no effect here
};

// The follow-up bits of a context, one for each option that asks for a follow-up.
namespace followup_bit {
inline constexpr uint32_t xids = 0x200000;
inline constexpr uint32_t content = 0x400000;
inline constexpr uint32_t globalids = 0x800000;
inline constexpr uint32_t sonic = 0x1000000;
inline constexpr uint32_t alternates = 0x2000000;
inline constexpr uint32_t class_ = 0x4000000;
inline constexpr uint32_t aim = 0x8000000;
}  // namespace followup_bit

namespace type_bit {
inline constexpr uint32_t preset = 0x8000000;  // set whatever the value
inline constexpr uint32_t anch = 0x20000000;
inline constexpr uint32_t additional_credits = 0x80000000;
}  // namespace type_bit

struct OptionRow {
    const char* key;
    OptionEffect effect;
    const char* parameter = nullptr;  // the OPTION's PARAMETER, or the request builder's option key
    uint32_t followup = 0;            // followup_bit
    uint32_t type = 0;                // type_bit
    uint32_t limit = 0;               // for `ranged`
};

using enum OptionEffect;

// Link and extra keys compare without ASCII case; the others exactly.
// clang-format off
inline constexpr OptionRow option_rows[] = {
    {"mervo_lookup_option_xids", link, nullptr, followup_bit::xids},
    {"mervo_lookup_option_content", link, nullptr, followup_bit::content},
    {"mervo_lookup_option_globalids", link, nullptr, followup_bit::globalids},
    {"mervo_lookup_option_aim", link, nullptr, followup_bit::aim},
    {"mervo_lookup_option_dsp", extra},
    {"mervo_lookup_option_sonic", extra, nullptr, followup_bit::sonic},
    {"mervo_lookup_option_class", extra, nullptr, followup_bit::class_},
    {"mervo_lookup_option_alternates", extra, nullptr, followup_bit::alternates},
    {"mervo_lookup_option_exp", extra},
    {"mervo_lookup_option_playlist", extra},
    {"mervo_lookup_option_language", language},
    {"mervo_lookup_option_result_single", single},
    {"mervo_lookup_option_incl_all_tracks", when_true, "RETURN_ALL_TRACKS"},
    {"mervo_lookup_option_result_prefercover", when_true, "SINGLE_BEST_COVER"},
    {"mervo_lookup_option_result_preferxid", value, "PREFER_XID"},
    {"mervo_lookup_option_prune_vid_work", when_true, "PRUNE_AV_WORK"},
    {"mervo_lookup_option_test_mode", value, "SUBMIT_MODE"},
    {"mervo_lookup_option_aggressive", when_true, "AGGRESSIVE_MATCHING"},
    {"mervo_lookup_option_perfect", when_true, "PERFECT_MATCHING"},
    {"mervo_lookup_option_stream", when_true, "STREAM"},
    {"mervo_lookup_option_nolowpop", ranged, "IGNORE_LOW_POPULARITY", 0, 0, 99},
    {"mervo_lookup_option_aborttoomany", ranged, "ABORT_TOO_MANY", 0, 0, 99},
    {"mervo_lookup_option_queryresultlimit", ranged, "LIMIT", 0, 0, 100},
    {"mervo_lookup_option_sortalgorithm", value, "SORT_ALGORITHM"},
    {"mervo_lookup_option_preset", value, "yelt_option_preset", 0, type_bit::preset},
    {"mervo_lookup_option_output", value, "yelt_option_output"},
    {"mervo_lookup_option_include_tvgrid", value, "INCLUDE_TVGRID"},
    {"mervo_lookup_option_remove_repeat", value, "REMOVE_REPEAT"},
    {"mervo_lookup_option_anch", type_flag, nullptr, 0, type_bit::anch},
    {"mervo_lookup_option_additionalcredits", type_flag, nullptr, 0, type_bit::additional_credits},
    {"mervo_lookup_option_exclude_grey_zone", accepted},
    {"mervo_lookup_option_transition_detector", accepted},
    {"mervo_lookup_option_classifier", accepted},
};
// clang-format on
static_assert(std::size(option_rows) == 33);

}  // namespace vorn::lookup
