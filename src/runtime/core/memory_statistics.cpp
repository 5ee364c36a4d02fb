/*
 * Keeps the heap's counters and gives the reports that hang on them. count_allocation and
 * count_free first update the calling thread's open scopes, then the shared totals under a spin
 * lock, and last look whether a warning is due. A thread's scopes form a list whose head lies in a
 * thread slot, so a thread counts into its own scopes without the lock. Callbacks run after the
 * lock is released, because they may allocate and come back here. No scope can begin before
 * start() has allocated the slots.
 */
#include "runtime/core/memory_statistics.h"

#include <algorithm>
#include <new>
#include <utility>

#include "runtime/core/atomic.h"
#include "runtime/core/memory.h"
#include "runtime/os.h"

VORN_SILENT_SOURCE(memory);

namespace {

namespace os = vorn::os;

struct Counters {
    uint64_t live_blocks = 0;
    uint64_t peak_live_blocks = 0;
    uint64_t allocations = 0;
    uint64_t frees = 0;
    uint64_t bytes = 0;
    uint64_t peak_bytes = 0;

    // `moved_from` raises only the peak, so `bytes` must no longer hold the old block at this
    // point. With `bytes` at 40, add(150, 100) leaves `bytes` at 190 and lifts the peak to at
    // least 290.
    void add(uint64_t size, uint64_t moved_from) {
        ++allocations;
        peak_live_blocks = std::max(peak_live_blocks, ++live_blocks);
        bytes += size;
        peak_bytes = std::max(peak_bytes, bytes + moved_from);
    }

    void remove(uint64_t size) {
        ++frees;
        --live_blocks;
        bytes -= size;
    }
};

struct Warning {
    static constexpr uint64_t bytes_between_reports = 1024;

    vorn_memory_warn_callback callback = nullptr;
    void* context = nullptr;
    uint64_t threshold = 0;
    // Stands above `threshold` only after a report whose fall has not been reported yet;
    // due_after_free relies on that.
    uint64_t next_level = 0;

    // With a threshold of 1000, reaching 1100 bytes reports and moves the level to 2124; nothing
    // more is due until the bytes reach 2124 or fall back to 1000.
    bool due_after_allocation(uint64_t bytes) {
        if (bytes < next_level) return false;
        next_level = bytes + bytes_between_reports;
        return true;
    }

    bool due_after_free(uint64_t bytes) {
        if (next_level <= threshold || bytes > threshold) return false;
        next_level = threshold;
        return true;
    }
};

// Every allocation of every thread passes this lock: nothing is called under it.
constinit uint32_t lock = 0;
constinit Counters totals;
constinit Warning warning;

// Lets an allocation or free skip warn_if and its second locking while no callback is set.
constinit std::atomic<bool> warning_is_set = false;
constinit std::atomic<vorn_memory_scope_callback> scope_callback = nullptr;

constinit os::ThreadSlot newest_scope = os::no_slot;       // the head of the thread's open scopes
constinit os::ThreadSlot warning_postponed = os::no_slot;  // not NULL inside a PostponeMemoryWarning

}  // namespace

struct vorn_memory_scope {
    void* tag;
    Counters at_begin;
    Counters running;
    vorn_memory_scope* older;
};

namespace {

vorn_memory_scope* open_scopes() { return static_cast<vorn_memory_scope*>(os::slot_get(newest_scope)); }

// Without a callback nobody would receive the numbers, so the thread's list is not even looked up.
vorn_memory_scope* counting_scopes() {
    return scope_callback.load(std::memory_order_relaxed) ? open_scopes() : nullptr;
}

// False when the scope is not one of the calling thread's.
bool unlink(const vorn_memory_scope* scope) {
    vorn_memory_scope* newer = open_scopes();
    if (newer == scope) return os::slot_set(newest_scope, scope->older);
    while (newer && newer->older != scope) newer = newer->older;
    // In the list C, B, A, ending B makes C point to A, so a thread may end its scopes in any
    // order.
    if (newer) newer->older = scope->older;
    return newer != nullptr;
}

Counters read_totals() {
    const vorn::SpinLock held(lock);
    return totals;
}

// The callback is loaded once, so the test and the call see the same pointer even if another
// thread replaces it.
void report(void* tag, const Counters& begin, const Counters& end) {
    if (const auto callback = scope_callback.load()) {
        callback(tag, begin.bytes, end.bytes, begin.peak_bytes, end.peak_bytes, begin.allocations, end.allocations,
                 begin.frees, end.frees, begin.live_blocks, end.peak_live_blocks);
    }
}

[[gnu::noinline]] void warn_if(bool (Warning::*is_due)(uint64_t)) {
    // Leaving before the due test keeps next_level as it was, so the warning stays due for a later
    // call.
    if (os::slot_get(warning_postponed)) return;

    Warning due;
    uint64_t bytes = 0;
    {
        const vorn::SpinLock held(lock);
        bytes = totals.bytes;
        if (!warning.callback || !(warning.*is_due)(bytes)) return;
        // The copy keeps callback, context and threshold matched if another thread calls
        // vorn_memory_set_warn once the lock is gone.
        due = warning;
    }
    // Allocations made by the callback come back to warn_if on this thread and return at its first
    // line, which prevents recursion.
    const vorn::PostponeMemoryWarning inside_the_callback;
    due.callback(due.context, bytes, due.threshold);
}

void free_slots() {
    // Setting the slot back to no_slot makes vorn_memory_scope_begin refuse new scopes after a
    // stop.
    os::slot_free(std::exchange(newest_scope, os::no_slot));
    os::slot_free(std::exchange(warning_postponed, os::no_slot));
}

}  // namespace

