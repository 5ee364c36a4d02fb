#include "manager/registry/registry.h"

#include <atomic>
#include <string_view>
#include <utility>

#include "manager/errors/errors.h"
#include "manager/handles/client.h"
#include "manager/handles/table.h"
#include "manager/registry/names.h"
#include "mervo/manager.h"
#include "runtime/containers/view.h"
#include "runtime/core/memory.h"
#include "runtime/core/sync.h"
#include "runtime/log/log.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_interfaces");

namespace sdkmgr::registry {
namespace {

// The lock exists while the registry does. Register and unregister hold it exclusively and allocate nothing under it;
// a query holds it shared while it runs a registration's capability slot and makes its instance, with the memory
// warning held back, since the warning calls the application, which may come back here.
constinit std::atomic<vorn_rwlock*> lock{nullptr};

// Every registration, in order; each holds the registry's reference of its record.
using Records = vorn::Chain<sdkmgr_interface_record, &sdkmgr_interface_record::link>;
constinit Records records;

void release_copy(const void* copy) { vorn_memory_free(const_cast<void*>(copy)); }

// The names of a registration, each once: canonical, implementation and the given one.
struct Names {
    std::string_view names[sdkmgr_interface_record::most_names];
    uint32_t count = 0;

    void add(std::string_view name) {
        if (name.empty()) return;
        for (uint32_t i = 0; i < count; ++i) {
            if (names[i] == name) return;
        }
        names[count++] = name;
    }

    uint64_t bytes() const {
        uint64_t total = 0;
        for (uint32_t i = 0; i < count; ++i) total += names[i].size() + 1;
        return total;
    }
};

bool is_named(const sdkmgr_interface_record& record, const char* name) {
    for (const char* own : record.names) {
        if (own && vorn_string_equal(own, name, true)) return true;
    }
    return false;
}

vorn_result check_size(const NameRow* row, uint64_t size) {
    if (size < slot_size) return VORN_FAIL(invalid_format);
    if (row && size != uint64_t{row->slots} * slot_size) return VORN_FAIL(invalid_format);
    return vorn::ok;
}

vorn_result hand_off(const NameRow& row, const void* table, uint64_t size) {
    VORN_TRY(check_size(&row, size));
    if (!row.handoff) return VORN_FAIL(unsupported);
    return row.handoff(table);
}

// A record with its copy of the table and of its names, holding its owner's memory.
vorn_result make_record(sdkmgr_client* owner, const NameRow* row, const void* table, uint64_t size, void* owner_context,
                        const Names& names, RecordRef& made) {
    auto record = vorn::create_with_tail<sdkmgr_interface_record>(size + names.bytes());
    if (!record) return VORN_FAIL(out_of_memory);
    char* copy = vorn::tail(record.get());
    vorn_memory_copy(copy, table, size);
    char* name_copies = copy + size;
    for (uint32_t i = 0; i < names.count; ++i) {
        record->names[i] = vorn::copy_terminated(name_copies, names.names[i]);
        name_copies += names.names[i].size() + 1;
    }

    record->size = size;
    record->owner_context = owner_context;
    record->getter = row ? row->getter : _sdkmgr_interfaces_default_get;
    if (row && row->capabilities_in_slot_1) {
        vorn_memory_copy(&record->capabilities, copy + slot_size, sizeof record->capabilities);
    }
    if (record->getter == _sdkmgr_interfaces_default_get) {
        const mervo_interface_release release = release_copy;
        vorn_memory_copy(copy, &release, sizeof release);
    }
    VORN_TRY(handles::hold_client(owner));
    record->owner = owner ? owner : sdkmgr_no_owner();
    record->table.store(copy, std::memory_order_release);
    made.reset(record.take());
    return vorn::ok;
}

bool matches(const sdkmgr_interface_record& record, uint32_t wanted, vorn_result& failure) {
    if (!record.capabilities) return true;
    uint32_t offered = 0;
    failure = record.capabilities(&offered);
    return failure == vorn::ok && (offered == 0 || wanted == 0 || (offered & wanted) == wanted);
}

}  // namespace
}  // namespace sdkmgr::registry

namespace registry = sdkmgr::registry;

vorn_result _sdkmgr_interfaces_register(sdkmgr_client* owner, const char* name, const char* implementation,
                                        const void* table, uint64_t size, void* owner_context,
                                        sdkmgr_interface_record** record) {
    const registry::NameRow* row = registry::find_name(vorn::view_of(name));
    if (row && row->handed_off) return _sdkmgr_error_map(registry::hand_off(*row, table, size));

    vorn_rwlock* lock = registry::lock.load(std::memory_order_acquire);
    if (!lock || vorn_string_is_empty(name) || !table) return VORN_FAIL(invalid_argument);
    VORN_TRY(registry::check_size(row, size));

    const std::string_view canonical = row && !row->filed_under.empty() ? row->filed_under : name;
    registry::Names names;
    names.add(canonical);
    names.add(vorn::view_of(implementation));
    names.add(name);
    sdkmgr::RecordRef made;
    VORN_TRY(_sdkmgr_error_map(registry::make_record(owner, row, table, size, owner_context, names, made)));

    sdkmgr_interface_record* entered = made.take();  // the registry's reference
    const vorn::WriteLock held(lock);
    registry::records.push_back(*entered);
    vorn::set_if_wanted(record, entered);
    return vorn::ok;
}

