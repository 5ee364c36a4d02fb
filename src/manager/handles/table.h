// The handle table: every object handed across the boundary, by address, with its kind, destructor, owner client and
// reference count.
//
// Any thread may call these at any time. Destructors and shutdown callbacks run on the caller's thread, outside every
// lock of the table, exactly once each; they may release other handles, or their own client.
#pragma once

#include <cstdint>

#include "manager/handles/types.h"
#include "runtime/core/result.h"

// Enters `handle` with one reference. `owner` is a live client, which then owns it, or sdkmgr_no_owner(). Answers 0,
// 0x90800001 for NULL, 0x90800002, 0x900D0368 for a handle that is entered already, or the code of validating the
// owner as a client.
vorn_result _sdkmgr_handle_add(sdkmgr_client* owner, const void* handle, sdkmgr_handle_type type,
                               sdkmgr_handle_destructor destructor);

// 0 when `handle` is entered and of kind `type` (any: of any kind); else 0x90800001 for NULL, 0x90800320 for what is
// not entered, 0x90800321 for another kind. Nothing is read through the handle.
vorn_result _sdkmgr_handle_validate(const void* handle, sdkmgr_handle_type type);

// One reference more, for a handle of any kind: 0 or 0x90800320.
vorn_result _sdkmgr_handle_addref(const void* handle);

// One reference less, for a handle of any kind: 0, or 0x90800320. NULL answers 0. The last reference removes the
// entry and runs the destructor; a client's last one first destroys every handle that it owns, whatever their counts.
vorn_result _sdkmgr_handle_release(const void* handle);

// Destroys every handle that the client owns, and lets it own no more. Always 0.
vorn_result _sdkmgr_handle_destroy_owned(sdkmgr_client* client);

// The teardown's sweep: removes every client that has no interface instance in use, calling its shutdown callback
// first; with `force` then every other client as well. The handles that they own stay in the table. Always 0.
vorn_result _sdkmgr_handle_release_clients(bool force);

// Registers _mervo_handlemanager_interface. The table itself needs no making.
vorn_result _sdkmgr_handlemanager_init();

// Removes every entry that is left, without running destructors. Always 0.
vorn_result _sdkmgr_handlemanager_shutdown();

namespace sdkmgr::handles {

// How many handles are entered, for tests: it takes every shard's lock in turn.
uint64_t count();

// Holds the memory of `client` (sdkmgr_no_owner() and NULL pass) when it is an entered client; else 0x90800320 or
// 0x90800321. The holder gives it back with sdkmgr::clients::drop.
vorn_result hold_client(sdkmgr_client* client);

}  // namespace sdkmgr::handles
