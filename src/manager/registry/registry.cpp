#include "manager/registry/registry.h"

#include <atomic>
#include <string_view>
#include <utility>

#include "manager/errors/errors.h"
#include "manager/handles/client.h"
#include "manager/handles/table.h"
#include "manager/registry/names.h"
#include "mervo/manager.h"
#include "runtime/containers/hashmap.h"
#include "runtime/containers/hashtable.h"
#include "runtime/core/memory.h"
#include "runtime/log/log.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_interfaces");

namespace sdkmgr::registry {
namespace {

// The lock exists while the registry does. Register and unregister hold it exclusively, queries shared.
constinit std::atomic<vorn_rwlock*> lock{nullptr};

// From a name, in any letter case, to its records in order of registration. The records are borrowed from `records`.
constinit vorn::Global<vorn::Table<sdkmgr_interface_record>> names{vorn::container::multi_value};

// Holds the registry's reference of every record.
constinit vorn::Global<vorn::Map64<RecordRef>> records;

void release_copy(const void* copy) { vorn_memory_free(const_cast<void*>(copy)); }

// Files the record under `name` unless it is filed there already by this registration.
vorn_result file_under(std::string_view name, sdkmgr_interface_record* record, std::string_view filed[3],
                       uint32_t& count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (filed[i] == name) return vorn::ok;
    }
    char key[256];
    if (name.size() >= sizeof key) return VORN_FAIL(invalid_argument);
    VORN_TRY(names.insert(vorn::copy_terminated(key, name), record));
    filed[count++] = name;
    return vorn::ok;
}

// Under the exclusive lock. Takes the record out of every name it is filed under.
void unfile(const sdkmgr_interface_record* record) {
    for (uint32_t index = 0; index < names.size();) {
        if (names.at(index).value == record) {
            names.remove_at(index);
        } else {
            ++index;
        }
    }
}

vorn_result file(sdkmgr_interface_record* record, std::string_view canonical, const char* implementation,
                 const char* given) {
    std::string_view filed[3];
    uint32_t count = 0;
    VORN_TRY(file_under(canonical, record, filed, count));
    if (!vorn_string_is_empty(implementation)) VORN_TRY(file_under(implementation, record, filed, count));
    return file_under(given, record, filed, count);
}

vorn_result check_size(const NameRow* row, uint64_t size) {
    if (size < slot_size) return VORN_FAIL(invalid_format);
    if (row && size != uint64_t{row->slots} * slot_size) return VORN_FAIL(invalid_format);
    return vorn::ok;
}

vorn_result hand_off(const NameRow& row, const void* table, uint64_t size) {
    VORN_TRY(check_size(&row, size));
    if (!row.handoff) return VORN_FAIL(unsupported);
    if (!table) return VORN_FAIL(invalid_argument);
    return row.handoff(table);
}

// A record with its copy of the table, holding its owner's memory.
vorn_result make_record(sdkmgr_client* owner, const NameRow* row, const void* table, uint64_t size, void* owner_context,
                        RecordRef& made) {
    auto record = vorn::create_with_tail<sdkmgr_interface_record>(size);
    if (!record) return VORN_FAIL(out_of_memory);
    char* copy = vorn::tail(record.get());
    vorn_memory_copy(copy, table, size);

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

// Under the exclusive lock.
vorn_result enter(RecordRef record, std::string_view canonical, const char* implementation, const char* given,
                  sdkmgr_interface_record** out) {
    sdkmgr_interface_record* entered = record.get();
    VORN_TRY(records.insert(vorn::address_key(entered), std::move(record)));
    if (const vorn_result result = file(entered, canonical, implementation, given)) {
        unfile(entered);
        records.remove(vorn::address_key(entered));
        return result;
    }
    vorn::set_if_wanted(out, entered);
    return vorn::ok;
}

bool matches(sdkmgr_interface_record& record, uint32_t wanted, vorn_result& failure) {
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

    sdkmgr::RecordRef made;
    VORN_TRY(_sdkmgr_error_map(registry::make_record(owner, row, table, size, owner_context, made)));
    const std::string_view canonical = row && !row->filed_under.empty() ? row->filed_under : name;

    // The memory warning may call the application, which may come back to the registry.
    const vorn::PostponeMemoryWarning postponed;
    const vorn::WriteLock held(lock);
    return _sdkmgr_error_map(registry::enter(std::move(made), canonical, implementation, name, record));
}

vorn_result _sdkmgr_interfaces_unregister(sdkmgr_interface_record* record, void** owner_context) {
    vorn_rwlock* lock = registry::lock.load(std::memory_order_acquire);
    if (!lock || !record) return VORN_FAIL(invalid_argument);

    const vorn::WriteLock held(lock);
    if (!registry::records.find(vorn::address_key(record))) return _sdkmgr_error_map(vorn::container::absent);
    record->table.store(nullptr, std::memory_order_release);
    record->size.store(0, std::memory_order_relaxed);
    vorn::set_if_wanted(owner_context, record->owner_context);
    registry::unfile(record);
    registry::records.remove(vorn::address_key(record));
    return vorn::ok;
}

vorn_result _sdkmgr_interfaces_query(const char* name, uint32_t capabilities, uint32_t index, void** interface) {
    vorn_rwlock* lock = registry::lock.load(std::memory_order_acquire);
    if (!lock || vorn_string_is_empty(name) || !interface) return VORN_FAIL(invalid_argument);

    const vorn::PostponeMemoryWarning postponed;
    const vorn::ReadLock held(lock);
    uint32_t matched = 0;
    for (sdkmgr_interface_record* record : registry::names.values(name)) {
        vorn_result failure = vorn::ok;
        if (!registry::matches(*record, capabilities, failure)) {
            if (failure != vorn::ok) return VORN_REPORT(_sdkmgr_error_map(failure));
            continue;
        }
        if (matched++ != index) continue;

        void* got = nullptr;
        const vorn_result result = record->getter(record, &got);
        if (result == vorn::ok) *interface = got;
        return VORN_REPORT(_sdkmgr_error_map(result));
    }
    return VORN_STATUS(not_found);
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
    vorn::Ref<vorn_rwlock> lock(registry::lock.exchange(nullptr));
    registry::names.reset();
    registry::records.reset();
    return vorn::ok;
}

mervo_result mervo_manager_query_interface(const char* name, void** interface) {
    if (vorn_string_is_empty(name) || !interface) return VORN_FAIL(invalid_argument);
    return _sdkmgr_interfaces_query(name, 0, 0, interface);
}
