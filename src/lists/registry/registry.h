// The registry of loaded lists and correlates, under the key of their name and language. It counts their holders,
// answers the newest revision of a name, and links objects that the catalog names as companions into each other's
// related tables. Any thread may call; one recursive lock is held around each operation and its callbacks.
#pragma once

#include <cstdint>

#include "lists/registry/registered.h"
#include "runtime/core/package.h"

// Links `object` to `other` as related of the catalog's companion kind 1 or 2.
using vorn_lists_link_callback = vorn_result (*)(vorn_lists_registered* object, uint32_t kind,
                                                 vorn_lists_registered* other);
using vorn_lists_destroy_callback = void (*)(vorn_lists_registered* object);

// The last stop destroys every object that is still registered.
vorn_result vorn_lists_manager_initialize();
vorn_result vorn_lists_manager_shutdown();

namespace vorn::steps {
inline constexpr Step list_registry{vorn_lists_manager_initialize, vorn_lists_manager_shutdown};
}

// Enters an object with one holder, or counts one holder more when it is entered already (its callbacks then stay).
// 0x90170001 for NULL, an empty name or a record that the registry does not hold.
vorn_result vorn_lists_manager_register(vorn_lists_registered* object, vorn_lists_link_callback link,
                                        vorn_lists_destroy_callback destroy);

// Counts one holder less. When none is left and no element is held, the object leaves the registry and is destroyed.
// 0x10170003 when it is not registered: the caller destroys it itself.
vorn_result vorn_lists_manager_release(vorn_lists_registered* object);

// For the release of the last held element: destroys the object when it has neither holders nor held elements, as
// decided under the registry's lock, and does nothing else. 0x10170003 when it is not registered.
vorn_result vorn_lists_manager_release_unused(vorn_lists_registered* object);

// The object of that name and language with the given magic and the greatest revision, with one holder more.
// 0x10170003 when there is none.
vorn_result vorn_lists_manager_find_newest(const char* name, const char* language_id, uint32_t magic,
                                           vorn_lists_registered** object);

// The count of changes to the registry: raised whenever an object enters or leaves it, and at each start and stop.
// Read it before a find; while it stays the same, that find would answer the same object again.
uint64_t vorn_lists_manager_changes();

// One holder more of an object that a find answered after `seen` was read, when the registry has not changed since:
// 0x10170003 when it has, and the object may be gone.
vorn_result vorn_lists_manager_hold_unchanged(vorn_lists_registered* object, uint64_t seen);

namespace vorn::lists {

// Holds the registry's lock for a scope. It comes before the lock of any related table, so that walking one and
// taking holders of what it holds is one step.
class [[nodiscard]] RegistryLock {
public:
    RegistryLock();
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

}  // namespace vorn::lists
