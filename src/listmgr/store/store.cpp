// The list and correlates stores: opening and sharing them, their tables, readers and writers.
#include "listmgr/store/store.h"

#include <utility>

#include "listmgr/store/records.h"
#include "manager/storage/maintenance.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

// Keeps the list and correlates stores: one shared, counted object for a kind and folder, backed
// by tables in one store file. A writer puts init data and groups under names built from the
// list's write counter, and its commit enters them in the manifest and saves that. A reader picks
// the newest copy from the manifest and reads its table through views. Readers, views, writers and
// data tables hold store references, so the store closes after the last of them. The module's init
// must come first, as it makes the locks, and events go out after this code has dropped its locks.
VORN_SOURCE(manager, "sdkmgr_lists_storage");

using namespace sdkmgr::lists_store;
using sdkmgr::storage::Handle;

namespace sdkmgr::lists_store {
constinit Locks locks;
}  // namespace sdkmgr::lists_store

// One reader can serve several holders, counted in `references`, while it holds a single reference
// to its table and one to its store. `generation` is the store's number at the time of the open,
// and reads compare it to notice a deletion. A deletion also takes the reader out of the store's
// list and clears `shared`, but its holders must still release it.
struct sdkmgr_lists_store_reader {
    sdkmgr_lists_store* store = nullptr;
    DataTable* table = nullptr;
    vorn::Block<char> key;
    vorn::Block<char> init_key;
    uint32_t revision = 0;
    uint32_t levels = 0;
    uint32_t references = 0;
    uint32_t generation = 0;
    bool shared = false;  // in the store's list, where later opens find it
    sdkmgr_lists_store_reader* next = nullptr;
};

// Couples the blob pointer with the record it was read from, so that the record is not released
// while `data` is in use. The store reference lets a view outlive the reader that made it.
struct sdkmgr_lists_store_view {
    RecordHandle record;
    sdkmgr_lists_store* store = nullptr;
    const void* data = nullptr;
    uint64_t size = 0;
};

// `table` and `transaction` stay NULL until the first write, and the commit ends the transaction
// and clears it. `write_counter` is fixed when the writer is created and goes into both the table
// name and the init key, so the two match even if another commit raises the entry's counter
// meanwhile.
struct sdkmgr_lists_store_writer {
    sdkmgr_lists_store* store = nullptr;
    DataTable* table = nullptr;
    mervo_storage_transaction_handle transaction = nullptr;
    vorn::Block<char> name;
    vorn::Block<char> language;
    vorn::Block<char> init_key;
    vorn::Block<char> table_name;
    uint32_t list_id = 0;
    uint32_t revision = 0;
    uint32_t write_counter = 0;
    uint32_t levels = 0;
    uint8_t kind = 0;
};

