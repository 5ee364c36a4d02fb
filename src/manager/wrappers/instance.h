// What every wrapper instance over a registration shares: its slots first, then the registration, with a reference of
// its own and one more instance in use for the provider's client.
#pragma once

#include <cstddef>

#include "manager/forward.h"
#include "manager/handles/table.h"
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

// The provider's capability word through its slot 1; 0 for a provider that cannot say. Unmapped.
template <class Provider>
vorn_result capabilities_of(const sdkmgr_interface_record& record, uint32_t* capabilities) {
    *capabilities = 0;
    uint32_t word = 0;
    const vorn_result result = forward_slot(record, &Provider::capabilities, &word);
    if (result == unsupported) return vorn::ok;
    if (result != vorn::ok) return result;
    *capabilities = word;
    return vorn::ok;
}

// What a handle over one of the provider's objects holds: a reference to the registration of its own, so that it
// outlives the instance that made it without keeping the provider's client busy, and the object.
struct Held {
    sdkmgr_interface_record* record = nullptr;
    void* object = nullptr;
};

// Provider slot `slot` with the object of `handle` in place of the handle, once it has been validated as a handle of
// kind `Handle::kind`. Unmapped; the caller reports it.
template <class Handle, auto slot, class... Arguments>
vorn_result forward_to_object(const void* handle, Arguments... arguments) {
    if (const vorn_result invalid = _sdkmgr_handle_validate(handle, Handle::kind)) return invalid;
    const Held& held = static_cast<const Handle*>(handle)->held;
    return forward_slot(*held.record, slot, held.object, arguments...);
}

// Ends the object through the provider's `release` slot, unless the provider was unregistered, and drops the reference.
template <class Provider>
void end(const Held& held, mervo_result (*Provider::*release)(void*)) {
    if (held.object) forward_slot(*held.record, release, held.object);
    _sdkmgr_interfaces_record_release(held.record);
}

// Who owns a handle over a provider's object: the provider's client, whose release then ends it, or nobody, so that it
// lives until the caller's last release.
enum class Owner : uint8_t { provider_client, none };

// Enters a new handle over the object that `create(&object)` makes. The handle's `held.record` is set; `destroy`, its
// destructor, also ends a handle that could not be entered.
template <class Handle>
vorn_result enter(vorn::Owned<Handle> handle, sdkmgr_handle_type type, mervo_handle_destructor destroy, auto create,
                  Handle** out, Owner owner = Owner::provider_client) {
    if (!handle) return vorn::failure(vorn::Package::manager, vorn::Message::out_of_memory);
    Held& held = handle->held;
    _sdkmgr_interfaces_record_addref(held.record);
    vorn_result result = create(&held.object);
    if (result == vorn::ok) {
        result = _sdkmgr_handle_add(owner == Owner::provider_client ? held.record->owner : sdkmgr_no_owner(),
                                    handle.get(), type, destroy);
    }
    if (result != vorn::ok) {
        destroy(handle.take());
        return result;
    }
    *out = handle.take();
    return vorn::ok;
}

}  // namespace sdkmgr::wrapper
