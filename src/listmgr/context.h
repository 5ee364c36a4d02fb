// Load contexts: the source and sink data of the service and store instances. A context serves one load or write of
// lists (or correlates) and keeps one entry per list name that the engine touched through it: the stored instance's
// reader, its init record, the stream fetched from the service.
//
// A context is counted. The operation that makes it holds one reference and hands it to the list record it makes; a
// stored list that fetches its groups through the context holds another until the engine destroys it, so that elements
// which outlive the record still read their own instance.
#pragma once

#include <atomic>
#include <cstdint>

#include "listmgr/locks.h"
#include "mervo/listmanager.h"
#include "runtime/containers/vector.h"
#include "runtime/core/guards.h"
#include "runtime/core/sync.h"
#include "runtime/io/stream.h"

struct sdkmgr_lists_store;
struct sdkmgr_lists_store_reader;
struct sdkmgr_lists_store_view;
struct sdkmgr_lists_store_writer;

// The status fields that a list query reports through: the caller's callback with its data, the user it is sent for,
// and the running percent and byte totals.
struct sdkmgr_list_status_record {
    mervo_list_status_callback callback = nullptr;
    void* data = nullptr;
    mervo_user_handle user = nullptr;  // without one the service is never asked
    uint32_t percent = 0;
    uint64_t bytes_sent = 0;
    uint64_t bytes_received = 0;
};

struct sdkmgr_list_load_entry {
    vorn::Block<char> name;
    sdkmgr_lists_store_reader* reader = nullptr;
    sdkmgr_lists_store_view* init = nullptr;
    vorn::Ref<vorn_stream_record> data;  // fetched from the service
    const char* language = nullptr;      // given at begin, borrowed from the engine
    uint32_t groups_written = 0;
    uint32_t revision = 0;
    std::atomic<bool> loaded_from_store{false};
};

struct sdkmgr_list_load_ctx {
    static constexpr uint32_t type_value = 0x12EF5DDD;

    uint32_t magic = type_value;
    vorn::Vector<vorn::Owned<sdkmgr_list_load_entry>> entries{vorn::container::locked};
    vorn::Ref<vorn_critsec> entry_lock;               // makes finding or adding an entry one step
    std::atomic<sdkmgr_lists_store*> store{nullptr};  // opened on first need
    sdkmgr::lists::NameLock held_lock;                // from the sink's begin to its commit
    sdkmgr_lists_store_writer* writer = nullptr;
    sdkmgr_list_status_record report;
    uint32_t level_count = 0;  // of writes; 0: all levels
    uint8_t correlates = 0;
    uint8_t reload_after_write = 0;

    std::atomic<uint32_t> references{1};
    std::atomic<bool> updated{false};  // passed at releases; the last prunes the readers by it
};

// A zeroed context with one reference. No out: 0x90800001; no memory: 0x90800002.
vorn_result _sdkmgr_lists_load_ctx_create(sdkmgr_list_load_ctx** context);
// One reference back; the last releases every entry (readers with the updated flag of any release as prune flag), the
// writer, the held lock and the store. NULL answers 0.
vorn_result _sdkmgr_lists_load_ctx_release(sdkmgr_list_load_ctx* context, uint8_t updated);
void _sdkmgr_lists_load_ctx_addref(sdkmgr_list_load_ctx* context);

// The first entry of exactly that name, else a new one. 0x90800001 for no context, an empty name or no out.
vorn_result _sdkmgr_lists_load_entry_get(sdkmgr_list_load_ctx* context, const char* name,
                                         sdkmgr_list_load_entry** entry);

// Whether the data is a load context.
inline sdkmgr_list_load_ctx* sdkmgr_load_ctx_of(void* data) {
    auto* context = static_cast<sdkmgr_list_load_ctx*>(data);
    return context && context->magic == sdkmgr_list_load_ctx::type_value ? context : nullptr;
}

inline void vorn_dispose(sdkmgr_list_load_ctx* context) { _sdkmgr_lists_load_ctx_release(context, 0); }

// Opens the context's store (lists or correlates by its byte) unless it has one; `create` makes it when absent.
vorn_result _sdkmgr_lists_load_ctx_store_open(sdkmgr_list_load_ctx* context, uint8_t create);

// Whether the list store module runs: after it stopped, readers are gone and must not be touched. Set with the list
// manager's start and stop.
void _sdkmgr_lists_store_running_set(bool running);
