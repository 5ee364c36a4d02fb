// Per-name locks: every retrieve, update and store write of one list name runs under the name's lock, so that a second
// caller waits until the first is done. A lock is not re-entrant.
#pragma once

#include <cstdint>

#include "runtime/core/guards.h"
#include "runtime/core/result.h"

struct sdkmgr_list_name_lock;

// Takes the name's lock, waiting without a time limit. While the table does not exist (the list manager is not
// started) nothing is locked: `lock` is NULL and the answer 0. An empty name: 0x90800001.
vorn_result _sdkmgr_lists_name_lock(const char* name, sdkmgr_list_name_lock** lock);
// NULL answers 0.
vorn_result _sdkmgr_lists_name_unlock(sdkmgr_list_name_lock* lock);

// The table lives from the list manager's start to its stop.
vorn_result _sdkmgr_lists_locks_create();
void _sdkmgr_lists_locks_destroy();

// Lock names are at most 49 characters.
inline constexpr uint32_t sdkmgr_list_lock_name_size = 50;

inline void vorn_dispose(sdkmgr_list_name_lock* lock) { _sdkmgr_lists_name_unlock(lock); }

namespace sdkmgr::lists {

// A held name lock, given back at the end of the scope.
using NameLock = vorn::Ref<sdkmgr_list_name_lock>;

// The lock of a list's store writes: "<id>_<language>", where a list without language has "(null)".
vorn_result lock_list_write(uint32_t list_id, const char* language, NameLock& lock);

}  // namespace sdkmgr::lists
