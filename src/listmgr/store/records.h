// What the store's sources share: the records behind the opaque types of store.h, the locks and the table calls.
//
// Lock order: the manifest lock, then the open lock, then the map lock. The map lock guards the lists of open stores,
// readers and data tables and their reference counts; the manifest lock every manifest read and change, and the
// store's init-data table handle; the open lock makes opening single-file. No event is sent and no prune runs while
// the map lock is held, and no event while any of them is.
#pragma once

#include <atomic>
#include <cstdint>

#include "listmgr/store/manifest.h"
#include "listmgr/store/store.h"
#include "manager/storage/interface.h"
#include "runtime/core/guards.h"
#include "runtime/core/sync.h"

namespace sdkmgr::lists_store {

using TableHandle = storage::Handle<mervo_storage_table_s>;
using RecordHandle = storage::Handle<mervo_storage_record_s>;

inline constexpr const char* file_name = "vx_lists.vxdb";
inline constexpr const char* format_version = "1.0.0";
inline constexpr uint64_t field_name_size = 32;
// A table name, an init key or a reader key: two numbers and a list name of a few dozen characters.
inline constexpr uint64_t name_size = 160;

// One field of a table's layout. After the table is opened, `name` is the name that the field really has.
struct Field {
    char name[field_name_size];
    uint32_t type;
    uint32_t flags;
};

// The key field and the blob field.
struct Schema {
    Field key;
    Field blob;
};

inline constexpr Schema manifest_schema{
    {"ref.1", MERVO_STORAGE_FIELD_INTEGER, MERVO_STORAGE_FLAG_KEY | MERVO_STORAGE_FLAG_UNIQUE},
    {"blob.1", MERVO_STORAGE_FIELD_BINARY, 0},
};
inline constexpr Schema init_schema{
    {"ref.1", MERVO_STORAGE_FIELD_TEXT, 0},
    {"blob.1", MERVO_STORAGE_FIELD_BINARY, 0},
};
inline constexpr Schema data_schema = manifest_schema;

// The key of the one record of a manifests table.
inline constexpr uint32_t manifest_key = 1;

// The message half of a storage provider's code, to compare with the storage header's bits.
constexpr uint32_t bits_of(vorn_result result) { return static_cast<uint32_t>(vorn::message_of(result)); }

// A code that says the table or the store is not there.
constexpr bool is_absent(vorn_result result) {
    const uint32_t bits = bits_of(result);
    return bits == MERVO_STORAGE_NOT_FOUND_BITS || bits == MERVO_STORAGE_STORE_NOT_FOUND_BITS;
}

struct Locks {
    vorn_critsec* map = nullptr;
    vorn_critsec* open = nullptr;
    vorn_critsec* manifest = nullptr;
    // The available-locale table's: taken with no store lock held, and inside it only the map lock, briefly.
    vorn_critsec* locales = nullptr;
};
extern constinit Locks locks;

struct DataTable;

}  // namespace sdkmgr::lists_store

struct sdkmgr_lists_store {
    sdkmgr::storage::Interface storage;
    lists_manifests* manifest = nullptr;
    sdkmgr::lists_store::TableHandle init_table;
    vorn::Block<char> location;  // copied at open; NULL for the provider's default
    const char* manifests_table = nullptr;
    const char* init_table_name = nullptr;
    sdkmgr::lists_store::Schema manifest_fields = sdkmgr::lists_store::manifest_schema;
    sdkmgr::lists_store::Schema init_fields = sdkmgr::lists_store::init_schema;
    uint32_t references = 0;
    uint8_t kind = 0;
    bool maintenance_used = false;
    // Goes up when the kind is deleted: readers of an older generation fail.
    std::atomic<uint32_t> generation{0};
    sdkmgr_lists_store_reader* readers = nullptr;  // shared ones
    sdkmgr::lists_store::DataTable* tables = nullptr;
    sdkmgr_lists_store* next = nullptr;
};

namespace sdkmgr::lists_store {

struct DataTable {
    sdkmgr_lists_store* store = nullptr;
    TableHandle table;
    Schema fields = data_schema;
    vorn::Block<char> name;
    uint32_t references = 0;
    uint8_t prune = 0;
    DataTable* next = nullptr;
};

// The table of that name in the store's file and folder. With a schema its fields are checked (0x90800502 when they
// do not fit) and the names they have written into it.
vorn_result table_open(const sdkmgr_lists_store& store, const char* name, Schema* schema, TableHandle* table);
vorn_result table_create(const sdkmgr_lists_store& store, const char* name, const Schema& schema, TableHandle* table);
vorn_result table_drop(const sdkmgr_lists_store& store, const char* name);

// The record of that key and its blob. The caller releases the record.
vorn_result read_by_key(const sdkmgr_lists_store& store, mervo_storage_table_handle table, const Schema& schema,
                        const char* text_key, uint32_t integer_key, RecordHandle* record, const void** data,
                        uint64_t* size);

// Removes the records of that text key. None there is no failure.
vorn_result delete_by_key(const sdkmgr_lists_store& store, mervo_storage_table_handle table, const Schema& schema,
                          const char* key, mervo_storage_transaction_handle transaction);

// Writes the whole manifest as its one record. Under the manifest lock.
vorn_result manifest_save(sdkmgr_lists_store& store, mervo_storage_transaction_handle transaction);

// The open data table of that name in the store, or NULL. Under the map lock.
DataTable* data_table_find(const sdkmgr_lists_store& store, const char* name);

// Whether the store holds that data table: open, or found by opening it.
bool data_table_exists(const sdkmgr_lists_store& store, const char* name);

// One reference more. Under the map lock.
void store_addref(sdkmgr_lists_store& store);

// The open store of the kind in that folder, or NULL. Under the map lock.
sdkmgr_lists_store* store_find(uint8_t kind, const char* location);

// Tells the change callback, when there is one. Never under a store lock.
void notify(Event event);

const Names* names();

// What the tables of a kind are called in the file.
struct KindTables {
    const char* manifests;
    const char* init_data;
    const char* data_prefix;
};
const KindTables& kind_table_names(uint8_t kind);

// Before the kind's tables are dropped: the store's readers fail from now on, even in the middle of a read. Under the
// manifest lock.
void readers_retire(sdkmgr_lists_store& store);

// After the kind was deleted: empties the store's manifest, keeping the write counters so that no table name that an
// old reader holds is used again, and parts its readers from later opens. Under the manifest lock.
void instances_forget(sdkmgr_lists_store& store);

// Ends the available-locale table's state, whatever its uses. At the module's shutdown.
void locales_teardown();

// Makes the store's init-data table anew after its kind was deleted. Under the manifest lock.
vorn_result init_table_renew(sdkmgr_lists_store& store);

}  // namespace sdkmgr::lists_store
