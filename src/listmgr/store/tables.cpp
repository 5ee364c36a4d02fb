// The tables of a store's file: opening one with its fields checked, creating, dropping, reading and deleting a
// record by key, and the data tables that readers and writers share.
#include "listmgr/store/records.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

// Wraps the storage interface's calls on a store's file, so that callers deal in table names and
// Schemas. Opening with a Schema replaces its field names by the stored ones, which later reads
// and writes then use. Data tables are shared by name through a linked list on the store, under
// the map lock, and each holds a reference on its store. A data_table_get has to be matched by a
// data_table_release, and the last release may also prune the store.
VORN_SOURCE(manager, "sdkmgr_lists_storage");

using namespace sdkmgr::lists_store;

using sdkmgr::storage::Handle;

namespace {

// Whether one name begins the other.
bool prefix_match(const char* a, const char* b) {
    // For "key" and "key_id" the shorter length is 3, so three characters are compared and the
    // names match, whichever comes first.
    const uint64_t shorter = std::min(vorn_string_length(a), vorn_string_length(b));
    return vorn_string_compare_n(a, b, shorter) == 0;
}

vorn_result schema_check(const mervo_storage_interface& storage, mervo_storage_table_handle table, Schema* expected) {
    Handle<mervo_storage_schema_s> schema;
    VORN_TRY(storage.table_schema_get(table, schema.out()));
    uint32_t total = 0;
    VORN_TRY(storage.field_count(schema.get(), &total));
    if (total == 0) return VORN_FAIL(unexpected_schema);
    Field* rows[] = {&expected->key, &expected->blob};
    char found[2][field_name_size] = {};
    uint32_t counted = 0;
    // Fields after the second are not looked at, so extra ones do not refuse a table, while a
    // table with a single field cannot reach the two matches needed below.
    for (uint32_t index = 0; index < total && index < 2; ++index) {
        const char* name = nullptr;
        uint32_t type = 0;
        VORN_TRY(storage.field_get(schema.get(), index, &name, &type, nullptr));
        for (uint32_t row = 0; row < 2; ++row) {
            if (!name || !prefix_match(name, rows[row]->name)) continue;
            if (type == rows[index]->type) {
                vorn_string_snprintf(found[row], field_name_size, "%s", name);
                ++counted;
            }
            break;
        }
    }
    // Two stored names that match the same row also count as 2, so each row must have got a name
    // as well.
    if (counted != 2 || !found[0][0] || !found[1][0]) return VORN_FAIL(unexpected_schema);
    // Copied only after the checks, so a refused table leaves the caller's names as they were.
    for (uint32_t row = 0; row < 2; ++row) vorn_memory_copy(rows[row]->name, found[row], field_name_size);
    return vorn::ok;
}

}  // namespace

