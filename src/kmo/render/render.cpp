// Rendering is not built yet: every rendering answers "unsupported".
#include "kmo/render/render.h"

VORN_SOURCE(manager, "sdkmgr_kmo_render");

// All four functions refuse without looking at their arguments, so even a null object or entry
// gets the same answer. The text pointer is not written either: after a failure the caller has
// nothing to read or free.
vorn_result _sdkmgr_kmo_render_xml(const char*, mervo_kmo_handle, uint32_t, uint32_t, char**) {
    return VORN_FAIL(unsupported);
}

vorn_result _sdkmgr_kmo_render_json(const char*, mervo_kmo_handle, uint32_t, uint32_t, char**) {
    return VORN_FAIL(unsupported);
}

vorn_result _sdkmgr_kmo_render_xml_entry(const sdkmgr_kmo_render_entry*, mervo_kmo_handle, uint32_t, uint32_t, char**) {
    return VORN_FAIL(unsupported);
}

vorn_result _sdkmgr_kmo_render_json_entry(const sdkmgr_kmo_render_entry*, mervo_kmo_handle, uint32_t, uint32_t,
                                          char**) {
    return VORN_FAIL(unsupported);
}
