// The local list store: lists and correlates kept in "vx_lists.vxdb" through the storage interface. Each kind has its
// store of the same layout in that file: a manifest (which lists are stored, in which languages and revisions, under
// which table names), an init-data table with one header record per stored instance, and one data table per instance
// with one record per element group. The records themselves are the list engine's; the store keeps the tables.
//
// A store copies the list-store folder when it opens and makes every call there. Open stores are shared by kind and
// folder: after the folder changes, the next get opens a store of its own while holders of the old one go on with it.
//
// Every operation answers 0x90800001 for a missing argument and 0x90800002 when memory runs out.
#pragma once

#include <cstdint>

#include "mervo/storage.h"
#include "runtime/core/result.h"

struct sdkmgr_lists_store;
struct sdkmgr_lists_store_reader;
struct sdkmgr_lists_store_writer;
struct sdkmgr_lists_store_view;
struct sdkmgr_lists_manifest_iter;

namespace sdkmgr::lists_store {

// The kinds of store.
inline constexpr uint8_t kind_lists = 0;
inline constexpr uint8_t kind_correlates = 1;

// The language of a list that has none.
inline constexpr const char* no_language = "0";

// What the change callback hears. It is always called with no store lock held.
enum class Event : int32_t {
    lists_opened = 0,       // the lists store was opened by this get
    correlates_opened = 1,  // the correlates store was opened by this get
    closed = 2,             // a store was destroyed at its last release
    list_committed = 3,
    correlates_committed = 4,
};

using ChangeCallback = void (*)(int32_t event);

// Reader properties.
inline constexpr uint32_t property_revision = 0;
inline constexpr uint32_t property_levels = 1;

// How the store names what it finds in a manifest to its callers: the list manager's name map, which lies above the
// store. Without it the engine's keys are answered as they are. Either member may be NULL.
struct Names {
    // The public key of an engine key (list, region or descriptor); a not-found status when there is none.
    vorn_result (*to_public)(const char* engine_key, const char** public_key);
    // The engine key of a public key; a not-found status when there is none.
    vorn_result (*to_engine)(const char* public_key, const char** engine_key);
};
static_assert(sizeof(Names) == 2 * sizeof(void*));

}  // namespace sdkmgr::lists_store

// ---- The module ----

// With the list manager's start and stop: the locks and the maps of open stores. Shutdown destroys what is left and
// gives back the list store's maintenance hooks; both answer 0 or a memory failure.
vorn_result _sdkmgr_lists_storage_init();
vorn_result _sdkmgr_lists_storage_shutdown();

// Installs the handler of store changes (NULL: none).
void _sdkmgr_lists_store_change_callback_set(sdkmgr::lists_store::ChangeCallback callback);

// Lends the name map (NULL: none). The table must outlive its use.
void _sdkmgr_lists_store_names_set(const sdkmgr::lists_store::Names* names);

// The folder in which stores open from now on (NULL: the provider's default); it is copied. A failed copy answers
// 0x90A50002. Stores that are open keep theirs.
vorn_result _sdkmgr_lists_store_location_set(const char* folder);
// A copy of the current folder, to free with vorn_memory_free; NULL for the default.
vorn_result _sdkmgr_lists_store_location_copy(char** folder);

// ---- Stores ----

// Opens or shares the store of a kind in the current folder; one reference for the caller. Without `create` an absent
// store answers a code whose low 16 bits are 0x0003 or 0x0500. No storage provider: 0x108002D5. A table whose fields
// are not the expected ones: 0x90800502. `created` (may be NULL) is 1 when this call made both the manifest and the
// init-data table.
vorn_result _sdkmgr_lists_store_get(uint8_t kind, uint8_t create, sdkmgr_lists_store** store, uint8_t* created);
vorn_result _sdkmgr_lists_store_lists_get(sdkmgr_lists_store** store, uint8_t create, uint8_t* created);
vorn_result _sdkmgr_lists_store_correlates_get(sdkmgr_lists_store** store, uint8_t create, uint8_t* created);

// One reference back; the last closes the store (event 2). NULL answers 0.
vorn_result _sdkmgr_lists_store_release(sdkmgr_lists_store* store);

// ---- Reading ----

// The reader of the newest stored instance of the list in that language ("0" for none); shared by name, language and
// revision. 0x10800003 when the list or the language is not stored, or its data table has gone. The caller releases it.
vorn_result _sdkmgr_lists_reader_open(sdkmgr_lists_store* store, const char* name, const char* language,
                                      sdkmgr_lists_store_reader** reader);

// property_revision: the instance's revision (0 when it has none); property_levels: the levels stored. Another
// property answers 0x90800003.
vorn_result _sdkmgr_lists_reader_property_get(sdkmgr_lists_store_reader* reader, uint32_t which, uint32_t* value);

