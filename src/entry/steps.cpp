#include "entry/steps.h"

#include "entry/tables.h"
#include "manager/environment/environment.h"
#include "manager/handles/table.h"
#include "manager/registry/registry.h"
#include "manager/state.h"
#include "manager/version.h"
#include "mervo/listmanager.h"
#include "runtime/core/sync.h"
#include "runtime/log/log.h"

VORN_SOURCE(manager, "mervo_manager");

namespace sdkmgr::entry {
namespace {

// A line of the manager without a source file, as the start and the stop write it.
template <class... Arguments>
void log_info(vorn::Package package, const char* format, Arguments... arguments) {
    if (const auto listener = vorn::log_listener(package, vorn::log_level::info)) {
        listener(0, nullptr, vorn::log_level::info, vorn::package_bits(package), format, arguments...);
    }
}

void log_start_line(vorn::Package package) {
    log_info(package, "Manager Initialize: Version %s  Built %s", version::full, version::build_date);
}

}  // namespace

vorn_result create_manager_lock() {
    vorn::Ref<vorn_critsec> lock;
    VORN_TRY(vorn_critsec_create(lock.out()));
    state::manager_lock.store(lock.take(), std::memory_order_release);
    return vorn::ok;
}

vorn_result enter_manager_lock() {
    if (vorn_critsec* lock = state::manager_lock.load(std::memory_order_acquire)) vorn_critsec_enter(lock);
    return vorn::ok;
}

vorn_result delete_manager_lock() {
    if (vorn_critsec* lock = state::manager_lock.exchange(nullptr)) {
        vorn_critsec_leave(lock);
        vorn_critsec_delete(lock);
    }
    return vorn::ok;
}

vorn_result start_interfaces() {
    VORN_TRY(_sdkmgr_interfaces_init());
    for (const auto registration : built_in_registrations) VORN_TRY(registration());
    return vorn::ok;
}

vorn_result register_empty_list_manager() {
    constexpr mervo_listmanager_interface empty{};
    return register_own(MERVO_LISTMANAGER_INTERFACE, empty);
}

vorn_result enter_manager_handle() {
    return _sdkmgr_handle_add(sdkmgr_no_owner(), manager_handle(), sdkmgr_handle_type::manager, nullptr);
}

vorn_result release_manager_handle() { return _sdkmgr_handle_release(manager_handle()); }

vorn_result release_idle_clients() { return _sdkmgr_handle_release_clients(false); }
vorn_result release_all_clients() { return _sdkmgr_handle_release_clients(true); }

vorn_result log_start() {
    log_start_line(vorn::Package::manager);
    return vorn::ok;
}

vorn_result read_environment() {
    _sdkmgr_env_read();
    return vorn::ok;
}

vorn_result read_diagnostics_environment() {
    if (_sdkmgr_env_diagnostics_read()) log_start_line(vorn::Package::validation);
    return vorn::ok;
}

vorn_result log_shutdown() {
    log_info(vorn::Package::manager, "Manager Shutdown");
    log_info(vorn::Package::validation, "Manager Shutdown");
    return vorn::ok;
}

}  // namespace sdkmgr::entry
