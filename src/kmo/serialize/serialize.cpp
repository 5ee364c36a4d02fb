// Serialization is not built yet: nothing is serialized or read back.
#include "kmo/serialize/serialize.h"

VORN_SOURCE(manager, "sdkmgr_kmo_serialize");

vorn_result _sdkmgr_kmo_map_serialize(mervo_kmo_handle, char**) { return VORN_FAIL(unsupported); }

vorn_result _sdkmgr_kmo_map_deserialize(const char*, mervo_kmo_handle*) { return VORN_FAIL(unsupported); }

vorn_result _sdkmgr_kmo_impl_unpack_serialized(vorn_hdo_node*) { return vorn::ok; }
