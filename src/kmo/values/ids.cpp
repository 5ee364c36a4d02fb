// Identifiers that every data object answers from its TUI and tag, and its serialized form.
#include "kmo/values/ids.h"

#include <string_view>

#include "kmo/core/computed.h"
#include "kmo/serialize/serialize.h"
#include "runtime/codec/identifiers.h"
#include "runtime/core/guards.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_kmo_ids");

namespace {

using sdkmgr::kmo::provider_value_count;
using sdkmgr::kmo::provider_value_get;

constexpr const char* tui_key = "mervo_val_tui";
constexpr const char* tag_key = "mervo_val_tui_tag";
constexpr const char* vxuid_key = "mervo_val_vxuid";

// The object types that a vxuid carries. Stored vxuids rely on these numbers.
struct VxuidType {
    const char* context;
    uint32_t type;
};
constexpr VxuidType vxuid_types[] = {
    {"mervo_ctx_album", 1},       {"mervo_ctx_video_product", 2}, {"mervo_ctx_lyric", 3},
    {"mervo_ctx_contributor", 5}, {"mervo_ctx_video_series", 6},  {"mervo_ctx_video_season", 7},
    {"mervo_ctx_tvprogram", 8},   {"mervo_ctx_tvchannel", 9},     {"mervo_ctx_track", 10},
    {"mervo_ctx_audio_work", 11}, {"mervo_ctx_video_work", 12},   {"mervo_ctx_tvairing", 13},
    {"mervo_ctx_video_disc", 14}, {"mervo_ctx_tvprovider", 15},
};

// Gives out a text of the heap from the object's cache, and frees it.
vorn_result cached(mervo_kmo_handle kmo, vorn::Block<char> text, const char** value) {
    return VORN_REPORT(_sdkmgr_kmo_cache_put(kmo, nullptr, text.get(), value));
}

vorn_result vxuid(mervo_kmo_handle kmo, const char* tui, const char* tag, const char** value) {
    const char* context = nullptr;
    VORN_TRY(_sdkmgr_kmo_type_get(kmo, &context));
    const uint32_t type = sdkmgr::kmo::vxuid_type_of(context);
    if (type == 0) return VORN_STATUS(not_found);
    char rendered[vorn::vxuid_size] = {};
    VORN_TRY(vorn_vxuid_render(vorn_string_to_uint(tui), tag, type, rendered, sizeof rendered));
    return VORN_REPORT(_sdkmgr_kmo_cache_put(kmo, nullptr, rendered, value));
}

}  // namespace

namespace sdkmgr::kmo {

// Context names are compared without regard to case, as everywhere a data object looks one up.
uint32_t vxuid_type_of(const char* context) {
    for (const VxuidType& known : vxuid_types) {
        if (vorn_string_equal(context, known.context, true)) return known.type;
    }
    return 0;
}

const char* context_of_vxuid_type(uint32_t type) {
    constexpr uint32_t older_video_work = 4;
    if (type == older_video_work) return context_of_vxuid_type(vxuid_type_of("mervo_ctx_video_work"));
    for (const VxuidType& known : vxuid_types) {
        if (known.type == type) return known.context;
    }
    return nullptr;
}

}  // namespace sdkmgr::kmo

vorn_result _sdkmgr_kmo_val_ids(mervo_kmo_handle kmo, const char* key, uint32_t* count, uint32_t ordinal,
                                const char** value) {
    const bool is_vxuid = std::string_view(key) == vxuid_key;
    if (count) {
        uint32_t own = 0;
        if (is_vxuid && provider_value_count(kmo, vxuid_key, &own) == vorn::ok && own != 0) {
            *count = own;
            return vorn::ok;
        }
        return provider_value_count(kmo, tui_key, count);
    }

    if (is_vxuid) {
        const char* own = nullptr;
        if (provider_value_get(kmo, vxuid_key, ordinal, &own) == vorn::ok && !vorn_string_is_empty(own)) {
            return VORN_REPORT(_sdkmgr_kmo_cache_put(kmo, nullptr, own, value));
        }
    }
    const char* tui = nullptr;
    const char* tag = nullptr;
    VORN_TRY(provider_value_get(kmo, tui_key, ordinal, &tui));
    VORN_TRY(provider_value_get(kmo, tag_key, ordinal, &tag));

    const std::string_view name(key);
    if (name == "mervo_val_vxid") {
        vorn::Block<char> text(vorn_string_printf_alloc("%s-%s", tui, tag));
        if (!text) return VORN_FAIL(out_of_memory);
        return cached(kmo, std::move(text), value);
    }
    if (is_vxuid) return vxuid(kmo, tui, tag, value);
    if (name == "mervo_val_productid") {
        // The filler is drawn from the TUI, so that every read gives the same text.
        vorn::Block<char> text;
        VORN_TRY(vorn_tagid_encode(tui, tag, text.out()));
        return cached(kmo, std::move(text), value);
    }
    return VORN_STATUS(not_found);  // mervo_val_discoverseed has no value
}

vorn_result _sdkmgr_kmo_val_serialized(mervo_kmo_handle kmo, const char* /*key*/, uint32_t* count, uint32_t ordinal,
                                       const char** value) {
    if (count) {
        *count = 1;
        return vorn::ok;
    }
    if (ordinal != 1) return VORN_STATUS(not_found);
    return sdkmgr::kmo::serialized_get(kmo, _sdkmgr_kmo_map_serialize, value);
}
