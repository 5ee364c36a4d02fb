// The object types that vxuids carry, both ways.
#pragma once

#include <cstdint>

namespace sdkmgr::kmo {

// The type number written for a context, or 0 for a context that has none.
uint32_t vxuid_type_of(const char* context);

// The context of a type number read from a vxuid, or NULL for a number that names none. 4 is read as a video work.
const char* context_of_vxuid_type(uint32_t type);

}  // namespace sdkmgr::kmo
