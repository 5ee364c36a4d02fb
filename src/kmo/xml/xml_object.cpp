// XML-backed objects are not built yet: no object can be made.
#include "kmo/xml/xml_object.h"

VORN_SOURCE(manager, "sdkmgr_kmo_map");

vorn_result _sdkmgr_kmo_impl_init() { return VORN_FAIL(unsupported); }

vorn_result _sdkmgr_kmo_impl_create(void**, const sdkmgr_kmo_provider**, const char*, vorn_hdo_node*) {
    return VORN_FAIL(unsupported);
}

vorn_result _sdkmgr_kmo_map_release(void*) { return vorn::ok; }

vorn_result _sdkmgr_kmo_impl_type_get(const char*, const char**) { return VORN_FAIL(unsupported); }
