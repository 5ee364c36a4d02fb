// The counted start and stop that applications and sibling libraries share.
#include "entry/chain.h"
#include "manager/api.h"
#include "manager/errors/errors.h"
#include "manager/registry/registry.h"
#include "manager/state.h"
#include "mervo/interfaces.h"
#include "runtime/core/atomic.h"
#include "runtime/log/log.h"

namespace {

namespace state = sdkmgr::state;

constexpr vorn_result initialization_failed =
    vorn::failure(vorn::Package::manager, vorn::Message::initialization_failed);
constexpr vorn_result not_initialized = vorn::failure(vorn::Package::manager, vorn::Message::not_initialized);

// The chain's answer, or 0 when it ran or was not needed; the count rises unless it failed.
vorn_result counted_start() {
    const vorn::SpinLock held(state::init_lock);
    const uint32_t count = state::init_count.load(std::memory_order_relaxed);
    if (count == 0) {
        if (const vorn_result chain = _sdkmgr_manager_init_all()) return chain;
    }
    state::init_count.store(count + 1, std::memory_order_release);
    return vorn::ok;
}

// The count before the stop; 0 when there was nothing to stop.
uint32_t counted_stop() {
    const vorn::SpinLock held(state::init_lock);
    const uint32_t count = state::init_count.load(std::memory_order_relaxed);
    if (count == 1) _sdkmgr_manager_shutdown_all(true);
    if (count != 0) state::init_count.store(count - 1, std::memory_order_release);
    return count;
}

}  // namespace

mervo_result mervo_manager_initialize(mervo_manager_handle* manager) {
    sdkmgr::frame::trace(__func__);
    if (const vorn_result chain = counted_start()) {
        _sdkmgr_errorinfo_set_global(initialization_failed, chain, __func__, nullptr);
        return initialization_failed;
    }
    vorn::set_if_wanted(manager, sdkmgr::manager_handle());
    return vorn::ok;
}

mervo_result mervo_manager_shutdown() {
    sdkmgr::frame::trace(__func__);
    if (counted_stop() == 0) {
        _sdkmgr_errorinfo_set_global(not_initialized, vorn::not_running, __func__,
                                     "Shutdown called when manager was not initialized");
        return vorn::not_running;
    }
    _sdkmgr_errorinfo_set_global(vorn::ok, vorn::ok, __func__, nullptr);
    return vorn::ok;
}

uint32_t manager_init_inc() { return counted_start(); }

uint32_t manager_init_dec() {
    const uint32_t before = counted_stop();
    return before == 0 ? 0 : before - 1;
}
