/*
 * Turns the plain-word operations into two templates, `add` and `exchange`, which refuse a NULL
 * target and work through `std::atomic_ref` in its default sequentially consistent order. The spin
 * lock instead pairs an acquiring exchange with a releasing store, so what one holder wrote is
 * visible to the next.
 */
#include "runtime/core/atomic.h"

#include "runtime/os.h"

VORN_SILENT_SOURCE(atomic);

namespace {

constexpr uint32_t tries_between_yields = 4000;

template <class Word>
vorn_result add(Word* value, Word delta, Word* new_value) {
    if (!value) return VORN_FAIL(invalid_argument);
    const Word sum = std::atomic_ref(*value) += delta;
    if (new_value) *new_value = sum;
    return vorn::ok;
}

template <class Word>
vorn_result exchange(Word* value, Word new_value, Word* old_value = nullptr) {
    if (!value) return VORN_FAIL(invalid_argument);
    const Word old = std::atomic_ref(*value).exchange(new_value);
    if (old_value) *old_value = old;
    return vorn::ok;
}

}  // namespace

vorn_result vorn_atomic_init(uint32_t* value) { return vorn_atomic_set(value, 0); }

vorn_result vorn_atomic_set(uint32_t* value, int32_t new_value) {
    return exchange(value, static_cast<uint32_t>(new_value));
}

// Adds 0, so a read is a read-modify-write and the word must be writable.
vorn_result vorn_atomic_read(uint32_t* value, uint32_t* current) { return add<uint32_t>(value, 0, current); }

vorn_result vorn_atomic_increment(uint32_t* value, uint32_t* new_value) { return add<uint32_t>(value, 1, new_value); }

vorn_result vorn_atomic_decrement(uint32_t* value, uint32_t* new_value) {
    // Unsigned addition wraps, so adding 4294967295 takes one away: 5 becomes 4, and 0 becomes
    // 4294967295.
    return add(value, static_cast<uint32_t>(-1), new_value);
}

vorn_result vorn_atomic_add(uint32_t* value, int32_t delta) {
    return add<uint32_t>(value, static_cast<uint32_t>(delta), nullptr);
}

vorn_result vorn_atomic_exchange_ptr(uint64_t* slot, uint64_t new_value, uint64_t* old_value) {
    return exchange(slot, new_value, old_value);
}

vorn_result vorn_atomic_read_ptr(uint64_t* slot, uint64_t* current) { return add<uint64_t>(slot, 0, current); }

vorn_result vorn_spinlock_lock(uint32_t* word) {
    if (!word) return VORN_FAIL(invalid_argument);

    // Waiters only read, so that the holder keeps the cache line.
    const std::atomic_ref lock(*word);
    for (uint32_t tries = 1;; ++tries) {
        // Only the value 1 means held. The exchange runs only after a load has seen another value,
        // and it can still lose to another waiter, so its own answer decides.
        if (lock.load(std::memory_order_relaxed) != 1 && lock.exchange(1, std::memory_order_acquire) != 1) break;
        if (tries % tries_between_yields == 0) vorn::os::yield();
    }
    return vorn::ok;
}

vorn_result vorn_spinlock_unlock(uint32_t* word) {
    if (!word) return VORN_FAIL(invalid_argument);

    const std::atomic_ref lock(*word);
    // Read before the store, which frees the word in either case; the answer only reports what was
    // there.
    const bool was_held = lock.load(std::memory_order_relaxed) == 1;
    lock.store(0, std::memory_order_release);
    return was_held ? vorn::ok : VORN_FAIL(invalid_argument);
}
