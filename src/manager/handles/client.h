// An interface client, a sibling library's owner of registrations and handles, and the entries of the handle table.
// Its handle is its address.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/handles/types.h"
#include "runtime/core/atomic.h"
#include "runtime/core/chain.h"

namespace sdkmgr::handles {

// One entry of the handle table.
struct Record {
    const void* handle = nullptr;
    sdkmgr_handle_type type{};
    uint32_t references = 1;  // under its shard's lock
    sdkmgr_handle_destructor destructor = nullptr;
    sdkmgr_client* owner = nullptr;  // or sdkmgr_no_owner()

    Record* next_in_bucket = nullptr;  // under its shard's lock
    bool in_table = false;             // under its shard's lock: whoever clears it destroys the entry
    bool in_chain = false;             // under its owner's lock
    vorn::Link<Record> owned_link{};   // under its owner's lock
};

}  // namespace sdkmgr::handles

struct mervo_client {
    static constexpr auto type_value = sdkmgr_handle_type::client;

    sdkmgr_handle_type type = type_value;
    std::atomic<uint32_t> owned{0};   // handles entered with this client as owner and still there
    std::atomic<uint32_t> in_use{0};  // instances of its interfaces that wrappers hold
    mervo_client_shutdown_callback on_shutdown = nullptr;

    // The memory goes with the last reference: its own entry in the handle table holds one, and so does every handle
    // entry and registration that names the client.
    vorn::RefCount memory;

    // Under `lock`: the handles it owns, and whether it may still own more. The lock comes before a shard's.
    uint32_t lock = 0;
    bool closed = false;
    vorn::Chain<sdkmgr::handles::Record, &sdkmgr::handles::Record::owned_link> owned_handles{};

    // Under the lock of the list of clients, which the teardown's sweep walks.
    bool listed = false;
    vorn::Link<mervo_client> listed_link{};
};

namespace sdkmgr::clients {

// A new client with its memory reference, not yet entered. NULL when memory runs out.
sdkmgr_client* create(mervo_client_shutdown_callback on_shutdown);

// Another reference on the client's memory, for a record that names it. sdkmgr_no_owner() and NULL are ignored.
void hold(sdkmgr_client* client);
void drop(sdkmgr_client* client);

// Whether `owner` stands for a client rather than for nobody.
inline bool is_client(const sdkmgr_client* owner) { return owner && owner != sdkmgr_no_owner(); }

}  // namespace sdkmgr::clients
