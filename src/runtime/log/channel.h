// The channel's record, as the dispatcher and the writer thread see it.
//
// The list's lock, the queue's lock and a channel's lock are never held together, and under none of them is a callback
// of the application's called, save its allocator.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/core/atomic.h"
#include "runtime/core/chain.h"
#include "runtime/core/sync.h"
#include "runtime/log/log_file.h"
#include "runtime/log/package.h"

// The file's name lies behind the record.
struct vorn_log_channel {
    static constexpr uint32_t type_value = 0x99AABBCC;

    uint32_t type = type_value;
    vorn::RefCount references;  // the opener's, and one for each line on its way
    bool asynchronous = false;
    std::atomic<bool> last_line_was_error = false;
    std::atomic<vorn_log_options> masks[vorn::log::id_count] = {};

    vorn_critsec lock;
    vorn::log::LogFile file;  // under `lock`

    vorn::Link<vorn_log_channel> link;  // under the list's lock
    bool awaits_flush = false;          // the writer thread's own
};

namespace vorn::log {

vorn_result start_channel_list();
vorn_result stop_channel_list();

vorn_result write_now(vorn_log_channel& channel, const Line& line);
void flush(vorn_log_channel& channel);

// The last release closes the channel, on whichever thread it happens.
void release(vorn_log_channel* channel);

struct ReleaseChannel {
    void operator()(vorn_log_channel* channel) const { release(channel); }
};
using ChannelRef = Guard<vorn_log_channel, ReleaseChannel>;

}  // namespace vorn::log
