/*
 * Starts and stops the logging package as a counted list of steps, with the packages it builds on
 * ahead of its own. Its own step creates the channel list and the queue, clears the enable table
 * and puts the dispatcher into the callback slot. Setting a callback later replaces the dispatcher
 * there and adds levels to the same table.
 */
#include "runtime/log/package.h"

#include <atomic>

#include "runtime/core/memory.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/io/file.h"
#include "runtime/log/channel.h"
#include "runtime/log/writer.h"
#include "runtime/text/string.h"

VORN_SILENT_SOURCE(logging);

namespace vorn::log {
namespace {

void fill_slot(vorn_log_callback callback) { std::atomic_ref(vorn_log_callback_slot).store(callback); }

vorn_result set_up() {
    constexpr Step own_steps[] = {{.start = start_channel_list, .stop = stop_channel_list},
                                  {.start = start_queue, .stop = stop_queue}};
    VORN_TRY(start_steps(own_steps));

    for (uint32_t& levels : vorn_log_enable_table) std::atomic_ref(levels).store(0);
    fill_slot(vorn_log_dispatch);
    return ok;
}

// The writer's last lines need the names, and it may close a channel.
vorn_result tear_down() {
    // Stopping the writer takes the queue's lock, so it has to precede `stop_queue`.
    stop_writer();
    fill_slot(nullptr);
    forget_registered_names();
    stop_queue();
    return stop_channel_list();
}

constexpr Step package_steps[] = {
    steps::memory, steps::threads, steps::string, steps::time, steps::file_system, {.start = set_up, .stop = tear_down},
};
constinit CountedStart package{package_steps};

}  // namespace

bool running() { return package.running(); }

void enable_reports(uint16_t selector, vorn_log_options mask) {
    for (uint16_t id = 0; id < id_count; ++id) {
        // The OR is atomic, so concurrent calls lose no bits. Selector 0x7E reaches ids 0 to 47,
        // while 130 reaches only itself.
        if (selects(selector, id)) std::atomic_ref(vorn_log_enable_table[id]) |= mask;
    }
}

}  // namespace vorn::log

vorn_result vorn_log_initialize() { return vorn::log::package.initialize(); }
vorn_result vorn_log_shutdown() { return vorn::log::package.shutdown(); }

vorn_result vorn_log_set_callback(vorn_log_callback callback, uint16_t package, vorn_log_options mask) {
    if (!vorn::log::running()) return VORN_FAIL(not_initialized);

    vorn::log::enable_reports(package, mask);
    vorn::log::fill_slot(callback);
    return vorn::ok;
}
