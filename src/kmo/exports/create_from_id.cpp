#include "kmo/exports/create_from_id.h"

VORN_SOURCE(manager, "mervo_manager_kmo");

namespace sdkmgr::kmo {

vorn_result create_from_id(const char*, const char*, const char*, mervo_kmo_handle*, const char**) {
    return VORN_FAIL(unsupported);
}

}  // namespace sdkmgr::kmo