namespace vorn {

vorn_result memory_statistics::start() {
    newest_scope = os::slot_allocate();
    warning_postponed = os::slot_allocate();
    if (newest_scope == os::no_slot || warning_postponed == os::no_slot) {
        free_slots();
        return VORN_FAIL(no_thread_resources);
    }
    const SpinLock held(lock);
    // Only the totals start afresh; a warning or scope callback set before the start stays in
    // force.
    totals = {};
    return ok;
}

vorn_result memory_statistics::stop() {
    // Reports the whole run as if it were a scope: a NULL tag, and counters that begin at zero.
    report(nullptr, {}, read_totals());
    free_slots();
    return ok;
}

uint64_t memory_statistics::count_allocation(uint64_t size, uint64_t moved_from) {
    for (auto* scope = counting_scopes(); scope; scope = scope->older) scope->running.add(size, moved_from);

    uint64_t sequence = 0;
    {
        const SpinLock held(lock);
        // Read before add() raises it, so the first allocation after a start answers 0.
        sequence = totals.allocations;
        totals.add(size, moved_from);
    }
    if (warning_is_set.load(std::memory_order_relaxed)) warn_if(&Warning::due_after_allocation);
    return sequence;
}

void memory_statistics::count_free(uint64_t size) {
    for (auto* scope = counting_scopes(); scope; scope = scope->older) scope->running.remove(size);
    {
        const SpinLock held(lock);
        totals.remove(size);
    }
    if (warning_is_set.load(std::memory_order_relaxed)) warn_if(&Warning::due_after_free);
}

PostponeMemoryWarning::PostponeMemoryWarning() : outer_(os::slot_get(warning_postponed)) {
    // Any pointer but NULL would do as the mark. Keeping the outer value lets guards nest: the end
    // of an inner one leaves the warning postponed.
    os::slot_set(warning_postponed, &warning_postponed);
}

PostponeMemoryWarning::~PostponeMemoryWarning() { os::slot_set(warning_postponed, outer_); }

}  // namespace vorn

uint64_t vorn_memory_stats_total_allocs() { return read_totals().allocations; }
uint64_t vorn_memory_stats_current_bytes() { return read_totals().bytes; }

uint64_t vorn_memory_stats_peak_count(bool reset) {
    const vorn::SpinLock held(lock);
    return reset ? std::exchange(totals.peak_live_blocks, totals.live_blocks) : totals.peak_live_blocks;
}

uint64_t vorn_memory_stats_peak_bytes(bool reset) {
    const vorn::SpinLock held(lock);
    return reset ? std::exchange(totals.peak_bytes, totals.bytes) : totals.peak_bytes;
}

void vorn_memory_set_warn(vorn_memory_warn_callback callback, void* context, uint64_t threshold) {
    const vorn::SpinLock held(lock);
    // The callback is not called from here, even if the bytes are already past the threshold; the
    // next allocation counted finds it due.
    warning = {.callback = callback, .context = context, .threshold = threshold, .next_level = threshold};
    warning_is_set = callback != nullptr;
}

void vorn_memory_scope_set_callback(vorn_memory_scope_callback callback) { scope_callback = callback; }

void vorn_memory_scope_begin(void* tag, vorn_memory_scope** scope) {
    if (!scope) return;
    *scope = nullptr;
    if (!scope_callback || newest_scope == os::no_slot) return;

    const vorn_memory_provider& heap = vorn::memory_statistics::uncounted_heap();
    void* raw = heap.malloc(sizeof(vorn_memory_scope));
    if (!raw) return;

    Counters now = read_totals();
    // The peaks start from the present values, so the scope shows its own peak and not an earlier
    // one. The other counters keep their totals, so that freeing a block older than the scope does
    // not take them below zero.
    now.peak_live_blocks = now.live_blocks;
    now.peak_bytes = now.bytes;
    auto* begun = new (raw) vorn_memory_scope{tag, now, now, open_scopes()};
    if (!os::slot_set(newest_scope, begun)) return heap.free(raw);
    *scope = begun;
}

void vorn_memory_scope_end(vorn_memory_scope* scope) {
    if (!scope) return;
    report(scope->tag, scope->at_begin, scope->running);
    // Another thread's scope stays allocated: that thread still counts into it.
    if (unlink(scope)) vorn::memory_statistics::uncounted_heap().free(scope);
}
