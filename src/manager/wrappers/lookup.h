// The consumer side of look-up providers.
#pragma once

#include "manager/registry/registry.h"
#include "mervo/lookup.h"

// The getter of _mervo_lookup_interface: a consumer instance over the registration.
vorn_result _sdkmgr_lookup_interface_get(sdkmgr_interface_record* record, void** instance);
