// Computed keys whose sources are not part of this build: image addresses come with the content side, list values
// with the lists. Until then no object has an image, and no locale is set for a list value.
#include "kmo/core/computed.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "sdkmgr_kmo_absent");

vorn_result _sdkmgr_kmo_val_content(mervo_kmo_handle, const char*, uint32_t* count, uint32_t, const char**) {
    if (!count) return VORN_STATUS(not_found);
    *count = 0;
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_val_listval(mervo_kmo_handle, const char*, uint32_t* count, uint32_t, const char**) {
    vorn::set_if_wanted(count, 0);
    return VORN_STATUS(locale_not_set);
}
