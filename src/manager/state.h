// Whether the library is started, and the locks that keep its shared state apart.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/core/sync.h"

namespace sdkmgr::state {

// Changed only under `init_lock`, which the first start and the last stop hold throughout; read without it.
inline constinit std::atomic<uint32_t> init_count{0};
inline constinit uint32_t init_lock = 0;

// The recursive manager lock: made by the start chain, deleted by the teardown, NULL while the library is stopped.
// The locale and list parts hold it around their shared state, the teardown across its middle.
inline constinit std::atomic<vorn_critsec*> manager_lock{nullptr};

}  // namespace sdkmgr::state

// The start count, 0 while the library is not started. It takes no lock.
inline uint32_t _sdkmgr_manager_is_initialized() { return sdkmgr::state::init_count.load(std::memory_order_acquire); }
