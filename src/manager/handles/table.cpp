// The table is split into shards by the address's hash, each a small chained hash table under a spin lock of its own,
// so that threads working on different handles seldom meet. Each client chains the entries that it owns, so that
// releasing it visits just those. Lock order: the list of clients, then a client's lock, then a shard's.
#include "manager/handles/table.h"

#include <algorithm>
#include <atomic>
#include <span>
#include <utility>

#include "manager/handles/client.h"
#include "runtime/containers/hashmap.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"
#include "runtime/core/sync.h"

VORN_SOURCE(manager, "sdkmgr_intf_handles");

namespace sdkmgr::handles {
namespace {

constexpr uint32_t shard_bits = 12;
constexpr uint32_t shard_count = 1U << shard_bits;
constexpr uint32_t inline_buckets = 4;
constexpr uint32_t entries_per_bucket = 2;  // before a shard doubles its buckets

// Under a lock nothing is reported, since a report may call the application, which may come back here: these are
// reported once the lock is left.
constexpr vorn_result not_entered = vorn::failure(vorn::Package::manager, vorn::Message::invalid_handle);
constexpr vorn_result other_kind = vorn::failure(vorn::Package::manager, vorn::Message::wrong_handle_type);
constexpr vorn_result entered_already = vorn::container::key_taken;

// One cache line.
struct Shard {
    uint32_t lock = 0;
    uint32_t count = 0;
    uint32_t mask = inline_buckets - 1;
    Record** heap_buckets = nullptr;  // NULL while the inline ones serve
    Record* inline_bucket[inline_buckets] = {};

