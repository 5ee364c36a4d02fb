// Data objects that describe an identifier: one element naming it, under the context of its kind.
#pragma once

#include "mervo/kmo.h"
#include "runtime/core/result.h"

namespace sdkmgr::kmo {

// A new XML-backed data object for the identifier. A bad tag or identifier is 0x90800009 with `description` set to a
// constant text for the error information.
vorn_result create_from_id(const char* id, const char* tag, const char* id_source, mervo_kmo_handle* kmo,
                           const char** description);

}  // namespace sdkmgr::kmo
