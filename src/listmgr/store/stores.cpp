// The list and correlates stores as a set: opening and sharing each kind's store with its manifest and init-data
// table, releasing it, the folder they live in, and the module's start and end.
#include <utility>

#include "listmgr/store/records.h"
#include "manager/storage/maintenance.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

// Keeps one open store per pair of kind and folder on a linked list, counted by references. A get
// copies the folder, looks for an open store under the map lock, and only when there is none takes
// the open lock, looks again and opens the manifests and init-data tables. The last release
// unlinks the store under the map lock and destroys it after letting go. The map lock guards the
// list, the reference counts and the folder text, while commits change and save the manifest under
// the manifest lock. Init has to run before a get.
VORN_SOURCE(manager, "sdkmgr_lists_storage");

using namespace sdkmgr::lists_store;

namespace sdkmgr::lists_store {
constinit Locks locks;
}  // namespace sdkmgr::lists_store

namespace {

// Indexed by kind without a bounds check, so the rows must keep the order of the kind values; get
// refuses a kind above kind_correlates before a store is opened.
constexpr KindTables kind_tables[] = {
    {"mervo_list_manifests_table", "mervo_list_init_data_table", "ldata"},
    {"mervo_correlates_manifests_table", "mervo_correlates_init_data_table", "cdata"},
};

// A folder that cannot be kept, in the code family of the caches' folders.
constexpr vorn_result location_refused = vorn::failure(vorn::Package::manager_support, vorn::Message::out_of_memory);

constinit sdkmgr_lists_store* stores = nullptr;
constinit char* location = nullptr;  // under the map lock
// Set with release and read with acquire, like name_map below, so a thread that sees the pointer
// also sees what was written before it was set.
constinit std::atomic<ChangeCallback> change_callback{nullptr};
constinit std::atomic<const Names*> name_map{nullptr};

// Two unset folders are the same place and an unset one does not equal a set one, so stores opened
// without a folder are shared only among themselves.
bool same_location(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return vorn_string_compare(a, b) == 0;
}

// Has to cope with a half-opened store, since the guard in store_open calls it on an early return.
// The init table handle goes before the storage interface it came from, and maintenance is shut
// down only if this store got as far as its init.
void store_destroy(sdkmgr_lists_store* store) {
    if (store->manifest) lists_manifests_free_unpacked(store->manifest);
    store->init_table.reset();
    store->storage.reset();
    if (store->maintenance_used) _sdkmgr_storage_maintenance_shutdown();
    vorn::destroy(store);
}

struct DestroyStore {
    void operator()(sdkmgr_lists_store* store) const { store_destroy(store); }
};

// The record stays held until the unpack is done, because data was read out of it.
vorn_result read_manifest(sdkmgr_lists_store& store, mervo_storage_table_handle table) {
    RecordHandle record;
    const void* data = nullptr;
    uint64_t size = 0;
    VORN_TRY(read_by_key(store, table, store.manifest_fields, nullptr, manifest_key, &record, &data, &size));
    return lists_manifests_unpack(size, data, &store.manifest);
}

// The new table's handle is closed on return, so manifest_save opens the table again for its
// write.
vorn_result create_manifests_table(sdkmgr_lists_store& store) {
    TableHandle table;
    const vorn_result made = table_create(store, store.manifests_table, manifest_schema, &table);
    if (made != vorn::ok) {
        VORN_LOG(error, "Error creating %s:%s (0x%x).", file_name, store.manifests_table, made);
        return made;
    }
    VORN_LOG(debug, "Created storage: %s:%s", file_name, store.manifests_table);
    store.manifest_fields = manifest_schema;
    return _sdkmgr_storage_version_table_write(store.storage.get(), file_name, store.location.get(), format_version);
}

// Only an absent table is created, and only when create is set; any other failure is returned
// either way. existed tells a found table from a made one, which store_open needs for its created
// flag.
vorn_result open_init_table(sdkmgr_lists_store& store, uint8_t create, bool* existed) {
    store.init_fields = init_schema;
    const vorn_result opened = table_open(store, store.init_table_name, &store.init_fields, &store.init_table);
    *existed = opened == vorn::ok;
    if (opened == vorn::ok) return vorn::ok;
    if (!is_absent(opened) || !create) return opened;
    const vorn_result made = table_create(store, store.init_table_name, init_schema, &store.init_table);
    if (made != vorn::ok) {
        VORN_LOG(error, "Error creating %s:%s (0x%x).", file_name, store.init_table_name, made);
        return made;
    }
    VORN_LOG(debug, "Created storage: %s:%s", file_name, store.init_table_name);
    return vorn::ok;
}

vorn_result store_open(uint8_t kind, const char* folder, uint8_t create,
                       vorn::Guard<sdkmgr_lists_store, DestroyStore>* out, uint8_t* created) {
    auto made = vorn::create<sdkmgr_lists_store>();
    if (!made) return VORN_FAIL(out_of_memory);
    vorn::Guard<sdkmgr_lists_store, DestroyStore> held(made.take());
    held->kind = kind;
    held->manifests_table = kind_tables[kind].manifests;
    held->init_table_name = kind_tables[kind].init_data;
    if (folder) VORN_TRY(copy_text(folder, &held->location));

    const vorn_result fetched = sdkmgr::storage::fetch(&held->storage);
    if (vorn_not_found(fetched)) return VORN_STATUS(list_store_unavailable);
    if (fetched != vorn::ok) {
        VORN_LOG(error, "Error getting storage interface (0x%x).", fetched);
        return fetched;
    }

    bool had_manifest = false;
    TableHandle manifests;
    vorn_result found = table_open(*held, held->manifests_table, &held->manifest_fields, &manifests);
    if (found == vorn::ok) {
        // The table can be there without a manifest record in it, so had_manifest follows the
        // record and not the table.
        found = read_manifest(*held, manifests.get());
        had_manifest = found == vorn::ok;
        manifests.reset();
        if (!had_manifest && !is_absent(found)) return found;
    } else if (is_absent(found) && create) {
        VORN_TRY(create_manifests_table(*held));
    }
    // found still holds the result of the first open or read, even after create_manifests_table
    // has succeeded. An absent one with create set leads to an empty manifest; without create it
    // is the answer.
    if (!held->manifest) {
        if (!is_absent(found) || !create) return found;
        // Allocated and then constructed in place, since store_destroy gives a manifest made here
        // and an unpacked one to the same lists_manifests_free_unpacked.
        held->manifest = static_cast<lists_manifests*>(vorn_memory_alloc(sizeof(lists_manifests)));
        if (!held->manifest) return VORN_FAIL(out_of_memory);
        new (held->manifest) lists_manifests{};
    }

    bool init_existed = false;
    VORN_TRY(open_init_table(*held, create, &init_existed));
    _sdkmgr_storage_maintenance_init();
    held->maintenance_used = true;
    // The answer is 1 only when both were absent: a store with an init table but no manifest
    // record gives 0, although an empty manifest was just made for it.
    vorn::set_if_wanted(created, uint8_t{!had_manifest && !init_existed});
    out->reset(held.take());
    return vorn::ok;
}

// The open store, with one reference more; NULL when there is none.
sdkmgr_lists_store* share(uint8_t kind, const char* folder) {
    // Finding and counting share one hold of the lock; otherwise a release on another thread could
    // destroy the store between the two.
    const vorn::Lock held(locks.map);
    sdkmgr_lists_store* store = store_find(kind, folder);
    if (store) ++store->references;
    return store;
}

}  // namespace

