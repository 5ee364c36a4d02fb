// What the targets of data objects share: the whole library started, and a walk that reads an object through.
#pragma once

#include <string>

#include "kmo/core/kmo.h"
#include "mervo/manager.h"
#include "runtime/core/package.h"

namespace fuzz {

// The calling thread's error record and the handle table's first room stay for the whole run: they are made here.
inline vorn_result start_library() {
    mervo_manager_handle manager = nullptr;
    if (const vorn_result result = mervo_manager_initialize(&manager)) return result;
    mervo_kmo_handle kmo = nullptr;
    if (const vorn_result result = mervo_manager_kmo_create_from_xml("<ALBUM><TUI>1</TUI></ALBUM>", &kmo))
        return result;
    const char* tui = nullptr;
    mervo_manager_kmo_value_get(kmo, "mervo_val_tui", 1, &tui);
    return mervo_manager_kmo_release(kmo);
}

inline vorn_result stop_library() { return mervo_manager_shutdown(); }

inline constexpr vorn::Step library{start_library, stop_library};

// Reads what the key maps of most contexts know, and walks the children that answer, down to `depth`.
inline void read_through(mervo_kmo_handle kmo, int depth) {
    static constexpr const char* values[] = {"mervo_val_tui",         "mervo_val_tui_tag",       "mervo_val_vxuid",
                                             "mervo_val_vxid",        "mervo_val_year",          "mervo_val_display",
                                             "mervo_val_tracknumber", "mervo_val_track_matched", "mervo_val_ident",
                                             "mervo_val_full_result"};
    static constexpr const char* children[] = {
        "mervo_ctx_track!",  "mervo_ctx_track!matching", "mervo_ctx_track!number", "mervo_ctx_title!off",
        "mervo_ctx_artist!", "mervo_ctx_contributor!",   "mervo_ctx_name!off",     "mervo_ctx_video_feature!",
        "mervo_ctx_album!",  "mervo_ctx_credit!"};
    const char* context = nullptr;
    mervo_manager_kmo_get_type(kmo, &context);
    for (const char* key : values) {
        uint32_t count = 0;
        mervo_manager_kmo_value_count(kmo, key, &count);
        for (uint32_t ordinal = 1; ordinal <= 3; ++ordinal) {
            const char* value = nullptr;
            if (mervo_manager_kmo_value_get(kmo, key, ordinal, &value) != 0) break;
        }
    }
    if (depth == 0) return;
    for (const char* key : children) {
        uint32_t count = 0;
        mervo_manager_kmo_child_count(kmo, key, &count);
        for (uint32_t ordinal = 1; ordinal <= 3; ++ordinal) {
            mervo_kmo_handle child = nullptr;
            if (mervo_manager_kmo_child_get(kmo, key, ordinal, &child) != 0) break;
            read_through(child, depth - 1);
            mervo_manager_kmo_release(child);
        }
    }
}

}  // namespace fuzz