namespace {

// Indexed by the kind, which is why the store get and the writer's creation refuse a kind above
// kind_correlates. Stored tables are found by these names, so a changed name would make existing
// lists look absent.
constexpr KindTables kind_tables[] = {
    {"mervo_list_manifests_table", "mervo_list_init_data_table", "ldata"},
    {"mervo_correlates_manifests_table", "mervo_correlates_init_data_table", "cdata"},
};

// A folder that cannot be kept, in the code family of the caches' folders.
constexpr vorn_result location_refused = vorn::failure(vorn::Package::manager_support, vorn::Message::out_of_memory);

// Head of the open stores, linked through `next` and guarded by the map lock. A store enters after
// it has opened completely and leaves when its count reaches zero or the module shuts down.
constinit sdkmgr_lists_store* stores = nullptr;
constinit char* location = nullptr;  // under the map lock
// Atomic, so that the setters need no lock while another thread sends an event or reads the names.
constinit std::atomic<ChangeCallback> change_callback{nullptr};
constinit std::atomic<const Names*> name_map{nullptr};

const char* language_shown(const char* language) {
    return !language || vorn_string_compare(language, no_language) == 0 ? "not applicable" : language;
}

// Two NULLs are the same place, the provider's default. NULL and a written folder count as
// different, even if both lead to the same directory.
bool same_location(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return vorn_string_compare(a, b) == 0;
}

vorn_result copy_text(const char* text, vorn::Block<char>* copy) {
    copy->reset(vorn_string_dup(text));
    return *copy ? vorn::ok : VORN_FAIL(out_of_memory);
}

// Whether one name begins the other.
bool prefix_match(const char* a, const char* b) {
    // Comparing over the shorter length makes the test work both ways: "ref" and "ref.10" both
    // match "ref.1". An empty name matches any other, which schema_check has to catch afterwards.
    const uint64_t shorter = std::min(vorn_string_length(a), vorn_string_length(b));
    return vorn_string_compare_n(a, b, shorter) == 0;
}

// Looks for the key and the blob among the table's first two fields and learns the names they
// really have. A table with "ref" and "blob" of fitting types passes against "ref.1" and "blob.1",
// and later calls then use "ref" and "blob". `expected` is written after the checks have passed,
// so a refused table leaves it unchanged.
vorn_result schema_check(const mervo_storage_interface& storage, mervo_storage_table_handle table, Schema* expected) {
    Handle<mervo_storage_schema_s> schema;
    VORN_TRY(storage.table_schema_get(table, schema.out()));
    uint32_t total = 0;
    VORN_TRY(storage.field_count(schema.get(), &total));
    if (total == 0) return VORN_FAIL(unexpected_schema);
    Field* rows[] = {&expected->key, &expected->blob};
    char found[2][field_name_size] = {};
    uint32_t counted = 0;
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
    // The count alone would not do. Two fields that both match the key give 2 but leave the blob's
    // name empty, and a field with an empty name is counted without giving a usable name.
    if (counted != 2 || !found[0][0] || !found[1][0]) return VORN_FAIL(unexpected_schema);
    for (uint32_t row = 0; row < 2; ++row) vorn_memory_copy(rows[row]->name, found[row], field_name_size);
    return vorn::ok;
}

// ---- Stores ----

void store_destroy(sdkmgr_lists_store* store) {
    if (store->manifest) lists_manifests_free_unpacked(store->manifest);
    // The table handle goes before the storage interface it came from. The tests around it let
    // this run on a store whose open stopped halfway, when the manifest may still be NULL and the
    // maintenance not yet started.
    store->init_table.reset();
    store->storage.reset();
    if (store->maintenance_used) _sdkmgr_storage_maintenance_shutdown();
    vorn::destroy(store);
}

struct DestroyStore {
    void operator()(sdkmgr_lists_store* store) const { store_destroy(store); }
};

vorn_result read_manifest(sdkmgr_lists_store& store, mervo_storage_table_handle table) {
    // The record handle lives until the return, so the blob is still held while it is unpacked. An
    // absent code from the lookup is passed on, and store_open treats it like a missing table.
    RecordHandle record;
    const void* data = nullptr;
    uint64_t size = 0;
    VORN_TRY(read_by_key(store, table, store.manifest_fields, nullptr, manifest_key, &record, &data, &size));
    return lists_manifests_unpack(size, data, &store.manifest);
}

vorn_result create_manifests_table(sdkmgr_lists_store& store) {
    TableHandle table;
    const vorn_result made = table_create(store, store.manifests_table, manifest_schema, &table);
    if (made != vorn::ok) {
        VORN_LOG(error, "Error creating %s:%s (0x%x).", file_name, store.manifests_table, made);
        return made;
    }
    VORN_LOG(debug, "Created storage: %s:%s", file_name, store.manifests_table);
    // Back to the default names, because the new table was made with them, while names learned
    // from an earlier table may differ.
    store.manifest_fields = manifest_schema;
    return _sdkmgr_storage_version_table_write(store.storage.get(), file_name, store.location.get(), format_version);
}

vorn_result open_init_table(sdkmgr_lists_store& store, uint8_t create, bool* existed) {
    // table_open matches the real fields against these names and then overwrites them. Starting
    // from the defaults keeps a renewal from matching against what an earlier table was called.
    store.init_fields = init_schema;
    const vorn_result opened = table_open(store, store.init_table_name, &store.init_fields, &store.init_table);
    *existed = opened == vorn::ok;
    if (opened == vorn::ok) return vorn::ok;
    // Only an absent table is made. Other failures, an unexpected layout among them, go back to
    // the caller so that existing data is not replaced.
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
    // From here the guard undoes a partial open through store_destroy, so the early returns below
    // need no cleanup of their own.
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
    // Three cases get past this block: the manifest was read, the table exists without its record,
    // or the table is absent. Other read failures return at once, so an unreadable manifest is not
    // mistaken for an empty one.
    vorn_result found = table_open(*held, held->manifests_table, &held->manifest_fields, &manifests);
    if (found == vorn::ok) {
        found = read_manifest(*held, manifests.get());
        had_manifest = found == vorn::ok;
        manifests.reset();
        if (!had_manifest && !is_absent(found)) return found;
    } else if (is_absent(found) && create) {
        VORN_TRY(create_manifests_table(*held));
    }
    // Nothing was stored, or the open failed. Without `create` the code found above is returned;
    // with it an absent manifest starts out empty in memory and reaches the file with a later
    // save.
    if (!held->manifest) {
        if (!is_absent(found) || !create) return found;
        held->manifest = static_cast<lists_manifests*>(vorn_memory_alloc(sizeof(lists_manifests)));
        if (!held->manifest) return VORN_FAIL(out_of_memory);
        // The member defaults set the header's descriptor, by which the message functions tell the
        // type. The memory comes from vorn_memory_alloc because store_destroy frees it in the same
        // way as an unpacked manifest.
        new (held->manifest) lists_manifests{};
    }

    bool init_existed = false;
    VORN_TRY(open_init_table(*held, create, &init_existed));
    _sdkmgr_storage_maintenance_init();
    // Set after the init call, so that store_destroy pairs one shutdown with it and a store that
    // failed earlier shuts nothing down.
    held->maintenance_used = true;
    // Created means that neither half was there. A stored manifest whose init table had to be made
    // again still counts as an existing store.
    vorn::set_if_wanted(created, uint8_t{!had_manifest && !init_existed});
    out->reset(held.take());
    return vorn::ok;
}

// The open store, with one reference more; NULL when there is none.
sdkmgr_lists_store* share(uint8_t kind, const char* folder) {
    // Search and count belong under one lock: between the two, the last holder could otherwise
    // release the store.
    const vorn::Lock held(locks.map);
    sdkmgr_lists_store* store = store_find(kind, folder);
    if (store) ++store->references;
    return store;
}

// ---- Data tables ----

vorn_result data_table_get(sdkmgr_lists_store& store, const char* name, bool create, bool drop, DataTable** out) {
    {
        const vorn::Lock held(locks.map);
        // A table that is already open is shared as it is, even when `drop` asks for a fresh one,
        // because others hold it.
        if (DataTable* table = data_table_find(store, name)) {
            ++table->references;
            *out = table;
            return vorn::ok;
        }
    }
    auto made = vorn::create<DataTable>();
    if (!made) return VORN_FAIL(out_of_memory);
    VORN_TRY(copy_text(name, &made->name));
    // Opened without the map lock, so another thread may be opening the same table. The second
    // search below settles which object enters the list.
    vorn_result opened = table_open(store, name, &made->fields, &made->table);
    bool dropped = false;
    // Clears what an earlier write left under this name. A failed commit puts the counter back, so
    // the next writer can arrive at the same table name again. A table with an unfitting layout is
    // there too, although its handle was refused, so it is dropped as well.
    if (drop && (opened == vorn::ok || vorn::message_of(opened) == vorn::Message::unexpected_schema)) {
        made->table.reset();
        table_drop(store, name);
        dropped = true;
    }
    if ((dropped || is_absent(opened)) && create) {
        made->fields = data_schema;
        opened = table_create(store, name, data_schema, &made->table);
    }
    // A drop without create ends with `opened` ok and no table, and answers store_not_found.
    if (!made->table) return opened != vorn::ok ? opened : VORN_FAIL(store_not_found);

    // `made` is declared before this lock, so when the other table wins, the spare handle is
    // closed after the lock has been released.
    const vorn::Lock held(locks.map);
    if (DataTable* other = data_table_find(store, name)) {
        // Another thread opened it meanwhile.
        ++other->references;
        *out = other;
        return vorn::ok;
    }
    made->store = &store;
    made->references = 1;
    // The table's own reference to the store, given back by data_table_release together with the
    // last table reference.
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
        // The prune runs after the table has given back its store reference, which may have been
        // the last one. This extra reference keeps the store alive until then.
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
        // The order counts: the handle closes while the store's interface exists, then the table's
        // store reference goes, and the prune comes last, when the table is closed and out of the
        // list.
        table->table.reset();
        vorn::destroy(table);
        _sdkmgr_lists_store_release(store);
        if (prune) _sdkmgr_lists_store_prune(store);
    }
    // Also reached while others still hold the table. The mark then stays for the last of them,
    // and the extra reference taken above is given back here.
    if (prune) _sdkmgr_lists_store_release(store);
}

