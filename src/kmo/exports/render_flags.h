// The render flags of an application as the renderings take them.
#pragma once

#include <cstdint>

#include "kmo/render/kinds.h"

namespace sdkmgr::kmo {

// The bits of the render flags that an application sets; the others are the object's own.
inline constexpr uint32_t caller_flags = 0xFFFFF;
inline constexpr uint32_t all_flags = 0xFFFFFFFF;

// 0 is the standard rendering, all bits are everything but JSON, and only the low 20 bits are the caller's.
constexpr uint32_t exported_render_flags(uint32_t flags) {
    if (flags == 0) return render::flag::standard;
    if (flags == all_flags) flags &= ~render::flag::json;
    return flags & caller_flags;
}

}  // namespace sdkmgr::kmo
