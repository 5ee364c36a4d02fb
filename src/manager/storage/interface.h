// The consumer side of storage providers: every provider object a handle, every call under the registration's hold.
#pragma once

#include "manager/handles/table.h"
#include "manager/registry/registry.h"
#include "mervo/storage.h"
#include "runtime/core/guards.h"

// The getter of _mervo_storage_interface: a consumer instance over the registration.
vorn_result _sdkmgr_storage_interface_get(sdkmgr_interface_record* record, void** instance);

namespace sdkmgr::storage {

struct ReleaseInterface {
    void operator()(const mervo_storage_interface* storage) const { storage->release(storage); }
};

// A storage interface fetched from the registry.
using Interface = vorn::Guard<const mervo_storage_interface, ReleaseInterface>;

// The first storage interface of the registry: 0x10800003 when no provider is registered.
vorn_result fetch(Interface* storage);

struct ReleaseHandle {
    void operator()(const void* handle) const { _sdkmgr_handle_release(handle); }
};

// One storage handle of any kind, released at the end. A transaction's end is answered, so it is ended by hand.
template <class T>
using Handle = vorn::Guard<T, ReleaseHandle>;

}  // namespace sdkmgr::storage
