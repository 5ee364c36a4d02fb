// Sortable names: the provider's raw sortable name, read in the scheme that it is written in.
#include <string_view>

#include "kmo/core/computed.h"
#include "kmo/values/phonetic.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "sdkmgr_kmo_sortable");

namespace {

constexpr const char* raw_key = "_sdkmgr_val_sort_raw";
constexpr const char* scheme_key = "mervo_val_name_sortable_scheme";
constexpr std::string_view sortable_key = "mervo_val_name_sortable";
constexpr std::string_view yomi_scheme = "mervo_sortscheme_yomi";

}  // namespace

vorn_result _sdkmgr_kmo_val_sortable(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                     const char** value) {
    const bool sortable = key == sortable_key;
    if (count) {
        *count = 0;
        if (sdkmgr::kmo::provider_value_count(kmo, sortable ? raw_key : key, count) != vorn::ok) *count = 0;
        return vorn::ok;
    }
    if (!sortable) return sdkmgr::kmo::provider_value_get(kmo, key, ordinal, value);

    const char* raw = nullptr;
    VORN_TRY(sdkmgr::kmo::provider_value_get(kmo, raw_key, ordinal, &raw));
    const char* scheme = nullptr;
    const vorn_result has_scheme = sdkmgr::kmo::provider_value_get(kmo, scheme_key, ordinal, &scheme);
    if (has_scheme != vorn::ok && !vorn_not_found(has_scheme)) return has_scheme;
    if (has_scheme != vorn::ok || !scheme || scheme != yomi_scheme) {
        *value = raw;
        return vorn::ok;
    }

    vorn::Block<char> converted;
    VORN_TRY(_sdkmgr_kmo_phonetic_convert(raw, "_sdkmgr_val_yomi", converted.out()));
    // A reading that yields nothing leaves the raw text, which lives with the object already (and may be empty, which
    // the cache would refuse).
    if (!converted) {
        *value = raw;
        return vorn::ok;
    }
    return VORN_REPORT(_sdkmgr_kmo_cache_put(kmo, nullptr, converted.get(), value));
}
