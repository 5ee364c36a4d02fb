// The queue of the asynchronous channels, and the one thread that writes it.
#pragma once

#include "runtime/log/channel.h"

namespace vorn::log {

vorn_result start_queue();
vorn_result stop_queue();

// Starts the thread unless it is running. The stop writes what is queued first.
vorn_result start_writer();
void stop_writer();

// Copies the line. It holds the channel open until it is written.
vorn_result enqueue(vorn_log_channel& channel, const Line& line);

// Returns when every line that was queued before the call is in its file, however many follow.
void wait_for_queued_lines();

}  // namespace vorn::log