namespace sdkmgr::lists_store {

const char* language_shown(const char* language) {
    return !language || vorn_string_compare(language, no_language) == 0 ? "not applicable" : language;
}

vorn_result copy_text(const char* text, vorn::Block<char>* copy) {
    copy->reset(vorn_string_dup(text));
    return *copy ? vorn::ok : VORN_FAIL(out_of_memory);
}

// Packs the whole manifest into the one record under manifest_key. The manifest must not change
// meanwhile, which is why the commit calls this with the manifest lock held.
vorn_result manifest_save(sdkmgr_lists_store& store, mervo_storage_transaction_handle transaction) {
    const mervo_storage_interface& storage = *store.storage;
    TableHandle table;
    const vorn_result opened = table_open(store, store.manifests_table, &store.manifest_fields, &table);
    if (opened != vorn::ok) {
        // Only a missing table is made here: a failure to open or check it is the answer.
        if (!is_absent(opened)) return opened;
        VORN_TRY(create_manifests_table(store));
        VORN_TRY(table_open(store, store.manifests_table, &store.manifest_fields, &table));
    }
    vorn::Block<uint8_t> bytes;
    uint64_t size = 0;
    VORN_TRY(pack(*store.manifest, &bytes, &size));
    RecordHandle record;
    VORN_TRY(storage.record_create(&storage, record.out()));
    VORN_TRY(storage.set_u32(record.get(), store.manifest_fields.key.name, manifest_key));
    VORN_TRY(storage.set_binary(record.get(), store.manifest_fields.blob.name, bytes.get(), size));
    return storage.record_write(table.get(), record.get(), transaction);
}

// Callers hold the map lock, under which release also decides whether the count has reached zero.
void store_addref(sdkmgr_lists_store& store) { ++store.references; }

sdkmgr_lists_store* store_find(uint8_t kind, const char* folder) {
    for (sdkmgr_lists_store* store = stores; store; store = store->next) {
        if (store->kind == kind && same_location(store->location.get(), folder)) return store;
    }
    return nullptr;
}

// Get, release and commit send their events after their own lock blocks have ended, so the
// callback does not run under the locks they took. With no callback set the event is dropped.
void notify(Event event) {
    if (const ChangeCallback callback = change_callback.load(std::memory_order_acquire)) {
        callback(static_cast<int32_t>(event));
    }
}

const Names* names() { return name_map.load(std::memory_order_acquire); }

const KindTables& kind_table_names(uint8_t kind) { return kind_tables[kind]; }

void readers_retire(sdkmgr_lists_store& store) { store.generation.fetch_add(1, std::memory_order_acq_rel); }

// Instances go from the last down, so the rest keep their index: with three of them, 2, 1 and 0 go
// in turn. Readers are only unlinked and marked as not shared, not destroyed, so pointers to them
// stay good.
void instances_forget(sdkmgr_lists_store& store) {
    if (store.manifest) {
        for (list_manifest* entry : store.manifest->manifests) {
            while (entry->instances.count > 0) instance_remove(*entry, entry->instances.count - 1);
        }
    }
    const vorn::Lock held(locks.map);
    while (sdkmgr_lists_store_reader* reader = store.readers) {
        store.readers = reader->next;
        reader->next = nullptr;
        reader->shared = false;
    }
}

vorn_result init_table_renew(sdkmgr_lists_store& store) {
    store.init_table.reset();
    bool existed = false;
    return open_init_table(store, 1, &existed);
}

}  // namespace sdkmgr::lists_store

