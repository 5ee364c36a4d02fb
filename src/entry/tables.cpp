#include "entry/tables.h"

#include <algorithm>

#include "datatree/hdo/hdo.h"
#include "datatree/hdo2/hdo2.h"
#include "entry/steps.h"
#include "kmo/core/kmo.h"
#include "kmo/values/lists.h"
#include "listmgr/api/frame.h"
#include "listmgr/install/install.h"
#include "listmgr/list.h"
#include "listmgr/listmgr.h"
#include "lists/package.h"
#include "lookup/content/provider.h"
#include "lookup/engine/engine.h"
#include "manager/errors/errors.h"
#include "manager/handles/table.h"
#include "manager/interfaces/iostream.h"
#include "manager/interfaces/serialization.h"
#include "manager/logging/logging.h"
#include "manager/registry/registry.h"
#include "manager/statistics/statistics.h"
#include "manager/storage/maintenance.h"
#include "manager/users/user.h"
#include "manager/users/userinfo.h"
#include "runtime/codec/blob.h"
#include "runtime/core/memory.h"
#include "runtime/core/process.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/thread.h"
#include "runtime/core/time.h"
#include "runtime/io/file.h"
#include "runtime/io/stream.h"
#include "runtime/log/log.h"
#include "runtime/text/string.h"
#include "service/content/content.h"
#include "service/query/query.h"

namespace sdkmgr::entry {
namespace {

namespace steps = vorn::steps;

constexpr vorn::Step support_start_table[] = {
    steps::stacktrace, steps::memory, steps::threads,     steps::stream,  steps::string,    steps::time,
    steps::hdo,        steps::hdo2,   steps::file_system, steps::logging, steps::datatypes, steps::data_encode,
    steps::utils,      steps::yelt,   steps::cds,         steps::lists,   steps::process,   steps::paths,
};

constexpr vorn_result (*const support_stop_table[])() = {
    vorn_paths_shutdown,      vorn_process_shutdown, vorn_time_shutdown,      vorn_lists_shutdown,
    vorn_cds_shutdown,        vorn_yelt_shutdown,    vorn_datatypes_shutdown, vorn_utils_shutdown,
    vorn_dataencode_shutdown, vorn_hdo_shutdown,     vorn_hdo2_shutdown,      vorn_fs_shutdown,
    vorn_string_shutdown,     vorn_stream_shutdown,  vorn_thread_shutdown,    vorn_stacktrace_shutdown,
    vorn_memory_shutdown,     vorn_log_shutdown,
};

// Each package that starts is stopped once.
constexpr bool stops_match_starts() {
    return std::ranges::size(support_start_table) == std::ranges::size(support_stop_table) &&
           std::ranges::all_of(support_start_table, [](const vorn::Step& step) {
               return std::ranges::count(support_stop_table, step.stop) == 1;
           });
}
static_assert(stops_match_starts());

constexpr Action manager_start_table[] = {
    {create_manager_lock},
    {start_interfaces},
    {_sdkmgr_logging_init},
    {_sdkmgr_user_init},
    {enter_manager_handle},
    {read_environment},
    {log_start},
    {read_diagnostics_environment},
};

// Data objects refresh a stale list through the list functions, which stand above them.
vorn_result start_lists() {
    if (const vorn_result result = _sdkmgr_lists_interface_init()) return result;
    if (const vorn_result result = _sdkmgr_kmo_listval_start()) {
        _sdkmgr_lists_interface_shutdown();
        return result;
    }
    _sdkmgr_kmo_list_lender_set(&sdkmgr_lists_lender);
    _sdkmgr_kmo_list_refresh_set(_sdkmgr_lists_list_refresh);
    return vorn::ok;
}

vorn_result stop_lists() {
    _sdkmgr_kmo_list_refresh_set(nullptr);
    _sdkmgr_kmo_list_lender_set(nullptr);
    _sdkmgr_kmo_listval_shutdown();
    return _sdkmgr_lists_interface_shutdown();
}

// The look-up provider fetches the list manager's interface and those before it.
constexpr vorn_result (*const registration_table[])() = {
    _sdkmgr_handlemanager_init,
    _sdkmgr_errorinfo_init,
    _sdkmgr_serialization_init,
    _sdkmgr_userinfo_init,
    _sdkmgr_iostream_init,
    _sdkmgr_kmo_interface_init,
    _sdkmgr_stats_interface_init,
    start_lists,
    _sdkmgr_edb_installer_register,
    _sdkmgr_lookup_yelt_init,
    _sdkmgr_cds_interface_init,
    // The local-database consumers come after every other registration.
    _sdkmgr_lists_edb_consumer_register,
    _sdkmgr_correlates_edb_consumer_register,
};

constexpr Action teardown_table[] = {
    {_sdkmgr_stats_interface_shutdown},
    {_sdkmgr_storage_maintenance_stop},
    // The content and query caches hold a storage interface, which keeps the storage provider's client busy.
    {_sdkmgr_cds_interface_shutdown},
    {_sdkmgr_lookup_yelt_shutdown},
    // Before the lists package stops: lists that are left over then no longer touch the store.
    {stop_lists},
    {release_idle_clients},
    {log_shutdown},
    {enter_manager_lock},
    {release_all_clients},
    {_sdkmgr_kmo_interface_shutdown},
    {_sdkmgr_interfaces_shutdown},
    {.run = release_manager_handle, .final_only = true},
    {_sdkmgr_handlemanager_shutdown},
    {_sdkmgr_logging_shutdown},
    {_sdkmgr_user_shutdown},
    {delete_manager_lock},
};

}  // namespace

const std::span<const vorn::Step> support_starts = support_start_table;
const std::span<vorn_result (*const)()> support_stops = support_stop_table;
const std::span<const Action> manager_starts = manager_start_table;
const std::span<vorn_result (*const)()> built_in_registrations = registration_table;
const std::span<const Action> teardown = teardown_table;

}  // namespace sdkmgr::entry