namespace sdkmgr::lists_store {

vorn_result table_open(const sdkmgr_lists_store& store, const char* name, Schema* schema, TableHandle* table) {
    const mervo_storage_interface& storage = *store.storage;
    TableHandle opened;
    const vorn_result result =
        storage.table_open(&storage, file_name, name, store.location.get(), MERVO_STORAGE_OPEN_EXISTING, opened.out());
    if (bits_of(result) == MERVO_STORAGE_STORE_NOT_FOUND_BITS) {
        VORN_LOG(debug, "Lists local storage not found. Location is %s.",
                 store.location ? store.location.get() : "not set (null)");
    }
    if (result != vorn::ok) return result;
    // A null schema skips the check, as data_table_exists does. On a mismatch the local handle is
    // closed and the caller's table is left untouched.
    if (schema) VORN_TRY(schema_check(storage, opened.get(), schema));
    *table = std::move(opened);
    return vorn::ok;
}

vorn_result table_create(const sdkmgr_lists_store& store, const char* name, const Schema& schema, TableHandle* table) {
    const mervo_storage_interface& storage = *store.storage;
    Handle<mervo_storage_schema_s> fields;
    VORN_TRY(storage.schema_create(&storage, fields.out()));
    for (const Field& field : {schema.key, schema.blob}) {
        VORN_TRY(storage.field_add(fields.get(), field.name, field.type, field.flags));
    }
    return storage.table_create(&storage, file_name, name, store.location.get(), fields.get(), table->out());
}

vorn_result table_drop(const sdkmgr_lists_store& store, const char* name) {
    return store.storage->table_drop(store.storage.get(), file_name, name, store.location.get());
}

// Looks up by text_key when one is given and by integer_key otherwise, and takes the first record
// the cursor yields. The caller must keep record for as long as it uses data, which was read from
// it.
vorn_result read_by_key(const sdkmgr_lists_store& store, mervo_storage_table_handle table, const Schema& schema,
                        const char* text_key, uint32_t integer_key, RecordHandle* record, const void** data,
                        uint64_t* size) {
    const mervo_storage_interface& storage = *store.storage;
    RecordHandle key;
    VORN_TRY(storage.record_create(&storage, key.out()));
    if (text_key) {
        VORN_TRY(storage.set_text(key.get(), schema.key.name, text_key));
    } else {
        VORN_TRY(storage.set_u32(key.get(), schema.key.name, integer_key));
    }
    Handle<mervo_storage_cursor_s> cursor;
    VORN_TRY(storage.table_query(table, key.get(), cursor.out()));
    RecordHandle found;
    VORN_TRY(storage.cursor_next(cursor.get(), found.out()));
    VORN_TRY(storage.get_binary(found.get(), schema.blob.name, data, size));
    *record = std::move(found);
    return vorn::ok;
}

vorn_result delete_by_key(const sdkmgr_lists_store& store, mervo_storage_table_handle table, const Schema& schema,
                          const char* key, mervo_storage_transaction_handle transaction) {
    const mervo_storage_interface& storage = *store.storage;
    RecordHandle probe;
    VORN_TRY(storage.record_create(&storage, probe.out()));
    VORN_TRY(storage.set_text(probe.get(), schema.key.name, key));
    const vorn_result removed = storage.record_delete(table, probe.get(), transaction);
    // A record that is not there counts as deleted, so a writer can clear a key that was never
    // written.
    return bits_of(removed) == MERVO_STORAGE_NOT_FOUND_BITS ? vorn::ok : removed;
}

// Gives the caller one reference to a table that is shared or newly opened. drop has no effect on
// a table found on the store's list: it is shared as it stands.
vorn_result data_table_get(sdkmgr_lists_store& store, const char* name, bool create, bool drop, DataTable** out) {
    {
        const vorn::Lock held(locks.map);
        if (DataTable* table = data_table_find(store, name)) {
            ++table->references;
            *out = table;
            return vorn::ok;
        }
    }
    auto made = vorn::create<DataTable>();
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(copy_text(name, &made->name));
    vorn_result opened = table_open(store, name, &made->fields, &made->table);
    bool dropped = false;
    if (drop && (opened == vorn::ok || vorn::message_of(opened) == vorn::Message::unexpected_schema)) {
        made->table.reset();
        table_drop(store, name);
        dropped = true;
    }
    if ((dropped || is_absent(opened)) && create) {
        made->fields = data_schema;
        opened = table_create(store, name, data_schema, &made->table);
    }
    // An ok result without a handle means the table was dropped and create was not set, so
    // store_not_found is answered in its place.
    if (!made->table) return opened != vorn::ok ? opened : VORN_FAIL(store_not_found);

    // The lock was free while the table was opened, so the list has to be searched again. made was
    // declared before this lock and, if it is not needed, goes after the lock is released.
    const vorn::Lock held(locks.map);
    if (DataTable* other = data_table_find(store, name)) {
        // Another thread opened it meanwhile.
        ++other->references;
        *out = other;
        return vorn::ok;
    }
    made->store = &store;
    made->references = 1;
    // Keeps the store alive while the table is on its list; data_table_release gives this
    // reference back.
    store_addref(store);
    made->next = store.tables;
    store.tables = made.get();
    *out = made.take();
    return vorn::ok;
}

void data_table_release(DataTable* table) {
    if (!table) return;
    sdkmgr_lists_store* store = table->store;
    bool prune = false;
    bool last = false;
    {
        // Readers on other threads mark the table for pruning under the same lock.
        const vorn::Lock held(locks.map);
        prune = table->prune != 0;
        // The table's own reference on the store is given back below, and the prune still needs
        // the store. If that was the only one, the count goes from 1 to 2, back to 1 before the
        // prune, and to 0 with the final release.
        if (prune) ++store->references;
        if (--table->references == 0) {
            last = true;
            for (DataTable** link = &store->tables; *link; link = &(*link)->next) {
                if (*link == table) {
                    *link = table->next;
                    break;
                }
            }
        }
    }
    if (last) {
        // The handle is closed before the prune, which then does not meet this table still open
        // here.
        table->table.reset();
        vorn::destroy(table);
        _sdkmgr_lists_store_release(store);
        if (prune) _sdkmgr_lists_store_prune(store);
    }
    if (prune) _sdkmgr_lists_store_release(store);
}

// Callers hold the map lock, and must take a reference under the same hold to keep the table they
// get.
DataTable* data_table_find(const sdkmgr_lists_store& store, const char* name) {
    for (DataTable* table = store.tables; table; table = table->next) {
        if (vorn_string_compare(table->name.get(), name) == 0) return table;
    }
    return nullptr;
}

// Only an absent result means no: a table that fails to open for another reason counts as
// existing. The commit calls this with the manifest lock held and it takes the map lock, so the
// order of the two is manifest first, then map.
bool data_table_exists(const sdkmgr_lists_store& store, const char* name) {
    {
        const vorn::Lock held(locks.map);
        if (data_table_find(store, name)) return true;
    }
    TableHandle table;
    return !is_absent(table_open(store, name, nullptr, &table));
}

}  // namespace sdkmgr::lists_store