// ---- The module ----

namespace {

vorn_result hook_validate(mervo_storage_validation* validation) { return _sdkmgr_lists_storage_validate(validation); }
vorn_result hook_flush() { return VORN_FAIL(unsupported); }

constexpr sdkmgr::storage::StoreHooks hooks{
    .open = nullptr,
    .location_copy = _sdkmgr_lists_store_location_copy,
    .location_set = _sdkmgr_lists_store_location_set,
    .compact = _sdkmgr_lists_storage_compact,
    .flush = hook_flush,
    .validate = hook_validate,
};

}  // namespace

// The locks stay in local Refs until all are made, so a failure part way leaves the shared set
// empty and a later call can try again. A call after a success finds the map lock and does
// nothing.
vorn_result _sdkmgr_lists_storage_init() {
    if (locks.map) return vorn::ok;
    vorn::Ref<vorn_critsec> map, open, manifest, locales;
    VORN_TRY(vorn_critsec_create(locales.out()));
    VORN_TRY(vorn_critsec_create(map.out()));
    VORN_TRY(vorn_critsec_create(open.out()));
    VORN_TRY(vorn_critsec_create(manifest.out()));
    locks = {.map = map.take(), .open = open.take(), .manifest = manifest.take(), .locales = locales.take()};
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::list_store, &hooks);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_storage_shutdown() {
    if (!locks.map) return vorn::ok;
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::list_store, nullptr);
    // What holders left behind: their readers, tables and stores go with the module.
    while (sdkmgr_lists_store* store = stores) {
        stores = store->next;
        // store_destroy frees neither readers nor tables, so they have to go first, while the
        // store still links them.
        while (sdkmgr_lists_store_reader* reader = store->readers) {
            store->readers = reader->next;
            vorn::destroy(reader);
        }
        while (DataTable* table = store->tables) {
            store->tables = table->next;
            vorn::destroy(table);
        }
        store_destroy(store);
    }
    locales_teardown();
    vorn_memory_free(std::exchange(location, nullptr));
    for (vorn_critsec* lock : {locks.locales, locks.manifest, locks.open, locks.map}) vorn_critsec_delete(lock);
    // With the map lock null again, a later init starts afresh and a get answers not_initialized.
    locks = {};
    return vorn::ok;
}

