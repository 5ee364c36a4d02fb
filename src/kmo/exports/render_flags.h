// The render flags of an application as the renderings take them.
#pragma once

#include <cstdint>

#include "kmo/core/kmo.h"

namespace sdkmgr::kmo {

// 0 is the standard rendering, all bits are everything but JSON, and only the low 20 bits are the caller's.
constexpr uint32_t exported_render_flags(uint32_t flags) {
    if (flags == 0) return 1;
    if (flags == 0xFFFFFFFF) flags &= ~render_json;
    return flags & 0xFFFFF;
}

}  // namespace sdkmgr::kmo
