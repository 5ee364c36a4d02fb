// The consumer side of storage providers: every provider object a handle, every call under the registration's hold.
#pragma once

#include "manager/registry/registry.h"
#include "mervo/storage.h"

// The getter of _mervo_storage_interface: a consumer instance over the registration.
vorn_result _sdkmgr_storage_interface_get(sdkmgr_interface_record* record, void** instance);