void _sdkmgr_lists_store_change_callback_set(ChangeCallback callback) {
    change_callback.store(callback, std::memory_order_release);
}

void _sdkmgr_lists_store_names_set(const Names* names) { name_map.store(names, std::memory_order_release); }

// The copy is made before the swap, so running out of memory leaves the old folder in place. Open
// stores keep their own copy of the folder, and a get after the change looks for a store of the
// new one.
vorn_result _sdkmgr_lists_store_location_set(const char* folder) {
    char* copy = nullptr;
    if (folder) {
        copy = vorn_string_dup(folder);
        if (!copy) return VORN_REPORT(location_refused);
    }
    const vorn::Lock held(locks.map);
    vorn_memory_free(std::exchange(location, copy));
    return vorn::ok;
}

// An ok result with a null folder means that none is set. The caller owns the copy, which outlives
// a later change of the folder.
vorn_result _sdkmgr_lists_store_location_copy(char** folder) {
    if (!folder) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(locks.map);
    *folder = nullptr;
    if (!location) return vorn::ok;
    *folder = vorn_string_dup(location);
    return *folder ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result _sdkmgr_lists_store_get(uint8_t kind, uint8_t create, sdkmgr_lists_store** out, uint8_t* created) {
    if (!out || kind > kind_correlates) return VORN_FAIL(invalid_argument);
    if (!locks.map) return VORN_FAIL(not_initialized);
    vorn::set_if_wanted(created, 0);
    vorn::Block<char> folder;
    VORN_TRY(_sdkmgr_lists_store_location_copy(folder.out()));
    if ((*out = share(kind, folder.get()))) return vorn::ok;
    {
        const vorn::Lock opening(locks.open);
        // Two threads can both miss above; the second waits at the open lock and finds here what
        // the first has opened, so the same kind and folder do not get two stores.
        if ((*out = share(kind, folder.get()))) return vorn::ok;
        vorn::Guard<sdkmgr_lists_store, DestroyStore> opened;
        VORN_TRY(store_open(kind, folder.get(), create, &opened, created));
        const vorn::Lock held(locks.map);
        opened->references = 1;
        opened->next = stores;
        stores = opened.get();
        *out = opened.take();
    }
    notify(kind == kind_lists ? Event::lists_opened : Event::correlates_opened);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_store_lists_get(sdkmgr_lists_store** store, uint8_t create, uint8_t* created) {
    return _sdkmgr_lists_store_get(kind_lists, create, store, created);
}

vorn_result _sdkmgr_lists_store_correlates_get(sdkmgr_lists_store** store, uint8_t create, uint8_t* created) {
    return _sdkmgr_lists_store_get(kind_correlates, create, store, created);
}

// The count drops and the store leaves the list under one hold of the lock, so share cannot find a
// store that is about to be destroyed. Going from 2 to 1 ends here without an event; going from 1
// to 0 destroys the store and sends closed.
vorn_result _sdkmgr_lists_store_release(sdkmgr_lists_store* store) {
    if (!store) return vorn::ok;
    {
        const vorn::Lock held(locks.map);
        if (--store->references > 0) return vorn::ok;
        for (sdkmgr_lists_store** link = &stores; *link; link = &(*link)->next) {
            if (*link == store) {
                *link = store->next;
                break;
            }
        }
    }
    store_destroy(store);
    notify(Event::closed);
    return vorn::ok;
}
