#include "manager/logging/callback.h"

#include <atomic>

#include "runtime/core/atomic.h"
#include "runtime/log/package.h"

namespace sdkmgr::logging {
namespace {

constexpr uint16_t id_count = vorn::log::id_count;

// A writer makes the version odd while it changes the pair; a reader tries again when it saw an odd or changed one.
constinit std::atomic<uint32_t> version{0};
constinit std::atomic<mervo_log_callback> function{nullptr};
constinit std::atomic<void*> data{nullptr};
constinit uint32_t writers = 0;

constinit std::atomic<uint32_t> masks[id_count] = {};

void set_range(vorn::log::IdRange range, uint32_t mask) {
    for (uint16_t id = range.first; id <= range.last; ++id) masks[id].store(mask);
}

}  // namespace

Callback callback_for(uint16_t package, uint32_t level) {
    if (package >= id_count || !(masks[package].load(std::memory_order_relaxed) & level)) return {};
    for (;;) {
        const uint32_t before = version.load();
        const Callback callback{function.load(), data.load()};
        if (!(before & 1) && version.load() == before) return callback;
    }
}

void set_callback(Callback callback) {
    const vorn::SpinLock held(writers);
    version.fetch_add(1);
    function.store(callback.function);
    data.store(callback.data);
    version.fetch_add(1);
}

void set_callback_masks(uint16_t package, uint32_t levels, uint32_t options) {
    const uint32_t mask = levels | options;
    const bool support = package == vorn_package_group::support || package == vorn_package_group::all;
    const bool kit = package == vorn_package_group::kit || package == vorn_package_group::all;
    if (support) set_range(vorn::log::support_ids, mask);
    if (kit) {
        set_range(vorn::log::kit_ids, levels);
        set_range(vorn::log::application_ids, mask);
    }
    if (!support && !kit && package < id_count) masks[package].store(mask);
}

}  // namespace sdkmgr::logging
