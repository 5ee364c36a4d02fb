// Phonetic names. Not converted yet: the raw values pass, the derived ones are unsupported.
#include "kmo/values/phonetic.h"

#include <string_view>

#include "kmo/core/computed.h"

VORN_SOURCE(manager, "sdkmgr_kmo_phonetic");

vorn_result _sdkmgr_kmo_phonetic_convert(const char*, const char*, char**) { return VORN_FAIL(unsupported); }

vorn_result _sdkmgr_kmo_val_phonetic(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                     const char** value) {
    if (count) return sdkmgr::kmo::provider_value_count(kmo, key, count);
    return sdkmgr::kmo::provider_value_get(kmo, key, ordinal, value);
}
