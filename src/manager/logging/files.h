// The log files by path, and what the sink sees of them: a snapshot in file order that it reads without a lock.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"
#include "runtime/log/log.h"

namespace sdkmgr::logging {

// The files in the order in which they were opened. Immutable once published.
struct Files {
    uint32_t count = 0;
    vorn_log_channel* channels[1];  // `count` of them
};

// Holds the snapshot of the moment for a scope: no file of it is closed before the scope ends.
class [[nodiscard]] Reading {
public:
    Reading();
    ~Reading();

    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // NULL when no file is open.
    const Files* files() const { return files_; }

private:
    uint32_t slot_;
    const Files* files_;
};

// Whether the file table is there: from the start chain to the teardown.
bool table_open();

// Whether any file takes lines of this package and level; a test without a lock.
bool files_take(uint16_t package, uint32_t level);

vorn_result open_table();
void close_table();

vorn_result disable(const char* path, uint16_t package);

}  // namespace sdkmgr::logging
