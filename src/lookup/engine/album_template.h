// The album template: how an album data object is rendered for the service, in the service's own elements for albums,
// so that what is rendered reads back as an album response. Every row is rendered under any flags.
#pragma once

#include <iterator>

#include "kmo/render/kinds.h"
#include "mervo/kmo.h"

namespace sdkmgr::lookup::album_rendering {

using Field = sdkmgr_kmo_render_field;

inline constexpr const char* context = "mervo_ctx_album";
using render::multiplicity::once;
using render::multiplicity::repeated;
inline constexpr uint32_t value_row = render::kind::value, child_row = render::kind::child,
                          group_row = render::kind::group;

inline constexpr Field display[] = {{"mervo_val_display", "DISPLAY", value_row, 0, once, nullptr, 0}};
inline constexpr Field toc[] = {{"mervo_val_input_toc_alb", "OFFSETS", value_row, 0, once, nullptr, 0}};
inline constexpr Field tui[] = {
    {"mervo_val_tui", "ID", value_row, 0, once, nullptr, 0},
    {"mervo_val_tui_tag", "TAG", value_row, 0, once, nullptr, 0},
};
inline constexpr Field name[] = {{"mervo_ctx_name!off", "NAME", child_row, 0, once, display, std::size(display)}};
inline constexpr Field track[] = {
    {"mervo_val_tracknumber", "ORD", value_row, 0, once, nullptr, 0},
    {nullptr, "TUI", group_row, 0, once, tui, std::size(tui)},
    {"mervo_ctx_title!off", "TITLE", child_row, 0, once, display, std::size(display)},
    {"mervo_ctx_artist!", "ARTIST", child_row, 0, once, name, std::size(name)},
};
inline constexpr Field album[] = {
    {nullptr, "TOC", group_row, 0, once, toc, std::size(toc)},
    {nullptr, "TUI", group_row, 0, once, tui, std::size(tui)},
    {"mervo_ctx_title!off", "TITLE", child_row, 0, once, display, std::size(display)},
    {"mervo_ctx_artist!", "ARTIST", child_row, 0, once, name, std::size(name)},
    {"mervo_ctx_track!", "TRACK", child_row, 0, repeated, track, std::size(track)},
};
inline constexpr sdkmgr_kmo_render_entry entry{context, "ALBUM", album, std::size(album)};

}  // namespace sdkmgr::lookup::album_rendering
