// Threads, and values kept per thread and key.
#pragma once

#include <cstdint>

#include "runtime/core/package.h"
#include "runtime/core/sync.h"

struct vorn_thread_record;

vorn_result vorn_thread_initialize();
vorn_result vorn_thread_shutdown();

namespace vorn::steps {
inline constexpr Step threads{vorn_thread_initialize, vorn_thread_shutdown};
}

// A `stack_size` of 0 is the default. A caller that asks for the thread must join it; with NULL it is detached.
vorn_result vorn_thread_create(void (*entry)(void* argument), uint32_t stack_size, void* argument,
                               vorn_thread_record** thread);

// Frees the thread's record and its keyed values. After the status "timed out" the thread is still to be joined.
vorn_result vorn_thread_join(vorn_thread_record* thread, uint32_t timeout_ms);

// From -5 (idle) over 0 (normal) to 5 (time-critical).
vorn_result vorn_thread_set_priority(vorn_thread_record* thread, int32_t priority);

// A NULL thread is the calling one, here and below.
vorn_result vorn_thread_get_id(vorn_thread_record* thread, uint32_t* id);

// For a thread that leaves the process: frees its record and keyed values, unless the library started it.
vorn_result vorn_thread_detach_current();

// Keys are never used twice in a process. The two functions are the same.
vorn_result vorn_tls_key_create(uint32_t* key);
vorn_result vorn_tls_key_next(uint32_t* key);

// Gets a value that is not NULL when it is replaced or its thread's record is freed.
using vorn_tls_destructor = void (*)(void* value);

// A key that is not set is the failure "not found", not the status.
vorn_result vorn_tls_get(vorn_thread_record* thread, uint32_t key, void** value);
vorn_result vorn_tls_set(vorn_thread_record* thread, uint32_t key, void* value, vorn_tls_destructor destructor);

// The keyed values of one thread.
struct vorn_tls_table;

vorn_result vorn_tls_table_create(vorn_tls_table** table);
vorn_result vorn_tls_table_get(const vorn_tls_table* table, int32_t key, void** value);
vorn_result vorn_tls_table_set(vorn_tls_table* table, int32_t key, void* value, vorn_tls_destructor destructor);
void vorn_tls_table_free(vorn_tls_table* table);
inline void vorn_dispose(vorn_tls_table* table) { vorn_tls_table_free(table); }