vorn_result _sdkmgr_interfaces_unregister(sdkmgr_interface_record* record, void** owner_context) {
    vorn_rwlock* lock = registry::lock.load(std::memory_order_acquire);
    if (!lock || !record) return VORN_FAIL(invalid_argument);

    sdkmgr::RecordRef dropped;
    {
        const vorn::WriteLock held(lock);
        // A record that is not registered may be gone: it is found by address, not read.
        if (!registry::records.contains(record)) return VORN_STATUS(not_found);
        registry::records.remove(*record);
        record->table.store(nullptr, std::memory_order_release);
        record->size.store(0, std::memory_order_relaxed);
        vorn::set_if_wanted(owner_context, record->owner_context);
        dropped.reset(record);
    }
    return vorn::ok;
}

vorn_result _sdkmgr_interfaces_query(const char* name, uint32_t capabilities, uint32_t index, void** interface) {
    vorn_rwlock* lock = registry::lock.load(std::memory_order_acquire);
    if (!lock || vorn_string_is_empty(name) || !interface) return VORN_FAIL(invalid_argument);

    vorn_result result = VORN_STATUS(not_found);
    {
        const vorn::PostponeMemoryWarning postponed;
        const vorn::ReadLock held(lock);
        uint32_t matched = 0;
        for (sdkmgr_interface_record& record : registry::records) {
            if (!registry::is_named(record, name)) continue;
            vorn_result failure = vorn::ok;
            if (!registry::matches(record, capabilities, failure)) {
                if (failure == vorn::ok) continue;
                result = failure;
                break;
            }
            if (matched++ != index) continue;

            void* got = nullptr;
            result = record.getter(&record, &got);
            if (result == vorn::ok) *interface = got;
            break;
        }
    }
    return VORN_REPORT(_sdkmgr_error_map(result));
}

vorn_result _sdkmgr_interfaces_default_get(sdkmgr_interface_record* record, void** interface) {
    if (!record || !interface) return VORN_FAIL(invalid_argument);
    const void* table = record->table.load(std::memory_order_acquire);
    if (!table) return VORN_FAIL(interface_deregistered);

    void* copy = vorn_memory_dup(table, record->size.load(std::memory_order_relaxed));
    if (!copy) return VORN_FAIL(out_of_memory);
    *interface = copy;
    return vorn::ok;
}

void _sdkmgr_interfaces_record_addref(sdkmgr_interface_record* record) {
    if (record) record->references.add();
}

void _sdkmgr_interfaces_record_release(sdkmgr_interface_record* record) {
    if (!record || !record->references.drop()) return;
    sdkmgr::clients::drop(record->owner);
    vorn::destroy(record);
}

void _sdkmgr_interfaces_client_addref(sdkmgr_client* client) {
    if (sdkmgr::clients::is_client(client)) client->in_use.fetch_add(1, std::memory_order_acq_rel);
}

void _sdkmgr_interfaces_client_unref(sdkmgr_client* client) {
    if (sdkmgr::clients::is_client(client)) client->in_use.fetch_sub(1, std::memory_order_acq_rel);
}

vorn_result _sdkmgr_interfaces_client_register(uint8_t package, const char* name,
                                               mervo_client_shutdown_callback on_shutdown, sdkmgr_client** client) {
    if (!client) return VORN_FAIL(invalid_argument);

    vorn::Guarded<sdkmgr_client, sdkmgr::clients::drop> made(sdkmgr::clients::create(on_shutdown));
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(_sdkmgr_error_map(vorn_log_register_package(package, name)));
    VORN_TRY(_sdkmgr_handle_add(sdkmgr_no_owner(), made.get(), sdkmgr_handle_type::client, nullptr));
    *client = made.take();
    return vorn::ok;
}

vorn_result _sdkmgr_interfaces_client_release(sdkmgr_client* client) {
    if (!client) return VORN_FAIL(invalid_argument);

    VORN_TRY(sdkmgr::handles::hold_client(client));
    const vorn::Guarded<sdkmgr_client, sdkmgr::clients::drop> held(client);
    if (client->in_use.load(std::memory_order_acquire) != 0) return VORN_FAIL(busy);
    return _sdkmgr_handle_release(client);
}

vorn_result _sdkmgr_interfaces_init() {
    vorn::Ref<vorn_rwlock> made;
    VORN_TRY(_sdkmgr_error_map(vorn_rwlock_create(made.out())));
    registry::lock.store(made.take(), std::memory_order_release);
    return vorn::ok;
}

vorn_result _sdkmgr_interfaces_shutdown() {
    const vorn::Ref<vorn_rwlock> lock(registry::lock.exchange(nullptr));
    while (sdkmgr_interface_record* record = registry::records.pop_front()) {
        _sdkmgr_interfaces_record_release(record);
    }
    return vorn::ok;
}

mervo_result mervo_manager_query_interface(const char* name, void** interface) {
    if (vorn_string_is_empty(name) || !interface) return VORN_FAIL(invalid_argument);
    return _sdkmgr_interfaces_query(name, 0, 0, interface);
}
