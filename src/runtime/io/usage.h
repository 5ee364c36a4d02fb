// What the statistics of files and of sockets share: scopes that watch what one thread opens, and count what that
// thread transfers. Counting is a side task: without memory a record is missing, and nothing fails.
#pragma once

#include <algorithm>
#include <cstdint>

#include "runtime/core/chain.h"
#include "runtime/core/guards.h"
#include "runtime/core/sync.h"

namespace vorn::usage {

struct Transfers {
    uint64_t count = 0;
    uint64_t bytes = 0;
    uint64_t largest = 0;

    void add(uint64_t size) {
        ++count;
        bytes += size;
        largest = std::max(largest, size);
    }
};

struct Counters {
    uint64_t opened = 0;  // in a record: what its thread has opened since the record was made, its own subject included
    uint64_t closed = 0;  // in a record: 1 once its thread has closed the subject
    Transfers out;
    Transfers in;
    bool opened_within_scope = false;
    bool is_closed = false;
};

struct Subject;

// What one scope knows of one subject. A copy of the subject's name lies behind it.
struct Record {
    Subject* subject = nullptr;  // NULL once that is closed
    uint64_t opened_before = 0;
    Counters counters;
    Link<Record> in_scope;
    Link<Record> in_subject;

    const char* name() const { return tail(this); }
};

// The part of a file or a connection by which scopes watch it.
struct Subject {
    const char* name = nullptr;
    uint32_t thread = 0;
    Chain<Record, &Record::in_subject> records;
    Link<Subject> link;
};

}  // namespace vorn::usage

struct vorn_usage_scope {
    void* tag = nullptr;
    uint32_t thread = 0;
    uint64_t opened = 0;
    vorn::Chain<vorn::usage::Record, &vorn::usage::Record::in_scope> records;
    vorn::Link<vorn_usage_scope> link;
};

namespace vorn::usage {

class Tracker {
public:
    // Gets each record of a scope that ends, or one NULL name for a scope without any. No lock is held.
    using Report = void (*)(void* tag, const char* name, const Counters& counters);

    constexpr explicit Tracker(Report report) : report_(report) {}

    // The stop reports the process's scope and the newest other one. The rest are dropped.
    vorn_result start();
    void stop();

    // `name` must live as long as the subject is open.
    void open(Subject& subject, const char* name);
    void count(Subject& subject, Transfers Counters::*direction, uint64_t bytes);
    void close(Subject& subject);

    // NULL when the tracker is not started or memory runs out.
    vorn_usage_scope* begin(void* tag);

    // Reports only on the scope's own thread. Ignores an address that is no open scope's.
    void end(vorn_usage_scope* scope);

    // Begins the scope that watches every thread, unless some scope is open.
    void watch_process();

    // Of all threads, since the start.
    Counters totals();

private:
    void enter(vorn_usage_scope& scope);
    bool leave(vorn_usage_scope* scope);
    void finish(vorn_usage_scope* scope, bool reported);

    Report report_;
    vorn_critsec* lock_ = nullptr;
    Counters totals_;
    Chain<Subject, &Subject::link> subjects_;
    Chain<vorn_usage_scope, &vorn_usage_scope::link> scopes_;  // the newest first
    vorn_usage_scope process_scope_;
};

}  // namespace vorn::usage
