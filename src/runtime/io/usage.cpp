// A log channel writes its file, and so takes a tracker's lock, under its own lock. Nothing that may log is therefore
// called under a tracker's lock: reports come after it, and memory warnings wait.
#include "runtime/io/usage.h"

#include "runtime/core/memory.h"
#include "runtime/text/string.h"

namespace vorn::usage {
namespace {

void watch(vorn_usage_scope& scope, Subject& subject, bool opened_within_scope) {
    const PostponeMemoryWarning postponed;
    Record* record = create_with_tail<Record>(vorn_string_size(subject.name), &subject, scope.opened).take();
    if (opened_within_scope) ++scope.opened;
    if (!record) return;

    copy_terminated(tail(record), subject.name);
    record->counters.opened_within_scope = opened_within_scope;
    scope.records.push_back(*record);
    subject.records.push_back(*record);
}

}  // namespace

vorn_result Tracker::start() {
    totals_ = {};
    return vorn_critsec_create(&lock_);
}

void Tracker::stop() {
    finish(&process_scope_, true);
    end(scopes_.first());
    while (!scopes_.empty()) finish(scopes_.first(), false);
    vorn_critsec_delete(std::exchange(lock_, nullptr));
}

void Tracker::open(Subject& subject, const char* name) {
    subject.name = name;
    subject.thread = os::thread_id();

    const Lock held(lock_);
    ++totals_.opened;
    subjects_.push_back(subject);
    for (vorn_usage_scope& scope : scopes_) {
        if (scope.thread == subject.thread || &scope == &process_scope_) watch(scope, subject, true);
    }
}

void Tracker::count(Subject& subject, Transfers Counters::*direction, uint64_t bytes) {
    const Lock held(lock_);
    (totals_.*direction).add(bytes);
    if (subject.records.empty() || subject.thread != os::thread_id()) return;
    for (Record& record : subject.records) (record.counters.*direction).add(bytes);
}

void Tracker::close(Subject& subject) {
    const Lock held(lock_);
    ++totals_.closed;
    subjects_.remove(subject);
    while (Record* record = subject.records.pop_front()) {
        record->subject = nullptr;
        record->counters.is_closed = true;
        record->counters.closed = subject.thread == os::thread_id() ? 1 : 0;
    }
}

vorn_usage_scope* Tracker::begin(void* tag) {
    vorn_usage_scope* scope = lock_ ? create<vorn_usage_scope>(tag).take() : nullptr;
    if (scope) enter(*scope);
    return scope;
}

void Tracker::end(vorn_usage_scope* scope) { finish(scope, true); }

void Tracker::watch_process() {
    const Lock held(lock_);
    if (scopes_.empty()) enter(process_scope_);
}

Counters Tracker::totals() {
    const Lock held(lock_);
    return totals_;
}

void Tracker::enter(vorn_usage_scope& scope) {
    const Lock held(lock_);
    scope.thread = os::thread_id();
    scopes_.push_front(scope);
    for (Subject& subject : subjects_) {
        if (subject.thread == scope.thread) watch(scope, subject, false);
    }
}

// Takes the scope and its records out of every other thread's reach. False when it is not open.
bool Tracker::leave(vorn_usage_scope* scope) {
    const Lock held(lock_);
    if (!scopes_.contains(scope)) return false;

    scopes_.remove(*scope);
    for (Record& record : scope->records) {
        if (record.subject) record.subject->records.remove(record);
    }
    return true;
}

void Tracker::finish(vorn_usage_scope* scope, bool reported) {
    if (!leave(scope)) return;

    if (reported && scope->records.empty()) report_(scope->tag, nullptr, {});
    const bool of_process = scope == &process_scope_;
    reported = reported && (of_process || scope->thread == os::thread_id());
    while (const Owned<Record> record{scope->records.pop_front()}) {
        record->counters.opened = scope->opened - record->opened_before;
        if (reported) report_(scope->tag, record->name(), record->counters);
    }
    if (!of_process) destroy(scope);
}

}  // namespace vorn::usage