// ---- Readers ----

void reader_destroy(sdkmgr_lists_store_reader* reader) {
    // Must run without the map lock, which the release calls take themselves. The reader's store
    // reference goes last, after the table's.
    sdkmgr_lists_store* store = reader->store;
    data_table_release(reader->table);
    vorn::destroy(reader);
    _sdkmgr_lists_store_release(store);
}

// ---- Writers ----

vorn_result format_name(const char* prefix, uint32_t list_id, uint32_t counter, vorn::Block<char>* name) {
    // Prefix "ldata", list 7 and counter 3 give "ldata_7_wc3", and the init record of the same
    // write gets "init_7_wc3". The counter keeps the tables of successive commits apart.
    char text[name_size];
    vorn_string_snprintf(text, sizeof text, "%s_%d_wc%d", prefix, list_id, counter);
    return copy_text(text, name);
}

// The data table and the transaction of a write, made by its first record.
vorn_result writer_prepare(sdkmgr_lists_store_writer& writer) {
    sdkmgr_lists_store& store = *writer.store;
    // Later calls reuse what the first one made. If the transaction could not begin, the table
    // stays with the writer, and the next call tries just the transaction again.
    if (!writer.table) {
        vorn::Block<char> name;
        VORN_TRY(format_name(kind_tables[writer.kind].data_prefix, writer.list_id, writer.write_counter, &name));
        VORN_TRY(data_table_get(store, name.get(), true, true, &writer.table));
        // Kept once the table is held, because the commit enters this name in the manifest.
        writer.table_name = std::move(name);
    }
    if (!writer.transaction) VORN_TRY(store.storage->transaction_begin(store.storage.get(), &writer.transaction));
    return vorn::ok;
}

// The manifest as it was before a commit changed it.
struct Undo {
    list_manifest* entry = nullptr;
    bool entry_added = false;
    list_instance* instance_added = nullptr;
    vorn::pb::Optional<uint32_t> write_counter;
    vorn::pb::Optional<uint32_t> max_data_level;

    // An empty undo changes nothing. An added entry goes as a whole and takes its new instance
    // along, while an entry that existed before gets its counter and level back and loses just the
    // added instance.
    void apply(lists_manifests& manifest) const {
        if (!entry) return;
        if (entry_added) {
            for (uint64_t index = 0; index < manifest.manifests.count; ++index) {
                if (manifest.manifests.items[index] == entry) {
                    entry_remove(manifest, index);
                    return;
                }
            }
            return;
        }
        entry->write_counter = write_counter;
        entry->max_data_level = max_data_level;
        if (!instance_added) return;
        // The instance is looked up by its address, which still holds because the manifest lock is
        // kept from the change to the undo.
        for (uint64_t index = 0; index < entry->instances.count; ++index) {
            if (entry->instances.items[index] == instance_added) {
                instance_remove(*entry, index);
                return;
            }
        }
    }
};

