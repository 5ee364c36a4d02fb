// Computed keys whose sources are not part of this build: list values come with the lists. Until then no locale is set
// for a list value.
#include "kmo/core/computed.h"
#include "runtime/core/guards.h"

VORN_SOURCE(manager, "sdkmgr_kmo_absent");

vorn_result _sdkmgr_kmo_val_listval(mervo_kmo_handle, const char*, uint32_t* count, uint32_t, const char**) {
    vorn::set_if_wanted(count, 0);
    return VORN_STATUS(locale_not_set);
}
