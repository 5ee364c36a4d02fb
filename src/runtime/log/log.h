// The logging package: log files, the callback slot that every module reports to, and the names of codes. Modules
// themselves report through VORN_FAIL and VORN_LOG of core/result.h.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "runtime/core/package.h"

// Levels (vorn::log_level) and options in one word, as a log call or a channel's mask for a package has them.
using vorn_log_options = uint32_t;

namespace vorn::log_option {
inline constexpr vorn_log_options levels = 0x00FFFFFF;  // the bits that are compared as levels

// For the manager, which reads them when it opens a channel.
inline constexpr vorn_log_options synchronous = 0x00100000;
inline constexpr vorn_log_options daily = 0x00200000;

// A line has the columns of its call and those of the channel's mask.
inline constexpr vorn_log_options time_column = 0x01000000;
inline constexpr vorn_log_options level_column = 0x02000000;
inline constexpr vorn_log_options package_column = 0x04000000;
inline constexpr vorn_log_options thread_column = 0x08000000;
inline constexpr vorn_log_options source_column = 0x10000000;
inline constexpr vorn_log_options line_break = 0x20000000;
}  // namespace vorn::log_option

// In place of a package id, where masks are set.
namespace vorn_package_group {
inline constexpr uint16_t support = 0x7E;  // ids 0 to 47
inline constexpr uint16_t kit = 0xFE;      // ids 128 to 190 and, an application's own, 223 to 252
inline constexpr uint16_t all = 0xFF;
}  // namespace vorn_package_group

// The last stop writes the lines that are still queued. It closes no channel: their owners do that first.
vorn_result vorn_log_initialize();
vorn_result vorn_log_shutdown();

namespace vorn::steps {
inline constexpr Step logging{vorn_log_initialize, vorn_log_shutdown};
}

// ---- Names ----

// The text for the low 16 bits of a code. Never NULL, and static.
const char* vorn_error_description(uint16_t code);

// 13 characters, valid until the last stop. NULL for id 0 and while the package is not running.
const char* vorn_log_package_name(uint16_t id);

// Names an id of 48 to 124 or 128 to 252.
vorn_result vorn_log_register_package(uint16_t id, const char* name);

// ---- The callback slot ----

// Puts `callback` into the slot, and switches the mask's levels on for a package or a group. Nothing switches them off.
vorn_result vorn_log_set_callback(vorn_log_callback callback, uint16_t package, vorn_log_options mask);

// What the slot holds from the first start: writes the line into every channel that takes it.
void vorn_log_dispatch(uint32_t line, const char* source, uint32_t level, uint32_t code, const char* format, ...);

// ---- Channels ----

struct vorn_log_channel;

// Opens a log file for appending; no package is enabled on it yet. It rolls when it has reached `max_size` (0: never),
// and with `daily` when the day changes. A file that has reached the size already rolls at once, so with 0 any file
// that is not empty does. Rolling empties the file or, with `archive`, moves it to a dated name. An asynchronous
// channel is written by the writer thread, or directly when that cannot be started. `header` may be NULL.
vorn_result vorn_log_open(vorn_log_channel** channel, const char* file_name, uint64_t max_size, bool daily,
                          bool archive, bool asynchronous, const char* header);

// The file stays open until its queued lines are written.
vorn_result vorn_log_close(vorn_log_channel* channel);
inline void vorn_dispose(vorn_log_channel* channel) { vorn_log_close(channel); }

// Sets the channel's mask for a package or a group, and switches its levels on in the enable table.
vorn_result vorn_log_enable_package(vorn_log_channel* channel, uint16_t package, vorn_log_options mask);

// Waits for the queued lines and clears the mask. No group clears those of ids 223 to 252.
vorn_result vorn_log_disable_package(vorn_log_channel* channel, uint16_t package);

// Whether it has a mask for any package.
vorn_result vorn_log_channel_is_enabled(vorn_log_channel* channel, bool* enabled);

// Writes a line of exactly one level, when the channel's mask has that level or the package is 255. Errors of the file
// are not answered.
vorn_result vorn_log_write(vorn_log_channel* channel, uint16_t package, vorn_log_options level, uint32_t line,
                           const char* source, const char* format, va_list arguments);

// Writes an error line for `code`, and answers `code`. The first of a run of them is in the file when this returns.
// `format` may be NULL.
vorn_result vorn_log_write_error_to(vorn_log_channel* channel, uint32_t line, const char* source, vorn_result code,
                                    const char* format, va_list arguments);
