// Writers of a list instance: its init-data and group records in one transaction, entered in the manifest at commit.
#include <utility>

#include "listmgr/store/records.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

// Writes one revision of a list in one language as a data table of groups and an init-data record,
// which the manifest names only from the commit on. A writer starts from the list's manifest
// entry, and its first write opens the table and the transaction. The commit changes the manifest
// in memory, saves it in that transaction and undoes the change if this fails. The write counter
// is part of the table name and init key, and a commit raises it so that the next writer gets new
// names. A release has to follow, with or without a commit.
VORN_SOURCE(manager, "sdkmgr_lists_storage");

using namespace sdkmgr::lists_store;

struct sdkmgr_lists_store_writer {
    sdkmgr_lists_store* store = nullptr;
    DataTable* table = nullptr;
    // Null before the first write, and again once a commit has ended it.
    mervo_storage_transaction_handle transaction = nullptr;
    vorn::Block<char> name;
    vorn::Block<char> language;
    // Null until an init write succeeds; a commit without one passes the null on to instance_add.
    vorn::Block<char> init_key;
    vorn::Block<char> table_name;
    uint32_t list_id = 0;
    uint32_t revision = 0;
    // Read when the writer is created and not refreshed, so its table name and init key carry the
    // same number.
    uint32_t write_counter = 0;
    uint32_t levels = 0;
    uint8_t kind = 0;
};

namespace {

// List 7 at counter 3 gives ldata_7_wc3 with the prefix ldata, and init_7_wc3 with the prefix
// init.
vorn_result format_name(const char* prefix, uint32_t list_id, uint32_t counter, vorn::Block<char>* name) {
    char text[name_size];
    vorn_string_snprintf(text, sizeof text, "%s_%d_wc%d", prefix, list_id, counter);
    return copy_text(text, name);
}

// The data table and the transaction of a write, made by its first record.
vorn_result writer_prepare(sdkmgr_lists_store_writer& writer) {
    sdkmgr_lists_store& store = *writer.store;
    // Table and transaction are tested apart, so a call after a failed transaction_begin keeps the
    // table and tries only the transaction again.
    if (!writer.table) {
        vorn::Block<char> name;
        VORN_TRY(format_name(kind_table_names(writer.kind).data_prefix, writer.list_id, writer.write_counter, &name));
        // Asks for a drop because a write that was never committed may have left a table of this
        // name, whose groups must not mix with the new ones.
        VORN_TRY(data_table_get(store, name.get(), true, true, &writer.table));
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

    // Has to run under the same hold of the manifest lock as the change, since it relies on raw
    // pointers into the manifest. An entry that the commit added is removed whole, with its
    // instance; an older one gets its two values back and loses only the new instance.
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
    // undo is filled in on both paths by now, so this change and the later ones can be taken back.
    entry->max_data_level = writer.levels;

    // A negative index means that the entry has no instance in this language.
    const int64_t newest = newest_instance(*entry, writer.language.get());
    bool add = newest < 0;
    if (!add) {
        const list_instance& stored = *entry->instances.items[newest];
        const uint32_t revision = stored.revision.present ? stored.revision.value : 0;
        // A copy whose data table has gone is not stored: the new one takes its place.
        add = revision != writer.revision || !stored.data_storage_name ||
              !data_table_exists(*writer.store, stored.data_storage_name);
    }
    // If the same revision is stored and its table is still there, no instance is added and the
    // manifest goes on naming the stored records, not this writer's.
    if (add) {
        list_instance* instance =
            instance_add(*entry, writer.language.get(), writer.init_key.get(), writer.table_name.get());
        if (!instance) {
            undo->apply(manifest);
            return VORN_FAIL(out_of_memory);
        }
        // Takes the counter before it is raised below: an entry at 3 gives the new instance 3 and
        // then moves on to 4.
        if (entry->write_counter.present) instance->write_count = entry->write_counter.value;
        instance->revision = writer.revision;
        undo->instance_added = instance;
    }
    entry->write_counter = write_counter_of(*entry) + 1;
    return vorn::ok;
}

}  // namespace

// Only reads the manifest. A list without an entry starts at write counter 1 with default_levels;
// one with instances goes on from its entry's counter and levels, where an absent level counts as
// 0.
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
            writer->write_counter = write_counter_of(*entry);
            // An entry that a deletion emptied takes the writer's levels.
            if (entry->instances.count > 0) {
                writer->levels = entry->max_data_level.present ? entry->max_data_level.value : 0;
            }
        }
    }
    writer->list_id = list_id;
    writer->revision = revision;
    writer->kind = kind;
    {
        // Taken after the last step that can fail, so a failed create leaves no reference behind
        // on the store.
        const vorn::Lock held(locks.map);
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

    const vorn::Lock held(locks.manifest);
    // The table is missing after an init_table_renew that failed, because that closes the old one
    // before it opens the new.
    if (!store.init_table) return VORN_FAIL(store_not_found);
    // A failed write of this counter may have left a record of the key: reads would take the first one.
    VORN_TRY(delete_by_key(store, store.init_table.get(), store.init_fields, key.get(), writer->transaction));
    RecordHandle record;
    VORN_TRY(storage.record_create(&storage, record.out()));
    VORN_TRY(storage.set_text(record.get(), store.init_fields.key.name, key.get()));
    VORN_TRY(storage.set_binary(record.get(), store.init_fields.blob.name, data, size));
    VORN_TRY(storage.record_write(store.init_table.get(), record.get(), writer->transaction));
    // Set last, so that a failed write does not hand the commit a key without its record.
    writer->init_key = std::move(key);
    return vorn::ok;
}