// Enters the writer's instance in the manifest. Under the manifest lock.
vorn_result manifest_enter(sdkmgr_lists_store_writer& writer, Undo* undo) {
    lists_manifests& manifest = *writer.store->manifest;
    list_manifest* entry = entry_find(manifest, writer.name.get());
    if (entry) {
        *undo = {.entry = entry, .write_counter = entry->write_counter, .max_data_level = entry->max_data_level};
    } else {
        entry = entry_add(manifest, writer.name.get());
        if (!entry) return VORN_FAIL(out_of_memory);
        *undo = {.entry = entry, .entry_added = true};
    }
    entry->max_data_level = writer.levels;

    // A copy is added unless the newest one in this language has the same revision and its table
    // still exists. With revision 5 stored, writing 5 again leaves the instances alone, while
    // writing 6 or 4 adds one.
    const int64_t newest = newest_instance(*entry, writer.language.get());
    bool add = newest < 0;
    if (!add) {
        const list_instance& stored = *entry->instances.items[newest];
        const uint32_t revision = stored.revision.present ? stored.revision.value : 0;
        // A copy whose data table has gone is not stored: the new one takes its place.
        add = revision != writer.revision || !stored.data_storage_name ||
              !data_table_exists(*writer.store, stored.data_storage_name);
    }
    if (add) {
        list_instance* instance =
            instance_add(*entry, writer.language.get(), writer.init_key.get(), writer.table_name.get());
        if (!instance) {
            // Undone here, because the commit returns a failure of this function without applying
            // the undo itself.
            undo->apply(manifest);
            return VORN_FAIL(out_of_memory);
        }
        // The copy gets the counter from before the increase: the first copy of a new entry gets
        // 1, and the entry then moves to 2. newest_instance ranks the copies by this number.
        if (entry->write_counter.present) instance->write_count = entry->write_counter.value;
        instance->revision = writer.revision;
        undo->instance_added = instance;
    }
    // Goes up even when no copy was added, so that the next writer builds a fresh table name. An
    // absent counter counts as 1 and becomes 2.
    entry->write_counter = write_counter_of(*entry) + 1;
    return vorn::ok;
}

}  // namespace

// ---- Shared with the maintenance ----