    std::span<Record*> buckets() { return {heap_buckets ? heap_buckets : inline_bucket, mask + 1}; }
};
static_assert(sizeof(Shard) <= 64);

struct alignas(64) PaddedShard : Shard {};

constinit PaddedShard shards[shard_count];

using Clients = vorn::Chain<mervo_client, &mervo_client::listed_link>;
constinit uint32_t clients_lock = 0;
constinit Clients clients;

uint64_t hash_of(const void* handle) { return (vorn::address_key(handle) >> 3) * 0x9E3779B97F4A7C15ULL; }

Shard& shard_of(const void* handle) { return shards[hash_of(handle) >> (64 - shard_bits)]; }

Record*& bucket_of(Shard& shard, const void* handle) {
    return shard.buckets()[static_cast<uint32_t>(hash_of(handle) >> 20) & shard.mask];
}

// Under the shard's lock. The address of the link that points to the entry, or to NULL when it is absent.
Record** link_to(Shard& shard, const void* handle) {
    Record** link = &bucket_of(shard, handle);
    while (*link && (*link)->handle != handle) link = &(*link)->next_in_bucket;
    return link;
}

Record* find(Shard& shard, const void* handle) { return *link_to(shard, handle); }

// Under the shard's lock. Doubles the buckets when they are crowded; when memory is short the chains just grow.
void grow(Shard& shard) {
    if (shard.count <= (shard.mask + 1) * entries_per_bucket) return;

    const vorn::PostponeMemoryWarning postponed;  // the warning may log, and logging may come back here
    const uint32_t bucket_count = (shard.mask + 1) * 2;
    vorn::Block<Record*> grown = vorn::allocate<Record*>(bucket_count);
    if (!grown) return;
    std::ranges::fill_n(grown.get(), bucket_count, nullptr);

    const std::span<Record*> old = shard.buckets();
    vorn::Block<Record*> old_heap(std::exchange(shard.heap_buckets, grown.take()));
    shard.mask = bucket_count - 1;
    for (Record* chain : old) {
        while (Record* record = chain) {
            chain = std::exchange(record->next_in_bucket, nullptr);
            Record*& bucket = bucket_of(shard, record->handle);
            record->next_in_bucket = std::exchange(bucket, record);
        }
    }
    if (!old_heap) std::ranges::fill(shard.inline_bucket, nullptr);
}

// Under the shard's lock.
void insert(Shard& shard, Record& record) {
    Record*& bucket = bucket_of(shard, record.handle);
    record.next_in_bucket = std::exchange(bucket, &record);
    record.in_table = true;
    ++shard.count;
    grow(shard);
}

// Under the shard's lock.
void unlink(Shard& shard, Record& record) {
    Record** link = link_to(shard, record.handle);
    *link = record.next_in_bucket;
    record.next_in_bucket = nullptr;
    record.in_table = false;
    --shard.count;
}

// Takes the entry of `handle` out of the table when `decide` says so, under the shard's lock. NULL when it stays.
template <class Decide>
Record* take_out(const void* handle, Decide decide, vorn_result* found) {
    Shard& shard = shard_of(handle);
    const vorn::SpinLock held(shard.lock);
    Record* record = find(shard, handle);
    *found = record ? vorn::ok : not_entered;
    if (!record || !decide(*record)) return nullptr;
    unlink(shard, *record);
    return record;
}

sdkmgr_client* client_of(const Record& record) { return static_cast<sdkmgr_client*>(const_cast<void*>(record.handle)); }

void join_client_list(sdkmgr_client& client) {
    const vorn::SpinLock held(clients_lock);
    clients.push_back(client);
    client.listed = true;
}

void leave_client_list(sdkmgr_client& client) {
    const vorn::SpinLock held(clients_lock);
    if (std::exchange(client.listed, false)) clients.remove(client);
}

// The owner's side of an entry that has left the table.
void leave_owner(Record& record) {
    sdkmgr_client* owner = record.owner;
    if (!clients::is_client(owner)) return;
    {
        const vorn::SpinLock held(owner->lock);
        if (std::exchange(record.in_chain, false)) owner->owned_handles.remove(record);
    }
    owner->owned.fetch_sub(1, std::memory_order_relaxed);
    clients::drop(owner);
}

// Ends an entry that the caller took out of the table, outside every lock.
void finish(Record* taken, bool run_destructor) {
    const vorn::Owned<Record> record(taken);
    if (record->type == sdkmgr_handle_type::client) {
        sdkmgr_client* client = client_of(*record);
        leave_client_list(*client);
        if (run_destructor) _sdkmgr_handle_destroy_owned(client);
        leave_owner(*record);
        clients::drop(client);  // the reference of its own entry
        return;
    }
    if (run_destructor && record->destructor) record->destructor(const_cast<void*>(record->handle));
    leave_owner(*record);
}

// The owner as an entry may name it: a client that is entered, whose memory is then held for the entry.
vorn_result hold_owner(sdkmgr_client* owner) {
    if (!clients::is_client(owner)) return vorn::ok;

    Shard& shard = shard_of(owner);
    const vorn::SpinLock held(shard.lock);
    const Record* record = find(shard, owner);
    if (!record) return not_entered;
    if (record->type != sdkmgr_handle_type::client) return other_kind;
    clients::hold(owner);
    return vorn::ok;
}

vorn_result enter(Record& record) {
    Shard& shard = shard_of(record.handle);
    const vorn::SpinLock held(shard.lock);
    if (find(shard, record.handle)) return entered_already;
    insert(shard, record);
    return vorn::ok;
}

vorn_result enter_owned(sdkmgr_client& owner, Record& record) {
    const vorn::SpinLock held(owner.lock);
    if (owner.closed) return not_entered;
    if (const vorn_result result = enter(record)) return result;
    owner.owned_handles.push_back(record);
    record.in_chain = true;
    owner.owned.fetch_add(1, std::memory_order_relaxed);
    return vorn::ok;
}

// The next client of the sweep's choice, with its memory held, or NULL: an idle one, or with `force` any.
sdkmgr_client* pick_client(bool force) {
    const vorn::SpinLock held(clients_lock);
    sdkmgr_client* chosen = nullptr;
    for (sdkmgr_client& client : clients) {
        if (client.in_use.load(std::memory_order_acquire) == 0) {
            chosen = &client;
            break;
        }
        if (force && !chosen) chosen = &client;
    }
    if (!chosen) return nullptr;
    clients.remove(*chosen);
    chosen->listed = false;
    clients::hold(chosen);
    return chosen;
}

}  // namespace

uint64_t count() {
    uint64_t total = 0;
    for (Shard& shard : shards) {
        const vorn::SpinLock held(shard.lock);
        total += shard.count;
    }
    return total;
}

vorn_result hold_client(sdkmgr_client* client) { return VORN_REPORT(hold_owner(client)); }

}  // namespace sdkmgr::handles

namespace handles = sdkmgr::handles;
namespace clients = sdkmgr::clients;

