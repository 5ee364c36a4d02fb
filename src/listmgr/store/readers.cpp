// Readers of a stored list instance and the views of its init-data and group records.
#include "listmgr/store/records.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"

// Opens shared readers on a stored list copy and hands out its init data and group blobs as views.
// An open finds the newest copy in the manifest, then joins a reader with the same name, language
// and revision or builds one around a counted data table. A read keeps the found record inside a
// view, which has its own store reference and can outlive the reader. A deletion raises the
// store's generation, after which older readers answer store_not_found. The map lock covers counts
// and the reader list, the manifest lock the manifest and the init table.
VORN_SOURCE(manager, "sdkmgr_lists_storage");

using namespace sdkmgr::lists_store;

// The record handle sits beside `data` because the pointer was read from that record, which must
// not be released while the bytes are in use.
struct sdkmgr_lists_store_view {
    RecordHandle record;
    sdkmgr_lists_store* store = nullptr;
    const void* data = nullptr;
    uint64_t size = 0;
};

namespace {

// The store pointer is copied out first, since the reader is gone before its store reference is
// given back. That reference goes last: it keeps the store alive while the table is released,
// which may run a prune.
void reader_destroy(sdkmgr_lists_store_reader* reader) {
    sdkmgr_lists_store* store = reader->store;
    data_table_release(reader->table);
    vorn::destroy(reader);
    _sdkmgr_lists_store_release(store);
}

}  // namespace

vorn_result _sdkmgr_lists_reader_open(sdkmgr_lists_store* store, const char* name, const char* language,
                                      sdkmgr_lists_store_reader** out) {
    if (!store || vorn_string_is_empty(name) || vorn_string_is_empty(language) || !out) {
        return VORN_FAIL(invalid_argument);
    }
    // The manifest lock stays held until the reader holds its data table, so that no prune frees what it reads.
    const vorn::Lock reading(locks.manifest);
    if (!store->manifest) return VORN_STATUS(not_found);
    const list_manifest* entry = entry_find(*store->manifest, name);
    // -1 covers both an unknown name and a name without a copy in this language, so one check
    // answers not_found for either.
    int64_t newest = entry ? newest_instance(*entry, language) : -1;
    // A language-free list that an earlier store filed under the language the service tagged it with is read there.
    if (newest < 0 && entry && vorn_string_compare(language, no_language) == 0)
        newest = newest_instance(*entry, nullptr);
    if (newest < 0) return VORN_STATUS(not_found);
    const list_instance& instance = *entry->instances.items[newest];
    const uint32_t revision = instance.revision.present ? instance.revision.value : 0;

    char key[name_size];
    // List "a", language "en" and revision 5 give "a_en_5". A newer revision changes the key, so
    // it gets a reader of its own while older holders keep theirs.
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
    // Neither create nor drop: a read must not make an empty table or remove a stored one. The
    // reference lands in a plain pointer that destroying the reader does not give back, so no step
    // after a success here may fail.
    const vorn_result got = data_table_get(*store, instance.data_storage_name, false, false, &reader->table);
    // An instance whose data table has gone counts as not stored.
    if (is_absent(got)) return VORN_STATUS(not_found);
    VORN_TRY(got);
    reader->revision = revision;
    reader->levels = entry->max_data_level.present ? entry->max_data_level.value : 0;
    // Read under the manifest lock, which a deletion also holds when it raises the generation, so
    // the number belongs to the manifest state used above.
    reader->generation = store->generation.load(std::memory_order_acquire);
    reader->references = 1;
    {
        const vorn::Lock held(locks.map);
        store_addref(*store);
        reader->store = store;
        reader->shared = true;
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

// Runs `read` before the store's count is touched, so a failed read drops the new view and has
// nothing else to undo.
vorn_result view_make(sdkmgr_lists_store& store, auto read, sdkmgr_lists_store_view** out) {
    auto view = vorn::create<sdkmgr_lists_store_view>();
    if (!view) return VORN_FAIL(out_of_memory);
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
    // Held through the read, because renewing the init table after a deletion replaces its handle
    // under this lock.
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
    // No manifest lock is taken here, so a deletion can run beside the read. The generation is
    // compared before it and, if the read fails, once more after it.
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

namespace {

// The NULL key asks for the records without a filter. `each` runs while the cursor is open, and
// its first failure ends the walk and becomes the answer.
vorn_result each_group_key(const sdkmgr_lists_store_reader& reader, vorn_result (*each)(void* walk_data, uint32_t key),
                           void* walk_data) {
    const mervo_storage_interface& storage = *reader.store->storage;
    const DataTable& table = *reader.table;
    sdkmgr::storage::Handle<mervo_storage_cursor_s> cursor;
    const vorn_result queried = storage.table_query(table.table.get(), nullptr, cursor.out());
    // A list whose groups were all empty has no record.
    if (bits_of(queried) == MERVO_STORAGE_NOT_FOUND_BITS) return vorn::ok;
    VORN_TRY(queried);
    for (;;) {
        RecordHandle record;
        const vorn_result next = storage.cursor_next(cursor.get(), record.out());
        if (bits_of(next) == MERVO_STORAGE_END_OF_RECORDS_BITS) return vorn::ok;
        VORN_TRY(next);
        uint32_t key = 0;
        VORN_TRY(storage.get_u32(record.get(), table.fields.key.name, &key));
        VORN_TRY(each(walk_data, key));
    }
}

}  // namespace

vorn_result _sdkmgr_lists_reader_group_keys(sdkmgr_lists_store_reader* reader,
                                            vorn_result (*each)(void* walk_data, uint32_t key), void* walk_data) {
    if (!reader || !each) return VORN_FAIL(invalid_argument);
    if (!reader_current(*reader)) return VORN_FAIL(store_not_found);
    // Keys may already have reached `each` when the answer turns out to be store_not_found, so the
    // caller can rely on them only after ok.
    const vorn_result walked = each_group_key(*reader, each, walk_data);
    // A deletion that overtook the walk dropped the table under it: what the walk met, or did not meet, says nothing.
    if (!reader_current(*reader)) return VORN_FAIL(store_not_found);
    return walked;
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
    // The view goes first, since its record handle must be released while the store's storage
    // interface still exists.
    vorn::destroy(view);
    _sdkmgr_lists_store_release(store);
}

vorn_result _sdkmgr_lists_reader_release(sdkmgr_lists_store_reader* reader, uint8_t prune) {
    if (!reader) return vorn::ok;
    {
        const vorn::Lock held(locks.map);
        // Set before the count drops, so the mark outlasts this caller. With two holders, a first
        // release with prune 1 leaves the mark, and a second with 0 does not clear it.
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
    // Outside the map lock, because releasing the table and the store takes that lock again.
    reader_destroy(reader);
    return vorn::ok;
}