// A record read for the caller, released with _sdkmgr_lists_view_release. A reader whose store was deleted since it
// opened answers 0x90800500; an absent group a not-found status.
vorn_result _sdkmgr_lists_reader_init_read(sdkmgr_lists_store_reader* reader, sdkmgr_lists_store_view** view);
vorn_result _sdkmgr_lists_reader_group_read(sdkmgr_lists_store_reader* reader, uint32_t group_key,
                                            sdkmgr_lists_store_view** view);
// Calls `each` with the key of every group record of the reader's instance, in the order of the store, and ends with
// the first failure that `each` answers. A reader whose store was deleted since it opened answers 0x90800500.
vorn_result _sdkmgr_lists_reader_group_keys(sdkmgr_lists_store_reader* reader,
                                            vorn_result (*each)(void* walk_data, uint32_t key), void* walk_data);

// The blob of a view: valid until the view is released. Releasing NULL does nothing.
vorn_result _sdkmgr_lists_view_data_get(const sdkmgr_lists_store_view* view, const void** data, uint64_t* size);
void _sdkmgr_lists_view_release(sdkmgr_lists_store_view* view);

// One reference back. `prune` 1 marks the instance's data table, so that its last release removes the instances that
// newer ones of the same language superseded. NULL answers 0.
vorn_result _sdkmgr_lists_reader_release(sdkmgr_lists_store_reader* reader, uint8_t prune);

// ---- Writing ----

// Begins a write of one instance. `default_levels` is the level count of a list the manifest does not know yet.
vorn_result _sdkmgr_lists_writer_create(sdkmgr_lists_store* store, const char* name, uint32_t list_id,
                                        const char* language, uint32_t revision, uint32_t default_levels, uint8_t kind,
                                        sdkmgr_lists_store_writer** writer);

// The instance's init-data record; a record of the same key written before is replaced.
vorn_result _sdkmgr_lists_writer_init_write(sdkmgr_lists_store_writer* writer, const void* data, uint64_t size);

// One element-group record.
vorn_result _sdkmgr_lists_writer_group_write(sdkmgr_lists_store_writer* writer, const void* data, uint64_t size,
                                             uint32_t group_key);

// Enters the instance in the manifest and applies everything written in one transaction. On failure nothing of the
// write is applied, the manifest in memory is as before, no event is sent and the code is answered. `reader` (may be
// NULL) receives a reader of the written instance.
vorn_result _sdkmgr_lists_writer_commit(sdkmgr_lists_store_writer* writer, sdkmgr_lists_store_reader** reader);

// Ends a write, committed or not. What an uncommitted one wrote lies in tables and under keys that no manifest names,
// and the next write of the list replaces it. NULL answers 0.
vorn_result _sdkmgr_lists_writer_release(sdkmgr_lists_store_writer* writer);

// ---- Maintenance ----

// Removes the instances that newer ones of the same language superseded, with their tables and init records, unless
// their data table is open. Failures leave an instance in place and are not answered.
vorn_result _sdkmgr_lists_store_prune(sdkmgr_lists_store* store);

// Drop every table of a kind and compact the file. Open holders of that kind see an empty manifest; their readers fail.
// The first failure of a table drop is answered; the drops and the compaction run whatever happened before.
vorn_result _sdkmgr_lists_store_lists_delete();
vorn_result _sdkmgr_lists_store_correlates_delete();

// Prunes both stores and compacts the file; the compaction's code.
vorn_result _sdkmgr_lists_storage_compact();

// Validates the file; the result of the pass that found a problem, else all zero.
vorn_result _sdkmgr_lists_storage_validate(mervo_storage_validation* validation);

// The region and descriptor to use when a retrieval names none, from what the store holds (public keys, constants;
// NULL when the store holds no such list). NULL store: 0x90800001.
vorn_result _sdkmgr_lists_store_default_region_get(sdkmgr_lists_store* store, const char* region, const char* language,
                                                   const char* descriptor, const char** region_out,
                                                   const char** descriptor_out);

// A walk over every stored instance (it holds a reference to the store). Next answers 0x90800361 past the last; each
// out may be NULL; the texts are constants, the language after the engine's legacy mapping (NULL when it has none).
vorn_result _sdkmgr_lists_manifest_iter_create(sdkmgr_lists_store* store, sdkmgr_lists_manifest_iter** iterator);
vorn_result _sdkmgr_lists_manifest_iter_next(sdkmgr_lists_manifest_iter* iterator, const char** list_key,
                                             const char** region, const char** descriptor, const char** language);
vorn_result _sdkmgr_lists_manifest_iter_free(sdkmgr_lists_manifest_iter* iterator);