vorn_result _sdkmgr_handle_add(sdkmgr_client* owner, const void* handle, sdkmgr_handle_type type,
                               sdkmgr_handle_destructor destructor) {
    if (!handle) return VORN_FAIL(invalid_argument);

    auto record = vorn::create<handles::Record>();
    if (!record) return VORN_FAIL(out_of_memory);
    record->handle = handle;
    record->type = type;
    record->destructor = destructor;
    record->owner = owner ? owner : sdkmgr_no_owner();

    owner = record->owner;
    VORN_TRY(handles::hold_client(owner));
    vorn::Finally owner_held([owner] { clients::drop(owner); });  // the entry's hold, once it is in

    // A client joins the sweep's list before it can be found, so that whoever removes its entry finds it listed.
    sdkmgr_client* client = type == sdkmgr_handle_type::client ? handles::client_of(*record) : nullptr;
    if (client) handles::join_client_list(*client);
    vorn::Finally listed([client] {
        if (client) handles::leave_client_list(*client);
    });

    if (const vorn_result result =
            clients::is_client(owner) ? handles::enter_owned(*owner, *record) : handles::enter(*record)) {
        return VORN_REPORT(result);
    }
    owner_held.cancel();
    listed.cancel();
    static_cast<void>(record.take());
    return vorn::ok;
}

vorn_result _sdkmgr_handle_validate(const void* handle, sdkmgr_handle_type type) {
    if (!handle) return VORN_FAIL(invalid_argument);

    vorn_result result = vorn::ok;
    {
        handles::Shard& shard = handles::shard_of(handle);
        const vorn::SpinLock held(shard.lock);
        const handles::Record* record = handles::find(shard, handle);
        if (!record) {
            result = handles::not_entered;
        } else if (type != sdkmgr_handle_type::any && record->type != type) {
            result = handles::other_kind;
        }
    }
    return VORN_REPORT(result);
}

vorn_result _sdkmgr_handle_addref(const void* handle) {
    vorn_result result = handles::not_entered;
    {
        handles::Shard& shard = handles::shard_of(handle);
        const vorn::SpinLock held(shard.lock);
        if (handles::Record* record = handle ? handles::find(shard, handle) : nullptr) {
            ++record->references;
            result = vorn::ok;
        }
    }
    return VORN_REPORT(result);
}

vorn_result _sdkmgr_handle_release(const void* handle) {
    if (!handle) return vorn::ok;

    vorn_result found = vorn::ok;
    handles::Record* last = handles::take_out(
        handle, [](handles::Record& record) { return --record.references == 0; }, &found);
    if (last) handles::finish(last, true);
    return VORN_REPORT(found);
}

vorn_result _sdkmgr_handle_destroy_owned(sdkmgr_client* client) {
    if (!clients::is_client(client)) return vorn::ok;

    for (;;) {
        handles::Record* mine = nullptr;
        {
            const vorn::SpinLock held(client->lock);
            client->closed = true;
            handles::Record* record = client->owned_handles.pop_front();
            if (!record) break;
            record->in_chain = false;

            handles::Shard& shard = handles::shard_of(record->handle);
            const vorn::SpinLock shard_held(shard.lock);
            // An entry that has left the table already is being ended by whoever took it out.
            if (record->in_table) {
                handles::unlink(shard, *record);
                mine = record;
            }
        }
        if (mine) handles::finish(mine, true);
    }
    return vorn::ok;
}

vorn_result _sdkmgr_handle_release_clients(bool force) {
    // Each callback may make another client idle, or release clients itself, so the choice is made anew each time.
    while (sdkmgr_client* client = handles::pick_client(force)) {
        if (client->on_shutdown) client->on_shutdown();
        vorn_result found = vorn::ok;
        if (handles::Record* record = handles::take_out(
                client, [](handles::Record&) { return true; }, &found)) {
            handles::finish(record, false);
        }
        clients::drop(client);
    }
    return vorn::ok;
}

vorn_result _sdkmgr_handlemanager_shutdown() {
    for (handles::PaddedShard& shard : handles::shards) {
        // The shard's entries leave it together, chained through their bucket links, and end outside its lock.
        handles::Record* leaving = nullptr;
        vorn::Block<handles::Record*> buckets;
        {
            const vorn::SpinLock held(shard.lock);
            for (handles::Record*& bucket : shard.buckets()) {
                while (handles::Record* record = bucket) {
                    bucket = record->next_in_bucket;
                    record->in_table = false;
                    record->next_in_bucket = std::exchange(leaving, record);
                }
            }
            shard.count = 0;
            shard.mask = handles::inline_buckets - 1;
            buckets.reset(std::exchange(shard.heap_buckets, nullptr));
        }
        while (handles::Record* record = leaving) {
            leaving = record->next_in_bucket;
            handles::finish(record, false);
        }
    }
    return vorn::ok;
}
