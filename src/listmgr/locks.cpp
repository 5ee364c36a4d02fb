#include "listmgr/locks.h"

#include <atomic>

#include "runtime/containers/hashtable.h"
#include "runtime/core/sync.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_lists_storage");

struct sdkmgr_list_name_lock {
    vorn::Ref<vorn_rwlock> lock;
    vorn::Block<char> name;
    uint32_t holders = 0;  // under the table's mutex
};

namespace {

// The table borrows its keys from the records, which it does not own.
constinit vorn::Global<vorn::Table<sdkmgr_list_name_lock>> table{vorn::container::locked |
                                                                 vorn::container::borrowed_keys};
// Around look-up, insertion, counting and removal; never held while a name's lock is awaited.
constinit std::atomic<vorn_critsec*> table_mutex{nullptr};

}  // namespace

vorn_result _sdkmgr_lists_name_lock(const char* name, sdkmgr_list_name_lock** lock) {
    if (vorn_string_is_empty(name) || !lock) return VORN_FAIL(invalid_argument);
    *lock = nullptr;
    vorn_critsec* mutex = table_mutex.load(std::memory_order_acquire);
    if (!mutex) return vorn::ok;
    sdkmgr_list_name_lock* held = nullptr;
    {
        const vorn::Lock inside(mutex);
        held = table.find(name);
        if (!held) {
            vorn::Owned<sdkmgr_list_name_lock> made = vorn::create<sdkmgr_list_name_lock>();
            if (!made) return VORN_FAIL(out_of_memory);
            made->name.reset(vorn_string_dup(name));
            if (!made->name) return VORN_FAIL(out_of_memory);
            VORN_TRY(vorn_rwlock_create(made->lock.out()));
            VORN_TRY(table.insert(made->name.get(), made.get()));
            held = made.take();
        }
        ++held->holders;
    }
    vorn_rwlock_write_lock(held->lock.get());
    *lock = held;
    return vorn::ok;
}

vorn_result _sdkmgr_lists_name_unlock(sdkmgr_list_name_lock* lock) {
    if (!lock) return vorn::ok;
    bool last = false;
    if (vorn_critsec* mutex = table_mutex.load(std::memory_order_acquire)) {
        const vorn::Lock inside(mutex);
        last = --lock->holders == 0;
        if (last) table.take(lock->name.get());
    } else {
        last = --lock->holders == 0;
    }
    vorn_rwlock_unlock(lock->lock.get());
    if (last) vorn::destroy(lock);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_locks_create() {
    vorn::Ref<vorn_critsec> mutex;
    VORN_TRY(vorn_critsec_create(mutex.out()));
    VORN_TRY(table.create());
    table_mutex.store(mutex.take(), std::memory_order_release);
    return vorn::ok;
}

void _sdkmgr_lists_locks_destroy() {
    if (vorn_critsec* mutex = table_mutex.exchange(nullptr)) vorn_critsec_delete(mutex);
    // Locks still held are freed by their holders' unlock.
    table.reset();
}

namespace sdkmgr::lists {

vorn_result lock_list_write(uint32_t list_id, const char* language, NameLock& lock) {
    char name[sdkmgr_list_lock_name_size];
    vorn_string_snprintf(name, sizeof name, "%d_%s", static_cast<int32_t>(list_id), language ? language : "(null)");
    return _sdkmgr_lists_name_lock(name, lock.out());
}

}  // namespace sdkmgr::lists