namespace sdkmgr::lists_store {

vorn_result table_open(const sdkmgr_lists_store& store, const char* name, Schema* schema, TableHandle* table) {
    const mervo_storage_interface& storage = *store.storage;
    // Opened into a local handle: if the layout check fails, it is closed on return and `*table`
    // stays as it was.
    TableHandle opened;
    const vorn_result result =
        storage.table_open(&storage, file_name, name, store.location.get(), MERVO_STORAGE_OPEN_EXISTING, opened.out());
    if (bits_of(result) == MERVO_STORAGE_STORE_NOT_FOUND_BITS) {
        VORN_LOG(debug, "Lists local storage not found. Location is %s.",
                 store.location ? store.location.get() : "not set (null)");
    }
    if (result != vorn::ok) return result;
    if (schema) VORN_TRY(schema_check(storage, opened.get(), schema));
    *table = std::move(opened);
    return vorn::ok;
}

vorn_result table_create(const sdkmgr_lists_store& store, const char* name, const Schema& schema, TableHandle* table) {
    const mervo_storage_interface& storage = *store.storage;
    Handle<mervo_storage_schema_s> fields;
    VORN_TRY(storage.schema_create(&storage, fields.out()));
    // Key first, then blob. schema_check compares types by position, so a table made in another
    // order would be refused when it is opened again.
    for (const Field& field : {schema.key, schema.blob}) {
        VORN_TRY(storage.field_add(fields.get(), field.name, field.type, field.flags));
    }
    return storage.table_create(&storage, file_name, name, store.location.get(), fields.get(), table->out());
}

vorn_result table_drop(const sdkmgr_lists_store& store, const char* name) {
    return store.storage->table_drop(store.storage.get(), file_name, name, store.location.get());
}

vorn_result read_by_key(const sdkmgr_lists_store& store, mervo_storage_table_handle table, const Schema& schema,
                        const char* text_key, uint32_t integer_key, RecordHandle* record, const void** data,
                        uint64_t* size) {
    const mervo_storage_interface& storage = *store.storage;
    RecordHandle key;
    VORN_TRY(storage.record_create(&storage, key.out()));
    // The text key decides the lookup. When it is given, the integer is ignored, so init reads
    // pass 0; manifest and group reads pass NULL and use the integer.
    if (text_key) {
        VORN_TRY(storage.set_text(key.get(), schema.key.name, text_key));
    } else {
        VORN_TRY(storage.set_u32(key.get(), schema.key.name, integer_key));
    }
    Handle<mervo_storage_cursor_s> cursor;
    VORN_TRY(storage.table_query(table, key.get(), cursor.out()));
    RecordHandle found;
    // Takes the first match. The init table's key field is not marked unique, which is why the
    // init write deletes older records of its key first.
    VORN_TRY(storage.cursor_next(cursor.get(), found.out()));
    // The pointer is taken from the record that then moves to the caller, who has to hold `record`
    // for as long as `data` is used.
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
    // The probe has just its key set and serves as the pattern to delete by. Nothing to delete
    // counts as success, so a first write needs no special case.
    const vorn_result removed = storage.record_delete(table, probe.get(), transaction);
    return bits_of(removed) == MERVO_STORAGE_NOT_FOUND_BITS ? vorn::ok : removed;
}

vorn_result manifest_save(sdkmgr_lists_store& store, mervo_storage_transaction_handle transaction) {
    const mervo_storage_interface& storage = *store.storage;
    TableHandle table;
    // The manifests table may have been dropped with its kind, so a failed open leads to a new
    // table. Opening that one as well gives the handle and the field names used below.
    if (table_open(store, store.manifests_table, &store.manifest_fields, &table) != vorn::ok) {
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

DataTable* data_table_find(const sdkmgr_lists_store& store, const char* name) {
    for (DataTable* table = store.tables; table; table = table->next) {
        if (vorn_string_compare(table->name.get(), name) == 0) return table;
    }
    return nullptr;
}

bool data_table_exists(const sdkmgr_lists_store& store, const char* name) {
    {
        const vorn::Lock held(locks.map);
        if (data_table_find(store, name)) return true;
    }
    TableHandle table;
    // No schema is passed, so the layout is not judged. A failure that does not say absent counts
    // as existing, so a passing storage error does not make a commit enter the same revision
    // twice.
    return !is_absent(table_open(store, name, nullptr, &table));
}

void store_addref(sdkmgr_lists_store& store) { ++store.references; }

sdkmgr_lists_store* store_find(uint8_t kind, const char* folder) {
    for (sdkmgr_lists_store* store = stores; store; store = store->next) {
        if (store->kind == kind && same_location(store->location.get(), folder)) return store;
    }
    return nullptr;
}

void notify(Event event) {
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // clears it in between.
    if (const ChangeCallback callback = change_callback.load(std::memory_order_acquire)) {
        callback(static_cast<int32_t>(event));
    }
}

const Names* names() { return name_map.load(std::memory_order_acquire); }

const KindTables& kind_table_names(uint8_t kind) { return kind_tables[kind]; }

// One step is enough, since reader_current tests for equality: a reader opened at 4 fails once the
// store stands at 5. The readers themselves stay until their holders release them.
void readers_retire(sdkmgr_lists_store& store) { store.generation.fetch_add(1, std::memory_order_acq_rel); }

void instances_forget(sdkmgr_lists_store& store) {
    if (store.manifest) {
        for (list_manifest* entry : store.manifest->manifests) {
            while (entry->instances.count > 0) instance_remove(*entry, entry->instances.count - 1);
        }
    }
    const vorn::Lock held(locks.map);
    // The readers are left to their holders but can no longer be found. If the same name, language
    // and revision were stored again, a later open would otherwise match the key of a retired
    // reader, whose reads fail.
    while (sdkmgr_lists_store_reader* reader = store.readers) {
        store.readers = reader->next;
        reader->next = nullptr;
        reader->shared = false;
    }
}

vorn_result init_table_renew(sdkmgr_lists_store& store) {
    // The handle of the old table goes first. If the new one cannot be made, `init_table` stays
    // empty: init reads then answer not_found and init writes store_not_found.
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

vorn_result _sdkmgr_lists_storage_init() {
    // The map lock doubles as the sign that the module is up; the shutdown and the store get test
    // it too.
    if (locks.map) return vorn::ok;
    // Local owners hold the new locks until the whole set exists. A failed creation frees the
    // earlier ones and leaves `locks` empty, so the init can be called again.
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
    // The hooks go first, so that the storage side has no way in through them while the stores are
    // taken down.
    sdkmgr::storage::hooks_set(sdkmgr::storage::StoreId::list_store, nullptr);
    // What holders left behind: their readers, tables and stores go with the module.
    while (sdkmgr_lists_store* store = stores) {
        stores = store->next;
        // Reference counts are ignored here. Readers and tables go before store_destroy, because
        // the table handles need the store's interface to close.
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
    // Runs while the locks still exist, since that table's lock is one of them.
    locales_teardown();
    vorn_memory_free(std::exchange(location, nullptr));
    for (vorn_critsec* lock : {locks.locales, locks.manifest, locks.open, locks.map}) vorn_critsec_delete(lock);
    locks = {};
    return vorn::ok;
}

void _sdkmgr_lists_store_change_callback_set(ChangeCallback callback) {
    change_callback.store(callback, std::memory_order_release);
}

void _sdkmgr_lists_store_names_set(const Names* names) { name_map.store(names, std::memory_order_release); }

vorn_result _sdkmgr_lists_store_location_set(const char* folder) {
    char* copy = nullptr;
    if (folder) {
        // Copied before the lock is taken, so a failed copy leaves the old folder in force. Stores
        // that are already open keep their own copy; the change counts for later gets.
        copy = vorn_string_dup(folder);
        if (!copy) return VORN_REPORT(location_refused);
    }
    const vorn::Lock held(locks.map);
    vorn_memory_free(std::exchange(location, copy));
    return vorn::ok;
}

vorn_result _sdkmgr_lists_store_location_copy(char** folder) {
    if (!folder) return VORN_FAIL(invalid_argument);
    const vorn::Lock held(locks.map);
    *folder = nullptr;
    // No folder is a success with NULL, meaning the provider's default, so callers have to judge
    // by the result and not by the pointer.
    if (!location) return vorn::ok;
    *folder = vorn_string_dup(location);
    return *folder ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result _sdkmgr_lists_store_get(uint8_t kind, uint8_t create, sdkmgr_lists_store** out, uint8_t* created) {
    if (!out || kind > kind_correlates) return VORN_FAIL(invalid_argument);
    if (!locks.map) return VORN_FAIL(not_initialized);
    vorn::set_if_wanted(created, 0);
    vorn::Block<char> folder;
    // One copy serves both searches and the open, so a location change in between cannot mix two
    // folders.
    VORN_TRY(_sdkmgr_lists_store_location_copy(folder.out()));
    if ((*out = share(kind, folder.get()))) return vorn::ok;
    {
        const vorn::Lock opening(locks.open);
        // Searched again under the open lock: a thread that waited here finds the store the other
        // one has just opened and does not open it a second time.
        if ((*out = share(kind, folder.get()))) return vorn::ok;
        vorn::Guard<sdkmgr_lists_store, DestroyStore> opened;
        VORN_TRY(store_open(kind, folder.get(), create, &opened, created));
        // Count and link are set before the lock is released, so no other thread meets a
        // half-entered store. When the open fails, `*out` is still NULL from the search above.
        const vorn::Lock held(locks.map);
        opened->references = 1;
        opened->next = stores;
        stores = opened.get();
        *out = opened.take();
    }
    // Sent once both locks are released, and just by the call that opened the store; sharing an
    // open one sends nothing.
    notify(kind == kind_lists ? Event::lists_opened : Event::correlates_opened);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_store_lists_get(sdkmgr_lists_store** store, uint8_t create, uint8_t* created) {
    return _sdkmgr_lists_store_get(kind_lists, create, store, created);
}

vorn_result _sdkmgr_lists_store_correlates_get(sdkmgr_lists_store** store, uint8_t create, uint8_t* created) {
    return _sdkmgr_lists_store_get(kind_correlates, create, store, created);
}

vorn_result _sdkmgr_lists_store_release(sdkmgr_lists_store* store) {
    if (!store) return vorn::ok;
    {
        const vorn::Lock held(locks.map);
        // Readers, views, writers and data tables each hold a reference, so at zero none of them
        // points here any more. Once unlinked, the store can be taken apart without the lock.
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

vorn_result _sdkmgr_lists_reader_open(sdkmgr_lists_store* store, const char* name, const char* language,
                                      sdkmgr_lists_store_reader** out) {
    if (!store || vorn_string_is_empty(name) || vorn_string_is_empty(language) || !out) {
        return VORN_FAIL(invalid_argument);
    }
    // The manifest lock stays held until the reader holds its data table, so that no prune frees what it reads.
    const vorn::Lock reading(locks.manifest);
    if (!store->manifest) return VORN_STATUS(not_found);
    const list_manifest* entry = entry_find(*store->manifest, name);
    // The same -1 stands for an unknown list and for a list without a copy in this language.
    const int64_t newest = entry ? newest_instance(*entry, language) : -1;
    if (newest < 0) return VORN_STATUS(not_found);
    const list_instance& instance = *entry->instances.items[newest];
    const uint32_t revision = instance.revision.present ? instance.revision.value : 0;

    char key[name_size];
    // For list "a", language "en" and revision 5 the key is "a_en_5". Opens of the same copy share
    // one reader, and a new revision leads to a new one.
    vorn_string_snprintf(key, sizeof key, "%s_%s_%d", name, language, revision);
    {
        const vorn::Lock held(locks.map);
        for (sdkmgr_lists_store_reader* reader = store->readers; reader; reader = reader->next) {
            if (vorn_string_compare(reader->key.get(), key) == 0) {
                ++reader->references;
                *out = reader;
                return vorn::ok;
            }
        }
    }
    if (!instance.data_storage_name) return VORN_STATUS(not_found);
    auto reader = vorn::create<sdkmgr_lists_store_reader>();
    if (!reader) return VORN_FAIL(out_of_memory);
    VORN_TRY(copy_text(key, &reader->key));
    if (instance.init_data_storage_name) VORN_TRY(copy_text(instance.init_data_storage_name, &reader->init_key));
    const vorn_result got = data_table_get(*store, instance.data_storage_name, false, false, &reader->table);
    // An instance whose data table has gone counts as not stored.
    if (is_absent(got)) return VORN_STATUS(not_found);
    // From here on nothing may fail: the reader holds its table through a plain pointer, and
    // dropping the reader would not give that reference back.
    VORN_TRY(got);
    reader->revision = revision;
    reader->levels = entry->max_data_level.present ? entry->max_data_level.value : 0;
    // Deletions raise this number under the manifest lock held here, so it fits the manifest state
    // that the copy was chosen from.
    reader->generation = store->generation.load(std::memory_order_acquire);
    reader->references = 1;
    {
        const vorn::Lock held(locks.map);
        store_addref(*store);
        reader->store = store;
        reader->shared = true;
        // The fields are filled in before the lock ends, because another open may pick the reader
        // up right afterwards.
        reader->next = store->readers;
        store->readers = reader.get();
    }
    VORN_LOG(info, "List retrieved from local storage: %s  language: %s", name, language_shown(language));
    *out = reader.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_reader_property_get(sdkmgr_lists_store_reader* reader, uint32_t which, uint32_t* value) {
    if (!reader || !value) return VORN_FAIL(invalid_argument);
    if (which == property_revision) {
        *value = reader->revision;
    } else if (which == property_levels) {
        *value = reader->levels;
    } else {
        return VORN_FAIL(not_found);
    }
    return vorn::ok;
}

namespace {

vorn_result view_make(sdkmgr_lists_store& store, auto read, sdkmgr_lists_store_view** out) {
    auto view = vorn::create<sdkmgr_lists_store_view>();
    if (!view) return VORN_FAIL(out_of_memory);
    // Reads before the store is counted, so a failure leaves just the view to drop. The caller's
    // reader keeps the store alive up to that point.
    VORN_TRY(read(&view->record, &view->data, &view->size));
    {
        const vorn::Lock held(locks.map);
        store_addref(store);
    }
    view->store = &store;
    *out = view.take();
    return vorn::ok;
}

bool reader_current(const sdkmgr_lists_store_reader& reader) {
    return reader.generation == reader.store->generation.load(std::memory_order_acquire);
}

}  // namespace

vorn_result _sdkmgr_lists_reader_init_read(sdkmgr_lists_store_reader* reader, sdkmgr_lists_store_view** out) {
    if (!reader || !out) return VORN_FAIL(invalid_argument);
    sdkmgr_lists_store& store = *reader->store;
    // Kept until the view is made, since a renewal swaps the init table handle under this lock.
    const vorn::Lock reading(locks.manifest);
    if (!reader_current(*reader)) return VORN_FAIL(store_not_found);
    if (!reader->init_key || !store.init_table) return VORN_STATUS(not_found);
    return view_make(
        store,
        [&](RecordHandle* record, const void** data, uint64_t* size) {
            return read_by_key(store, store.init_table.get(), store.init_fields, reader->init_key.get(), 0, record,
                               data, size);
        },
        out);
}

vorn_result _sdkmgr_lists_reader_group_read(sdkmgr_lists_store_reader* reader, uint32_t group_key,
                                            sdkmgr_lists_store_view** out) {
    if (!reader || !out) return VORN_FAIL(invalid_argument);
    // Works without the manifest lock, so the generation is the one sign of a deletion. It is
    // tested before the read and again if the read fails; a blob already read is still handed out.
    if (!reader_current(*reader)) return VORN_FAIL(store_not_found);
    const DataTable& table = *reader->table;
    const vorn_result read = view_make(
        *reader->store,
        [&](RecordHandle* record, const void** data, uint64_t* size) {
            return read_by_key(*reader->store, table.table.get(), table.fields, nullptr, group_key, record, data, size);
        },
        out);
    // A deletion that overtook the read dropped the table under it: whatever the table answered, the store has gone.
    if (read != vorn::ok && !reader_current(*reader)) return VORN_FAIL(store_not_found);
    return read;
}

vorn_result _sdkmgr_lists_view_data_get(const sdkmgr_lists_store_view* view, const void** data, uint64_t* size) {
    if (!view || !data || !size) return VORN_FAIL(invalid_argument);
    *data = view->data;
    *size = view->size;
    return vorn::ok;
}

void _sdkmgr_lists_view_release(sdkmgr_lists_store_view* view) {
    if (!view) return;
    sdkmgr_lists_store* store = view->store;
    // Destroys the view, and with it the record handle, while the store and its interface are
    // still referenced.
    vorn::destroy(view);
    _sdkmgr_lists_store_release(store);
}

vorn_result _sdkmgr_lists_reader_release(sdkmgr_lists_store_reader* reader, uint8_t prune) {
    if (!reader) return vorn::ok;
    {
        const vorn::Lock held(locks.map);
        // The mark stays on the table whatever later releases pass. The prune itself waits for the
        // table's last reference.
        if (prune) reader->table->prune = 1;
        if (--reader->references > 0) return vorn::ok;
        if (reader->shared) {
            for (sdkmgr_lists_store_reader** link = &reader->store->readers; *link; link = &(*link)->next) {
                if (*link == reader) {
                    *link = reader->next;
                    break;
                }
            }
        }
    }
    // Called after the map lock has ended, because the releases inside take it again.
    reader_destroy(reader);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_writer_create(sdkmgr_lists_store* store, const char* name, uint32_t list_id,
                                        const char* language, uint32_t revision, uint32_t default_levels, uint8_t kind,
                                        sdkmgr_lists_store_writer** out) {
    if (!store || vorn_string_is_empty(name) || vorn_string_is_empty(language) || kind > kind_correlates || !out) {
        return VORN_FAIL(invalid_argument);
    }
    auto writer = vorn::create<sdkmgr_lists_store_writer>();
    if (!writer) return VORN_FAIL(out_of_memory);
    VORN_TRY(copy_text(name, &writer->name));
    VORN_TRY(copy_text(language, &writer->language));
    writer->write_counter = 1;
    writer->levels = default_levels;
    {
        const vorn::Lock reading(locks.manifest);
        const list_manifest* entry = store->manifest ? entry_find(*store->manifest, name) : nullptr;
        if (entry) {
            // The number is a snapshot: it names this writer's table and init key, while the
            // commit reads the entry's counter afresh for the instance.
            writer->write_counter = write_counter_of(*entry);
            // An entry that a deletion emptied takes the writer's levels.
            if (entry->instances.count > 0) {
                // Stored copies set the level. With a stored level of 2 and a default of 4 the
                // writer takes 2, and for an emptied or new entry it takes 4.
                writer->levels = entry->max_data_level.present ? entry->max_data_level.value : 0;
            }
        }
    }
    writer->list_id = list_id;
    writer->revision = revision;
    writer->kind = kind;
    {
        const vorn::Lock held(locks.map);
        // Counted after the steps that can fail, because dropping the unfinished writer would not
        // give the reference back.
        store_addref(*store);
    }
    writer->store = store;
    *out = writer.take();
    return vorn::ok;
}

vorn_result _sdkmgr_lists_writer_init_write(sdkmgr_lists_store_writer* writer, const void* data, uint64_t size) {
    if (!writer || (!data && size)) return VORN_FAIL(invalid_argument);
    sdkmgr_lists_store& store = *writer->store;
    const mervo_storage_interface& storage = *store.storage;
    // The table and the transaction, for a list without groups.
    VORN_TRY(writer_prepare(*writer));
    vorn::Block<char> key;
    VORN_TRY(format_name("init", writer->list_id, writer->write_counter, &key));

    // Guards the init table handle, which a deletion may drop or renew. The writer's own table was
    // prepared before and does not need this lock.
    const vorn::Lock held(locks.manifest);
    if (!store.init_table) return VORN_FAIL(store_not_found);
    // A failed write of this counter may have left a record of the key: reads would take the first one.
    VORN_TRY(delete_by_key(store, store.init_table.get(), store.init_fields, key.get(), writer->transaction));
    RecordHandle record;
    VORN_TRY(storage.record_create(&storage, record.out()));
    VORN_TRY(storage.set_text(record.get(), store.init_fields.key.name, key.get()));
    VORN_TRY(storage.set_binary(record.get(), store.init_fields.blob.name, data, size));
    VORN_TRY(storage.record_write(store.init_table.get(), record.get(), writer->transaction));
    // Kept after the write has succeeded, since the commit enters this key in the manifest.
    // Without an init write the writer has no key to enter.
    writer->init_key = std::move(key);
    return vorn::ok;
}

vorn_result _sdkmgr_lists_writer_group_write(sdkmgr_lists_store_writer* writer, const void* data, uint64_t size,
                                             uint32_t group_key) {
    if (!writer || (!data && size)) return VORN_FAIL(invalid_argument);
    VORN_TRY(writer_prepare(*writer));
    const mervo_storage_interface& storage = *writer->store->storage;
    // The opened table's own field names, which can differ from those in data_schema.
    const Schema& fields = writer->table->fields;
    RecordHandle record;
    VORN_TRY(storage.record_create(&storage, record.out()));
    VORN_TRY(storage.set_u32(record.get(), fields.key.name, group_key));
    VORN_TRY(storage.set_binary(record.get(), fields.blob.name, data, size));
    return storage.record_write(writer->table->table.get(), record.get(), writer->transaction);
}

vorn_result _sdkmgr_lists_writer_commit(sdkmgr_lists_store_writer* writer, sdkmgr_lists_store_reader** reader) {
    if (!writer) return VORN_FAIL(invalid_argument);
    sdkmgr_lists_store& store = *writer->store;
    {
        const vorn::Lock held(locks.manifest);
        if (!store.manifest) return VORN_FAIL(store_not_found);
        Undo undo;
        // Changes the manifest in memory first and saves it next. Both happen under one lock, so a
        // reader's open does not see a copy that is then taken back.
        VORN_TRY(manifest_enter(*writer, &undo));
        vorn_result saved = manifest_save(store, writer->transaction);
        // The transaction ends under the lock, so that manifests land in the order of their commits. Its handle is
        // gone whatever the end answers.
        if (writer->transaction) {
            const vorn_result ended = store.storage->transaction_end(std::exchange(writer->transaction, nullptr));
            if (saved == vorn::ok) saved = ended;
        }
        if (saved != vorn::ok) {
            undo.apply(*store.manifest);
            return saved;
        }
    }
    VORN_LOG(info, "List written to local storage: %s  language: %s", writer->name.get(),
             language_shown(writer->language.get()));
    vorn_result answer = vorn::ok;
    // Comes after the manifest lock is released, because the open takes it itself. If the open
    // fails, its code is returned although the list stays committed, and the event is sent either
    // way.
    if (reader) answer = _sdkmgr_lists_reader_open(&store, writer->name.get(), writer->language.get(), reader);
    notify(writer->kind == kind_lists ? Event::list_committed : Event::correlates_committed);
    return answer;
}

vorn_result _sdkmgr_lists_writer_release(sdkmgr_lists_store_writer* writer) {
    if (!writer) return vorn::ok;
    sdkmgr_lists_store* store = writer->store;
    // Still set when no commit has ended it. It ends before the table and the store are released,
    // because the call goes through the store's interface.
    if (writer->transaction) store->storage->transaction_end(writer->transaction);
    data_table_release(writer->table);
    vorn::destroy(writer);
    _sdkmgr_lists_store_release(store);
    return vorn::ok;
}