// Null data is accepted only with size 0. Groups are keyed by number, unlike init data, and are
// written without the manifest lock, as they touch only the data table.
vorn_result _sdkmgr_lists_writer_group_write(sdkmgr_lists_store_writer* writer, const void* data, uint64_t size,
                                             uint32_t group_key) {
    if (!writer || (!data && size)) return VORN_FAIL(invalid_argument);
    VORN_TRY(writer_prepare(*writer));
    const mervo_storage_interface& storage = *writer->store->storage;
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
        // A failure here returns with the transaction still open, and the writer's release then
        // ends it.
        VORN_TRY(manifest_enter(*writer, &undo));
        vorn_result saved = manifest_save(store, writer->transaction);
        // The transaction ends under the lock, so that manifests land in the order of their commits. Its handle is
        // gone whatever the end answers.
        if (writer->transaction) {
            const vorn_result ended = store.storage->transaction_end(std::exchange(writer->transaction, nullptr));
            // An earlier save error is kept as the answer; after a good save the end of the
            // transaction decides.
            if (saved == vorn::ok) saved = ended;
        }
        if (saved != vorn::ok) {
            // Still under the lock, so another commit cannot build on an entry that was not saved.
            undo.apply(*store.manifest);
            return saved;
        }
    }
    VORN_LOG(info, "List written to local storage: %s  language: %s", writer->name.get(),
             language_shown(writer->language.get()));
    vorn_result answer = vorn::ok;
    // The list is saved by now: if the reader fails to open, its error is the answer, but the
    // commit stands and the event is still sent.
    if (reader) answer = _sdkmgr_lists_reader_open(&store, writer->name.get(), writer->language.get(), reader);
    notify(writer->kind == kind_lists ? Event::list_committed : Event::correlates_committed);
    return answer;
}

// Ends a transaction that no commit has ended. The writer's own store reference is given back
// last, because both the transaction and the data table need the store until then.
vorn_result _sdkmgr_lists_writer_release(sdkmgr_lists_store_writer* writer) {
    if (!writer) return vorn::ok;
    sdkmgr_lists_store* store = writer->store;
    if (writer->transaction) store->storage->transaction_end(writer->transaction);
    data_table_release(writer->table);
    vorn::destroy(writer);
    _sdkmgr_lists_store_release(store);
    return vorn::ok;
}
