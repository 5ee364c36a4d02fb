// Locks and events, and the guards that hold a lock for a scope.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"
#include "runtime/os.h"

namespace vorn {

// A time-out that never expires.
using os::forever;

// The codes of the threads package for what the system answers.
vorn_result thread_result(os::ThreadError error);
vorn_result thread_result(os::Wait wait);

}  // namespace vorn

// The recursive mutex. A record that needs one can hold it as a member, which cannot fail.
struct vorn_critsec : vorn::os::Mutex {
    vorn_critsec() {}
};

vorn_result vorn_critsec_create(vorn_critsec** mutex);
vorn_result vorn_critsec_delete(vorn_critsec* mutex);
vorn_result vorn_critsec_enter(vorn_critsec* mutex);
vorn_result vorn_critsec_leave(vorn_critsec* mutex);
inline void vorn_dispose(vorn_critsec* mutex) { vorn_critsec_delete(mutex); }

// A signal without a waiter is kept. With manual reset it lets every waiter go and stays; else it lets one go.
struct vorn_event;

vorn_result vorn_event_create(vorn_event** event, bool initially_signalled, bool manual_reset);
vorn_result vorn_event_delete(vorn_event* event);
vorn_result vorn_event_signal(vorn_event* event);
vorn_result vorn_event_reset(vorn_event* event);
// Answers 0 or the status "timed out".
vorn_result vorn_event_wait(vorn_event* event, uint32_t timeout_ms);
inline void vorn_dispose(vorn_event* event) { vorn_event_delete(event); }

// The readers-writer lock. A waiting writer holds new readers back, so a reader can enter a second time only while no
// writer waits. A writer does not enter again.
struct vorn_rwlock;

vorn_result vorn_rwlock_create(vorn_rwlock** lock);
vorn_result vorn_rwlock_delete(vorn_rwlock* lock);
vorn_result vorn_rwlock_read_lock(vorn_rwlock* lock);
vorn_result vorn_rwlock_write_lock(vorn_rwlock* lock);
// For both sides. A lock that is not held is an invalid argument.
vorn_result vorn_rwlock_unlock(vorn_rwlock* lock);
inline void vorn_dispose(vorn_rwlock* lock) { vorn_rwlock_delete(lock); }

namespace vorn {

// Holds a lock for a scope. NULL stands for a record that was made without one.
template <class Lockable, vorn_result (*enter)(Lockable*), vorn_result (*leave)(Lockable*)>
class [[nodiscard]] Holding {
public:
    explicit Holding(Lockable* lock) : lock_(lock) {
        if (lock_) enter(lock_);
    }
    explicit Holding(Lockable& lock) : Holding(&lock) {}
    ~Holding() {
        if (lock_) leave(lock_);
    }

    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    Lockable* lock_;
};

using Lock = Holding<vorn_critsec, vorn_critsec_enter, vorn_critsec_leave>;
using ReadLock = Holding<vorn_rwlock, vorn_rwlock_read_lock, vorn_rwlock_unlock>;
using WriteLock = Holding<vorn_rwlock, vorn_rwlock_write_lock, vorn_rwlock_unlock>;

}  // namespace vorn
