// The built-in renderings: one render entry for each context that has one, and the templates that they name.
#pragma once

#include <span>

#include "mervo/kmo.h"

namespace sdkmgr::render {

// The render table, in the order it is searched.
std::span<const sdkmgr_kmo_render_entry> table();

// The first entry whose context equals `context`, ignoring ASCII case; NULL when none does.
const sdkmgr_kmo_render_entry* find_entry(const char* context);

}  // namespace sdkmgr::render
