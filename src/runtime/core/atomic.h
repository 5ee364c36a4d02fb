// Atomic operations on plain words, the spin lock and the reference count.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/core/result.h"

// For words whose type C fixes; a word of our own is a std::atomic. All are sequentially consistent and refuse a NULL
// target. Every out-parameter may be NULL.
vorn_result vorn_atomic_init(uint32_t* value);
vorn_result vorn_atomic_set(uint32_t* value, int32_t new_value);
vorn_result vorn_atomic_read(uint32_t* value, uint32_t* current);
vorn_result vorn_atomic_increment(uint32_t* value, uint32_t* new_value);
vorn_result vorn_atomic_decrement(uint32_t* value, uint32_t* new_value);
vorn_result vorn_atomic_add(uint32_t* value, int32_t delta);
vorn_result vorn_atomic_exchange_ptr(uint64_t* slot, uint64_t new_value, uint64_t* old_value);
vorn_result vorn_atomic_read_ptr(uint64_t* slot, uint64_t* current);

// A lock in one word that is 0 when free. Unlocking a word that is not held is an invalid argument.
vorn_result vorn_spinlock_lock(uint32_t* word);
vorn_result vorn_spinlock_unlock(uint32_t* word);

namespace vorn {

// Holds a spin lock for a scope. The lock needs no set-up, is not recursive and is not fair.
class [[nodiscard]] SpinLock {
public:
    explicit SpinLock(uint32_t& word) : word_(word) {
        if (word_.exchange(1, std::memory_order_acquire) == 1) vorn_spinlock_lock(&word);
    }
    ~SpinLock() { word_.store(0, std::memory_order_release); }

    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

private:
    std::atomic_ref<uint32_t> word_;
};

// The count of a shared record. It starts with its creator's reference.
class RefCount {
public:
    void add() { count_.fetch_add(1, std::memory_order_relaxed); }

    // For a record that was found in a list: fails when its last reference has just gone.
    [[nodiscard]] bool add_unless_zero() {
        uint32_t count = count_.load(std::memory_order_relaxed);
        while (count != 0 && !count_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) continue;
        return count != 0;
    }

    // True when that was the last reference, and the record is the caller's to destroy.
    [[nodiscard]] bool drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }

private:
    std::atomic<uint32_t> count_{1};
};

}  // namespace vorn
