/*
 * What the support runtime shares with sibling libraries: one heap, four sets of statistics hooks and the place where
 * every library reports. Windows exports these by the ordinals given here, other systems by name.
 */
#ifndef MERVO_RUNTIME_H
#define MERVO_RUNTIME_H

#include <stdint.h>

#include "mervo/api.h"

MERVO_BEGIN_DECLARATIONS

/*
 * 0 is success, 0x9PPPCCCC a failure and 0x1PPPCCCC a status such as "not found", with PP the package that produced
 * the code and CCCC the index of its message.
 */
typedef uint32_t vorn_result;

/* ---- Memory: ordinals 1 to 12 ---- */

/*
 * An application's allocator. Any thread may call it, several at once. Each request is 24 bytes larger than the block
 * that the library's caller sees.
 */
typedef struct vorn_memory_provider {
    /* Called with NULL by the first start, which fails unless this answers 0. */
    uint32_t (*init)(void* reserved);
    /* Called by the last stop. */
    void (*shutdown)(void);
    void* (*malloc)(uint64_t size);
    void* (*calloc)(uint64_t count, uint64_t size);
    void* (*realloc)(void* block, uint64_t size);
    void (*free)(void* block);
} vorn_memory_provider;

/* 1. Counts one more user of the heap. Answers 0, or 10 when the first start fails. */
MERVO_API vorn_result vorn_memory_initialize(void);

/* 2. Counts one user less. Answers 0, or 7 when there was none. */
MERVO_API vorn_result vorn_memory_shutdown(void);

/* 3. Frees a block from the functions below, or nothing for NULL. Always answers 0. */
MERVO_API vorn_result vorn_memory_free(void* block);

/* 4. A new block, aligned to 8 bytes and not zeroed, or NULL. The caller frees it. */
MERVO_API void* vorn_memory_alloc(uint64_t size);

/* 5. A new zeroed block, or NULL. Its recorded size is count * (size + 24) - 24, and 0 for a count of 0. */
MERVO_API void* vorn_memory_calloc(uint64_t count, uint64_t size);

/* 6. Resizes a block, or makes one for NULL. When it answers NULL the old block is unchanged and still the caller's. */
MERVO_API void* vorn_memory_realloc(void* block, uint64_t size);

/* 7. A new block holding a copy of `size` bytes, or NULL. The caller frees it. */
MERVO_API void* vorn_memory_dup(const void* source, uint64_t size);

/* 8. The recorded size of a block; 0 for NULL. */
MERVO_API uint64_t vorn_memory_size(const void* block);

/* 9. Copies bytes between ranges that are the same or do not overlap. */
MERVO_API void vorn_memory_copy(void* destination, const void* source, uint64_t n);

/* 10. Copies bytes between ranges that may overlap. Does nothing when either is NULL. */
MERVO_API void vorn_memory_move(void* destination, const void* source, uint64_t n);

/* 11. Fills bytes. Does nothing for NULL. */
MERVO_API void vorn_memory_set(void* destination, uint8_t byte, uint64_t n);

/* 12. Compares bytes and answers -1, 0 or 1. NULL comes before everything else. */
MERVO_API int32_t vorn_memory_compare(const void* a, const void* b, uint64_t n);

/*
 * ---- Statistics scopes: ordinals 13 to 24 ----
 *
 * The four sets work alike. While a callback is set, `begin` opens a scope that watches the calling thread; without a
 * callback, or without memory, it gives NULL. `end`, called on the same thread, reports the scope with the tag given
 * to `begin` and frees it; it accepts NULL. Texts that a callback receives are valid only during the call. The last
 * stop of each package reports the whole process with a NULL tag. End every scope before that stop: none is valid
 * after it.
 */

typedef struct vorn_memory_scope vorn_memory_scope;
typedef void (*vorn_memory_scope_callback)(void* tag, uint64_t bytes_at_begin, uint64_t bytes_at_end,
                                           uint64_t peak_bytes_at_begin, uint64_t peak_bytes,
                                           uint64_t allocations_at_begin, uint64_t allocations_at_end,
                                           uint64_t frees_at_begin, uint64_t frees_at_end,
                                           uint64_t live_blocks_at_begin, uint64_t peak_live_blocks);

/* 13 to 15. Allocations and frees. */
MERVO_API void vorn_memory_scope_set_callback(vorn_memory_scope_callback callback);
MERVO_API void vorn_memory_scope_begin(void* tag, vorn_memory_scope** scope);
MERVO_API void vorn_memory_scope_end(vorn_memory_scope* scope);

typedef struct vorn_usage_scope vorn_socket_stats_scope;
typedef void (*vorn_socket_stats_callback)(void* tag, const char* host, uint64_t connections_opened,
                                           uint64_t connections_closed, uint64_t sends, uint64_t bytes_sent,
                                           uint64_t largest_send, uint64_t receives, uint64_t bytes_received,
                                           uint64_t largest_receive, uint8_t opened_within_scope, uint8_t closed);

/* 16 to 18. One report for each connection, or one with a NULL host when the scope saw none. */
MERVO_API void vorn_socket_stats_set_callback(vorn_socket_stats_callback callback);
MERVO_API void vorn_socket_stats_begin(void* tag, vorn_socket_stats_scope** scope);
MERVO_API void vorn_socket_stats_end(vorn_socket_stats_scope* scope);

typedef struct vorn_time_scope vorn_time_scope;
typedef void (*vorn_time_scope_callback)(void* tag, uint64_t elapsed_us);

/* 19 to 21. Elapsed time. */
MERVO_API void vorn_time_scope_set_callback(vorn_time_scope_callback callback);
MERVO_API void vorn_time_scope_begin(void* tag, vorn_time_scope** scope);
MERVO_API void vorn_time_scope_end(vorn_time_scope* scope);

typedef struct vorn_usage_scope vorn_fs_stats_scope;
typedef void (*vorn_fs_stats_callback)(void* tag, const char* file_name, uint64_t writes, uint64_t bytes_written,
                                       uint64_t largest_write, uint64_t reads, uint64_t bytes_read,
                                       uint64_t largest_read, uint64_t reserved, uint8_t opened_within_scope,
                                       uint8_t closed);

/*
 * 22 to 24. One report for each file that was written. The library reads no files, so the read counters are 0. The
 * whole process is watched from the moment that a callback is set while no scope is open.
 */
MERVO_API void vorn_fs_stats_set_callback(vorn_fs_stats_callback callback);
MERVO_API void vorn_fs_stats_begin(void* tag, vorn_fs_stats_scope** scope);
MERVO_API void vorn_fs_stats_end(vorn_fs_stats_scope* scope);

/* ---- Data: ordinals 25 to 27 ---- */

/*
 * 25. The thread-local slot that holds each thread's record, 0 while there is none: the storage index on Windows, the
 * thread key plus 1 elsewhere.
 */
MERVO_API extern uint32_t vorn_thread_tls_index;

/* 26. For each package id, the levels that somebody listens to: 1 error, 2 warning, 4 info, 8 debug. */
MERVO_API extern uint32_t vorn_log_enable_table[256];

/*
 * Receives a failure as (line, source, 1, code, NULL) and a message as (line, source, level, package << 16, format,
 * arguments).
 */
typedef void (*vorn_log_callback)(uint32_t line, const char* source, uint32_t level, uint32_t code, const char* format,
                                  ...);

/* 27. Where to report, when it is not NULL and the package's word in the enable table has the level's bit. */
MERVO_API extern vorn_log_callback vorn_log_callback_slot;

MERVO_END_DECLARATIONS

#endif
