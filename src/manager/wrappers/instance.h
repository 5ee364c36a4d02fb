// What every wrapper instance over a registration shares: its slots first, then the registration, with a reference of
// its own and one more instance in use for the provider's client.
#pragma once

#include <cstddef>

#include "manager/registry/registry.h"
#include "runtime/core/guards.h"

namespace sdkmgr::wrapper {

template <class Slots>
struct Instance {
    Slots slots;
    sdkmgr_interface_record* record;
};

// The registration of an instance, which holds a reference to it.
template <class Slots>
sdkmgr_interface_record& record_of(const Slots* slots) {
    static_assert(offsetof(Instance<Slots>, slots) == 0);
    return *reinterpret_cast<const Instance<Slots>*>(slots)->record;
}

// A getter: a new instance with these slots over the registration.
template <class Slots>
vorn_result make(sdkmgr_interface_record* record, const Slots& slots, void** out) {
    if (!record || !out) return vorn::failure(vorn::Package::manager, vorn::Message::invalid_argument);
    auto instance = vorn::create<Instance<Slots>>(Instance<Slots>{slots, record});
    if (!instance) return vorn::failure(vorn::Package::manager, vorn::Message::out_of_memory);
    _sdkmgr_interfaces_client_addref(record->owner);
    _sdkmgr_interfaces_record_addref(record);
    *out = instance.take();
    return vorn::ok;
}

// Slot 0 of an instance.
template <class Slots>
void release(const void* slots) {
    if (!slots) return;
    const vorn::Owned<Instance<Slots>> instance(static_cast<Instance<Slots>*>(const_cast<void*>(slots)));
    _sdkmgr_interfaces_client_unref(instance->record->owner);
    _sdkmgr_interfaces_record_release(instance->record);
}

}  // namespace sdkmgr::wrapper
