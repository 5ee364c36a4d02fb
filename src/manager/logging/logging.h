// The manager's side of logging: its sink in the runtime's callback slot, the log files by path, and the application's
// callback with a level mask per package.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "runtime/core/result.h"
#include "runtime/log/log.h"

// From the start chain to the teardown. The callback and its masks outlive a stop.
vorn_result _sdkmgr_logging_init();
vorn_result _sdkmgr_logging_shutdown();

// What sits in the callback slot while the library runs.
void _sdkmgr_log_sink(uint32_t line, const char* source, uint32_t level, uint32_t code, const char* format, ...);

// Writes a line into every file that takes it and to the application's callback. 0x90800007 while the file table is
// missing.
vorn_result _sdkmgr_log_dispatch(uint32_t line, const char* source, uint16_t package, uint32_t level, uint32_t code,
                                 const char* format, va_list arguments);

// Opens the file at `path` unless it is open, and sets the package's mask on it.
vorn_result _sdkmgr_log_file_enable(const char* path, uint16_t package, uint32_t levels, uint32_t options,
                                    uint64_t max_size, bool archive);

// Whether files opened later without the synchronous option are written by the log writer thread. 1 at first.
void _sdkmgr_logging_async_set(bool asynchronous);
