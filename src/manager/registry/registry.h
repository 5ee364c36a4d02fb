// The interface registry: named tables of functions that components and sibling libraries publish and fetch.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/handles/types.h"
#include "runtime/core/atomic.h"
#include "runtime/core/chain.h"
#include "runtime/core/guards.h"

struct mervo_interface_record;
using sdkmgr_interface_record = mervo_interface_record;

// Makes what a query hands out: a copy of the table, or a wrapper over a provider. Runs under the registry's lock, so
// it must not register or unregister.
using sdkmgr_interface_getter = vorn_result (*)(sdkmgr_interface_record* record, void** interface);

// A provider's capability word, its slot 1.
using sdkmgr_capability_function = vorn_result (*)(uint32_t* capabilities);

// One registration. It lives while the registry or a wrapper instance holds a reference.
struct mervo_interface_record {
    vorn::RefCount references;                // the registry's, and one for each holder
    std::atomic<const void*> table{nullptr};  // the copy behind the record; NULL once unregistered
    std::atomic<uint64_t> size{0};            // in bytes; 0 once unregistered
    void* owner_context = nullptr;
    sdkmgr_interface_getter getter = nullptr;
    sdkmgr_capability_function capabilities = nullptr;
    sdkmgr_client* owner = nullptr;  // a client or sdkmgr_no_owner(); its memory is held

    // The registry's own, under its lock: the names it is found by (copies behind the table's), and its place in the
    // order of registration.
    static constexpr uint32_t most_names = 3;
    const char* names[most_names] = {};
    vorn::Link<mervo_interface_record> link{};

    // The table that a wrapper calls, or NULL once unregistered.
    template <class Table>
    const Table* provider() const {
        return static_cast<const Table*>(table.load(std::memory_order_acquire));
    }
};

// ---- The slots of the manager handle ----

vorn_result _sdkmgr_interfaces_client_register(uint8_t package, const char* name,
                                               mervo_client_shutdown_callback on_shutdown, sdkmgr_client** client);
vorn_result _sdkmgr_interfaces_client_release(sdkmgr_client* client);

// Copies `table` into a new record and files it under its names. `record` may be NULL.
vorn_result _sdkmgr_interfaces_register(sdkmgr_client* owner, const char* name, const char* implementation,
                                        const void* table, uint64_t size, void* owner_context,
                                        sdkmgr_interface_record** record);
vorn_result _sdkmgr_interfaces_unregister(sdkmgr_interface_record* record, void** owner_context);

// The `index`-th registration under `name` that has the capabilities, from 0; 0x10800003 when there is none.
vorn_result _sdkmgr_interfaces_query(const char* name, uint32_t capabilities, uint32_t index, void** interface);

// ---- For wrappers ----

// The count of a client's interface instances in use; sdkmgr_no_owner() is ignored.
void _sdkmgr_interfaces_client_addref(sdkmgr_client* client);
void _sdkmgr_interfaces_client_unref(sdkmgr_client* client);

// A reference on a record, for a wrapper instance or a handle that calls its provider.
void _sdkmgr_interfaces_record_addref(sdkmgr_interface_record* record);
void _sdkmgr_interfaces_record_release(sdkmgr_interface_record* record);

// The copy getter: a new block with the record's table, whose slot 0 frees it.
vorn_result _sdkmgr_interfaces_default_get(sdkmgr_interface_record* record, void** interface);

// The registry lives from the start chain to the teardown.
vorn_result _sdkmgr_interfaces_init();
vorn_result _sdkmgr_interfaces_shutdown();

namespace sdkmgr {

struct ReleaseRecord {
    void operator()(sdkmgr_interface_record* record) const { _sdkmgr_interfaces_record_release(record); }
};

// Owns one reference on a record.
using RecordRef = vorn::Guard<sdkmgr_interface_record, ReleaseRecord>;

// Registers a table of the library's own under its name, with no owner; queries hand out copies.
template <class Table>
vorn_result register_own(const char* name, const Table& table) {
    return _sdkmgr_interfaces_register(sdkmgr_no_owner(), name, nullptr, &table, sizeof table, nullptr, nullptr);
}

// Another reference on a record that the caller holds already.
inline RecordRef share(sdkmgr_interface_record* record) {
    _sdkmgr_interfaces_record_addref(record);
    return RecordRef(record);
}

// A provider's table for the length of one call: empty once the record has been unregistered. Holders of the record
// call through it; unregistering does not wait for calls in flight.
template <class Table>
class [[nodiscard]] SharedHold {
public:
    explicit SharedHold(const sdkmgr_interface_record& record) : table_(record.provider<Table>()) {}

    explicit operator bool() const { return table_ != nullptr; }
    const Table& operator*() const { return *table_; }
    const Table* operator->() const { return table_; }

private:
    const Table* table_;
};

}  // namespace sdkmgr

namespace sdkmgr {

// The static table behind the manager handle.
const mervo_manager_interface* manager_handle();

}  // namespace sdkmgr
