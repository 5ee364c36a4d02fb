// Usage statistics: records built as data trees, a worker that stores the ended ones and uploads a user's stored
// records, and the store they wait in.
#pragma once

#include <atomic>
#include <cstdint>

#include "mervo/stats.h"
#include "runtime/core/result.h"

struct vorn_hdo2_node;

// A scenario or an event. Kinds leave the nodes they do not use NULL.
struct mervo_stats_record_s {
    char* client_id = nullptr;  // a copy: the user may be gone when the worker stores the record
    char scenario_id[22] = {};  // scenarios only
    vorn_hdo2_node* scenario = nullptr;
    vorn_hdo2_node* event = nullptr;
    vorn_hdo2_node* occurrence = nullptr;
    uint64_t start_us = 0;  // events only
    std::atomic<uint32_t> references{1};
    std::atomic<uint32_t> ended{0};
};
using sdkmgr_stats_record = mervo_stats_record_s;

// Registers _mervo_stats_interface and makes the module's state; the ninth registration of the start.
vorn_result _sdkmgr_stats_interface_init();
// The teardown's step: stops the worker, drops what is queued, closes the store. Always 0.
vorn_result _sdkmgr_stats_interface_shutdown();

// Drops one reference; the last frees the record.
vorn_result _sdkmgr_stats_record_release(sdkmgr_stats_record* record);

// ---- Between the records and the worker ----

// Opens the store unless it is open; a failed opening is undone and tried again next time.
vorn_result _sdkmgr_stats_store_open();
// Starts the worker unless it runs.
vorn_result _sdkmgr_stats_worker_start();
bool _sdkmgr_stats_worker_running();
// Hands an ended record to the worker, with a reference of its own.
vorn_result _sdkmgr_stats_enqueue(sdkmgr_stats_record* record);

vorn_result _sdkmgr_stats_upload(mervo_user_handle user, uint8_t now, mervo_lookup_status_callback status, void* data);
vorn_result _sdkmgr_stats_upload_queue_user(mervo_user_handle user);

// mervo_queryopt_service_url and mervo_queryopt_network_intf, for the upload's look-up; other keys are refused.
vorn_result _sdkmgr_stats_option_set(const char* key, const char* value);

// The registration of the table, made by the module's start.
vorn_result _sdkmgr_stats_register();

namespace sdkmgr::stats {

// For tests: how long the worker waits for a signal before it stores what is queued, in milliseconds.
void wait_set(uint32_t milliseconds);

}  // namespace sdkmgr::stats
