#include "manager/logging/files.h"

#include <atomic>
#include <utility>

#include "manager/errors/errors.h"
#include "manager/logging/logging.h"
#include "manager/version.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/bytes.h"
#include "runtime/core/memory.h"
#include "runtime/log/channel.h"
#include "runtime/os.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_logging");

namespace sdkmgr::logging {
namespace {

constexpr uint16_t id_count = vorn::log::id_count;

constinit std::atomic<vorn_critsec*> lock{nullptr};
constinit std::atomic<bool> open{false};
constinit std::atomic<bool> asynchronous_default{true};

// From a path to its channel; only under `lock`. The channels are closed by hand, once no sink can be writing to them.
constinit vorn::Global<vorn::Table<vorn_log_channel>> paths{
    vorn::os::paths_fold_case ? 0U : vorn::container::case_sensitive};

// The sink's view. A reader counts itself in the slot of the current epoch; a writer that replaces the snapshot moves
// the epoch on and waits until the slot of the one before is empty.
constinit std::atomic<Files*> snapshot{nullptr};
constinit std::atomic<uint32_t> epoch{0};
constinit std::atomic<uint32_t> readers[2] = {};

// For each package, the levels that some file takes.
constinit std::atomic<uint32_t> taken_levels[id_count] = {};

// Under `lock`: what the files of the snapshot take, for the test that comes before any formatting.
void recount() {
    const Files* files = snapshot.load();
    for (uint16_t id = 0; id < id_count; ++id) {
        uint32_t levels = 0;
        for (uint32_t i = 0; files && i < files->count; ++i) levels |= files->channels[i]->masks[id].load();
        taken_levels[id].store(levels & vorn::log_option::levels);
    }
}

// Replaces the snapshot and waits until no sink can hold the one before, which it frees.
void replace(Files* next) {
    const vorn::Owned<Files> previous(snapshot.exchange(next));
    const uint32_t draining = epoch.fetch_add(1) & 1;
    while (readers[draining].load() != 0) vorn::os::yield();
    recount();
}

// Under `lock`. The snapshot of the table without `leaving`: NULL when no file is left.
vorn_result snapshot_of_table(const vorn_log_channel* leaving, vorn::Owned<Files>& made) {
    uint32_t count = 0;
    for (auto [path, channel] : paths) count += channel != leaving ? 1 : 0;
    if (count == 0) return vorn::ok;
    made = vorn::create_with_tail<Files>(uint64_t{count} * vorn::size_of<vorn_log_channel*>);
    if (!made) return VORN_FAIL(out_of_memory);
    for (auto [path, channel] : paths) {
        if (channel != leaving && made->count < count) made->channels[made->count++] = channel;
    }
    return vorn::ok;
}

// Under `lock`. Publishes the snapshot of the table.
vorn_result publish() {
    vorn::Owned<Files> next;
    VORN_TRY(snapshot_of_table(nullptr, next));
    replace(next.take());
    return vorn::ok;
}

// Under `lock`: takes the path out of the table and closes its channel once no sink writes to it. The sink's view
// without it is made first: while that cannot be, the file stays open and in the table, and the sink may still write.
vorn_result remove(const char* path, vorn_log_channel* channel) {
    vorn::Owned<Files> next;
    if (const vorn_result result = snapshot_of_table(channel, next)) {
        recount();  // for the masks that are left on it
        return result;
    }
    const vorn_result removed = paths.remove(path);
    replace(next.take());
    vorn_log_close(channel);
    return removed;
}

vorn_result enable(const char* path, uint16_t package, uint32_t mask, uint32_t options, uint64_t max_size,
                   bool archive) {
    vorn_log_channel* channel = paths.find(path);
    vorn_log_channel* opened = nullptr;
    if (!channel) {
        const bool asynchronous = !(options & vorn::log_option::synchronous) && asynchronous_default.load();
        const char* header = asynchronous ? sdkmgr::version::log_header : sdkmgr::version::log_header_sync;
        VORN_TRY(vorn_log_open(&opened, path, max_size, (options & vorn::log_option::daily) != 0, archive, asynchronous,
                               header));
        if (const vorn_result result = paths.insert(path, opened)) {
            vorn_log_close(opened);
            return result;
        }
        channel = opened;
    }
    vorn_result result = vorn_log_enable_package(channel, package, mask);
    if (result == vorn::ok) result = vorn_log_set_callback(_sdkmgr_log_sink, package, mask);
    if (result == vorn::ok) result = opened ? publish() : (recount(), vorn::ok);
    if (result != vorn::ok && opened) {
        // The sink has never seen it.
        paths.remove(path);
        vorn_log_close(opened);
    }
    return result;
}

}  // namespace

Reading::Reading() {
    for (;;) {
        slot_ = epoch.load() & 1;
        readers[slot_].fetch_add(1);
        if ((epoch.load() & 1) == slot_) break;
        readers[slot_].fetch_sub(1);
    }
    files_ = snapshot.load();
}

Reading::~Reading() { readers[slot_].fetch_sub(1); }

bool table_open() { return open.load(std::memory_order_acquire); }

bool files_take(uint16_t package, uint32_t level) {
    return package >= id_count || (taken_levels[package].load(std::memory_order_relaxed) & level) != 0;
}

vorn_result open_table() {
    vorn::Ref<vorn_critsec> made;
    VORN_TRY(vorn_critsec_create(made.out()));
    lock.store(made.take());
    open.store(true, std::memory_order_release);
    return vorn::ok;
}

void close_table() {
    const vorn::Ref<vorn_critsec> held_lock(lock.exchange(nullptr));
    if (!held_lock) return;

    const vorn::Lock held(held_lock.get());
    open.store(false, std::memory_order_release);
    replace(nullptr);
    for (auto [path, channel] : paths) vorn_log_close(channel);
    paths.reset();
    // A sibling library may keep the logging package running: its own channels are then written as before.
    vorn_log_set_callback(vorn_log_dispatch, vorn_package_group::all, 0);
}

vorn_result disable(const char* path, uint16_t package) {
    const vorn::Lock held(lock.load());
    if (!table_open()) return VORN_FAIL(not_initialized);
    vorn_log_channel* channel = paths.find(path);
    if (!channel) return VORN_FAIL(not_found);

    VORN_TRY(_sdkmgr_error_map(vorn_log_disable_package(channel, package)));
    bool enabled = false;
    if (vorn_log_channel_is_enabled(channel, &enabled) == vorn::ok && enabled) {
        recount();
        return vorn::ok;
    }
    return _sdkmgr_error_map(remove(path, channel));
}

}  // namespace sdkmgr::logging

vorn_result _sdkmgr_log_file_enable(const char* path, uint16_t package, uint32_t levels, uint32_t options,
                                    uint64_t max_size, bool archive) {
    namespace logging = sdkmgr::logging;
    const vorn::Lock held(logging::lock.load());
    if (!logging::table_open()) return VORN_FAIL(not_initialized);
    return _sdkmgr_error_map(logging::enable(path, package, levels | options, options, max_size, archive));
}

void _sdkmgr_logging_async_set(bool asynchronous) { sdkmgr::logging::asynchronous_default.store(asynchronous); }
