/*
 * Wraps the system's mutex and event in handles with result codes, and builds a readers-writer
 * lock from an atomic word, a mutex and an event. Readers normally touch only the word; a writer
 * takes the mutex, marks the word and sleeps on the event until the readers inside have left.
 */
#include "runtime/core/sync.h"

#include <atomic>

#include "runtime/core/guards.h"

// Without a source name, VORN_FAIL here builds the code but reports nothing.
VORN_SILENT_SOURCE(threads);

vorn_result vorn::thread_result(os::ThreadError error) {
    constexpr os::ThreadError try_again = 11, no_memory = 12, invalid = 22;
    switch (error) {
        case 0: return ok;
        case try_again: return VORN_FAIL(too_many);
        case no_memory: return VORN_FAIL(out_of_memory);
        case invalid: return VORN_FAIL(invalid_argument);
        default: return VORN_FAIL(unknown_error);
    }
}

vorn_result vorn::thread_result(os::Wait wait) {
    switch (wait) {
        case os::Wait::done: return ok;
        // A status and not a failure, so vorn_failed answers false for a time-out.
        case os::Wait::timed_out: return VORN_STATUS(timed_out);
        case os::Wait::failed: return VORN_FAIL(invalid_argument);
        default: return VORN_FAIL(unknown_error);
    }
}

// ---- The recursive mutex ----

vorn_result vorn_critsec_create(vorn_critsec** mutex) {
    if (!mutex) return VORN_FAIL(invalid_argument);

    auto created = vorn::create<vorn_critsec>();
    if (!created) return VORN_FAIL(out_of_memory);
    *mutex = created.take();
    return vorn::ok;
}

vorn_result vorn_critsec_delete(vorn_critsec* mutex) {
    vorn::destroy(mutex);
    return vorn::ok;
}

vorn_result vorn_critsec_enter(vorn_critsec* mutex) {
    if (!mutex) return VORN_FAIL(invalid_argument);
    mutex->lock();
    return vorn::ok;
}

vorn_result vorn_critsec_leave(vorn_critsec* mutex) {
    if (!mutex) return VORN_FAIL(invalid_argument);
    mutex->unlock();
    return vorn::ok;
}

// ---- Events ----

struct vorn_event : vorn::os::Event {};

vorn_result vorn_event_create(vorn_event** event, bool initially_signalled, bool manual_reset) {
    if (!event) return VORN_FAIL(invalid_argument);

    auto created = vorn::create<vorn_event>();
    if (!created) return VORN_FAIL(out_of_memory);
    // Returns ahead of the assignment below, so the caller's pointer is written only on success.
    VORN_TRY(vorn::thread_result(created->open(initially_signalled, manual_reset)));
    *event = created.take();
    return vorn::ok;
}

vorn_result vorn_event_delete(vorn_event* event) {
    vorn::destroy(event);
    return vorn::ok;
}

vorn_result vorn_event_signal(vorn_event* event) {
    return event ? vorn::thread_result(event->signal()) : VORN_FAIL(invalid_argument);
}

vorn_result vorn_event_reset(vorn_event* event) {
    return event ? vorn::thread_result(event->reset()) : VORN_FAIL(invalid_argument);
}

vorn_result vorn_event_wait(vorn_event* event, uint32_t timeout_ms) {
    return event ? vorn::thread_result(event->wait(timeout_ms)) : VORN_FAIL(invalid_argument);
}

// ---- The readers-writer lock ----

// While no writer is about, a reader comes and goes with one atomic operation each.
struct vorn_rwlock {
    // The low 30 bits of `state` count the readers inside, and the top two belong to the writer:
    // 0x80000002 means two readers inside and a writer waiting for them.
    static constexpr uint32_t writer_waits = 1U << 31;
    static constexpr uint32_t writer_holds = 1U << 30;
    static constexpr uint32_t readers = writer_holds - 1;

    std::atomic<uint32_t> state{0};
    vorn_critsec writer_section{};  // the writer's from its arrival to its unlock; late readers queue here
    vorn::os::Event no_readers{};   // signalled once, by the last reader that a waiting writer found inside
};

vorn_result vorn_rwlock_create(vorn_rwlock** lock) {
    if (!lock) return VORN_FAIL(invalid_argument);

    auto created = vorn::create<vorn_rwlock>();
    // The event resets itself, so each wait uses up its signal and the next writer waits for a
    // fresh one.
    if (!created || created->no_readers.open(false, false) != 0) return VORN_FAIL(out_of_memory);
    *lock = created.take();
    return vorn::ok;
}

vorn_result vorn_rwlock_delete(vorn_rwlock* lock) {
    vorn::destroy(lock);
    return vorn::ok;
}

vorn_result vorn_rwlock_read_lock(vorn_rwlock* lock) {
    if (!lock) return VORN_FAIL(invalid_argument);

    // Either writer bit makes `state` larger than `readers`, so this one comparison also detects a
    // writer. A failed exchange reloads `state` and the test is made again.
    for (uint32_t state = lock->state.load(std::memory_order_relaxed); state < vorn_rwlock::readers;) {
        if (lock->state.compare_exchange_weak(state, state + 1, std::memory_order_acquire)) return vorn::ok;
    }
    // Once this mutex is held, no writer is between its arrival and its unlock, so a plain
    // increment is enough. The mutex is released on return; the count alone keeps the reader in.
    const vorn::Lock behind_the_writer(lock->writer_section);
    lock->state.fetch_add(1, std::memory_order_acquire);
    return vorn::ok;
}

vorn_result vorn_rwlock_write_lock(vorn_rwlock* lock) {
    if (!lock) return VORN_FAIL(invalid_argument);

    lock->writer_section.lock();
    // In one step this turns new readers away and tells how many are inside. If there are none,
    // nobody will signal, so the wait must be skipped.
    const uint32_t found = lock->state.fetch_or(vorn_rwlock::writer_waits, std::memory_order_acquire);
    if (found & vorn_rwlock::readers) lock->no_readers.wait(vorn::forever);
    lock->state.store(vorn_rwlock::writer_holds, std::memory_order_relaxed);
    return vorn::ok;
}

vorn_result vorn_rwlock_unlock(vorn_rwlock* lock) {
    if (!lock) return VORN_FAIL(invalid_argument);

    const uint32_t state = lock->state.load(std::memory_order_relaxed);
    // A writer holds the lock only with the count at 0, so any count means that a reader is
    // leaving.
    if (state & vorn_rwlock::readers) {
        const uint32_t left = lock->state.fetch_sub(1, std::memory_order_acq_rel) - 1;
        // From 0x80000001 the last reader leaves 0x80000000, which equals writer_waits, and wakes
        // the writer.
        if (left == vorn_rwlock::writer_waits) lock->no_readers.signal();
        return vorn::ok;
    }
    if (state != vorn_rwlock::writer_holds) return VORN_FAIL(invalid_argument);
    // The word must be cleared before the mutex is released. In the other order, the store could
    // wipe out the mark of the next writer or the count of a reader that had queued.
    lock->state.store(0, std::memory_order_release);
    lock->writer_section.unlock();
    return vorn::ok;
}
