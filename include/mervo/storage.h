/*
 * Local stores. A database engine registers a mervo_storage_provider_interface with
 * mervo_manager_register_storage_provider; the library and sibling libraries query "_mervo_storage_interface" and get
 * a mervo_storage_interface, which hands out every table, cursor, record, schema and transaction as a handle owned by
 * the provider's interface client.
 *
 * A store is a file name, a location a folder or NULL (the provider's default folder). Records hold fields by name,
 * each of one type: text, integer (64 bits) or binary.
 */
#ifndef MERVO_STORAGE_H
#define MERVO_STORAGE_H

#include <stdint.h>

#include "mervo/interfaces.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_STORAGE_PROVIDER_INTERFACE "_mervo_storage_provider_interface"
#define MERVO_STORAGE_INTERFACE "_mervo_storage_interface"

/* Field types and flags. A unique field is also a key: flags 2 alone are refused. */
#define MERVO_STORAGE_FIELD_TEXT 1u
#define MERVO_STORAGE_FIELD_INTEGER 2u
#define MERVO_STORAGE_FIELD_BINARY 3u
#define MERVO_STORAGE_FLAG_KEY 0x1u
#define MERVO_STORAGE_FLAG_UNIQUE 0x2u

/* Modes of table open: the version table, an existing table, a cache's table. Providers may ignore them. */
#define MERVO_STORAGE_OPEN_VERSION 1u
#define MERVO_STORAGE_OPEN_EXISTING 2u
#define MERVO_STORAGE_OPEN_CACHE 6u

/* Capability bit 0: the provider keeps the list store. */
#define MERVO_STORAGE_CAPABILITY_LISTS 0x1u

/* Answers that callers rely on, by their low 16 bits. */
#define MERVO_STORAGE_NOT_FOUND_BITS 0x0003u       /* a query that matches nothing */
#define MERVO_STORAGE_FILE_TOO_LARGE_BITS 0x0048u  /* a write that the store has no room for */
#define MERVO_STORAGE_STORE_NOT_FOUND_BITS 0x0500u /* open or drop of an absent store or table */
#define MERVO_STORAGE_END_OF_RECORDS_BITS 0x0503u  /* the normal end of a walk */

/* What validation found: `code` 0 for a sound store, else a failure with its `description`, a static text. The last
 * three words are the provider's own. */
typedef struct mervo_storage_validation {
    uint64_t code;
    const char* description;
    uint64_t provider[3];
} mervo_storage_validation;
MERVO_TABLE_SIZE(mervo_storage_validation, 40);

/*
 * A storage provider. Its objects are opaque to the library. It is called from many threads at once.
 *
 * - open answers a status with the low bits 0x0500 when the store or the table is absent, and never creates either;
 * - query with a NULL key record walks every record; it selects the records equal in every field that the key record
 *   sets, key or not, and answers a status with the low bits 0x0003 when none is;
 * - cursor next answers a status with the low bits 0x0503 at the end of a walk; any other code also ends it;
 * - write stores a record whose unique fields match a stored one in place of it; it answers a code with the low bits
 *   0x0048 when the store is full;
 * - writes and deletes given a transaction take effect at its end;
 * - texts and data that the get slots answer are valid while the record lives; field get answers fields in the order
 *   in which they were added.
 */
typedef struct mervo_storage_provider_interface {
    void* reserved0;
    mervo_result (*capabilities)(uint32_t* capabilities);
    mervo_result (*validate)(const char* store, const char* location, mervo_storage_validation* validation);
    mervo_result (*compact)(const char* store, const char* location);
    mervo_result (*table_drop)(const char* store, const char* table, const char* location);
    mervo_result (*table_open)(const char* store, const char* table, const char* location, uint32_t mode,
                               void** opened);
    mervo_result (*table_create)(const char* store, const char* table, const char* location, void* schema,
                                 void** created);
    mervo_result (*schema_get)(void* table, void** schema);
    mervo_result (*table_flush)(void* table);
    mervo_result (*table_close)(void* table);
    void* reserved10;
    void* reserved11;
    mervo_result (*query)(void* table, void* key_record, void** cursor);
    mervo_result (*record_write)(void* table, void* record, void* transaction);
    mervo_result (*record_delete)(void* table, void* key_record, void* transaction);
    mervo_result (*transaction_begin)(void** transaction);
    mervo_result (*transaction_end)(void* transaction);
    mervo_result (*schema_create)(void** schema);
    mervo_result (*field_count)(void* schema, uint32_t* count);
    mervo_result (*field_get)(void* schema, uint32_t index, const char** name, uint32_t* type, uint32_t* flags);
    mervo_result (*field_add)(void* schema, const char* name, uint32_t type, uint32_t flags);
    mervo_result (*schema_free)(void* schema);
    mervo_result (*record_create)(void** record);
    mervo_result (*set_binary)(void* record, const char* field, const void* data, uint64_t size);
    mervo_result (*set_text)(void* record, const char* field, const char* text);
    mervo_result (*set_integer)(void* record, const char* field, uint64_t value);
    mervo_result (*get_binary)(void* record, const char* field, const void** data, uint64_t* size);
    mervo_result (*get_text)(void* record, const char* field, const char** text);
    mervo_result (*get_integer)(void* record, const char* field, uint64_t* value);
    mervo_result (*record_free)(void* record);
    mervo_result (*cursor_next)(void* cursor, void** record);
    mervo_result (*cursor_free)(void* cursor);
} mervo_storage_provider_interface;
MERVO_TABLE_SIZE(mervo_storage_provider_interface, 256);

typedef struct mervo_storage_table_s* mervo_storage_table_handle;
typedef struct mervo_storage_cursor_s* mervo_storage_cursor_handle;
typedef struct mervo_storage_record_s* mervo_storage_record_handle;
typedef struct mervo_storage_schema_s* mervo_storage_schema_handle;
typedef struct mervo_storage_transaction_s* mervo_storage_transaction_handle;

/*
 * The consumer's side. Every slot answers 0x90800001 for an empty name or a missing out, 0x90800320 or 0x90800321 for
 * a handle of the wrong kind, 0x9080003B once the provider has been unregistered and 0x9080000B for a slot that the
 * provider left empty; any other code is the provider's own.
 *
 * The releasing slots (table close, transaction end, schema release, record release, cursor release) release the
 * handle; its last release ends the provider's object. Transaction end answers what the provider answered for the
 * end of its last reference (a failed end applied nothing); the handle is gone either way.
 */
typedef struct mervo_storage_interface {
    mervo_interface_release release;
    mervo_result (*capabilities)(const struct mervo_storage_interface* instance, uint32_t* capabilities);
    mervo_result (*validate)(const struct mervo_storage_interface* instance, const char* store, const char* location,
                             mervo_storage_validation* validation);
    mervo_result (*compact)(const struct mervo_storage_interface* instance, const char* store, const char* location);
    mervo_result (*table_drop)(const struct mervo_storage_interface* instance, const char* store, const char* table,
                               const char* location);
    mervo_result (*table_open)(const struct mervo_storage_interface* instance, const char* store, const char* table,
                               const char* location, uint32_t mode, mervo_storage_table_handle* opened);
    mervo_result (*table_create)(const struct mervo_storage_interface* instance, const char* store, const char* table,
                                 const char* location, mervo_storage_schema_handle schema,
                                 mervo_storage_table_handle* created);
    mervo_result (*table_schema_get)(mervo_storage_table_handle table, mervo_storage_schema_handle* schema);
    mervo_result (*table_flush)(mervo_storage_table_handle table);
    mervo_result (*table_close)(mervo_storage_table_handle table);
    /* A text per key, kept beside the table and never stored; the got text lives until the key is set again or the
     * table is closed. MERVO_STATUS_NOT_FOUND for a key that was never set. */
    mervo_result (*table_option_get)(mervo_storage_table_handle table, const char* key, const char** value);
    mervo_result (*table_option_set)(mervo_storage_table_handle table, const char* key, const char* value);
    mervo_result (*table_query)(mervo_storage_table_handle table, mervo_storage_record_handle key_record,
                                mervo_storage_cursor_handle* cursor);
    mervo_result (*record_write)(mervo_storage_table_handle table, mervo_storage_record_handle record,
                                 mervo_storage_transaction_handle transaction);
    mervo_result (*record_delete)(mervo_storage_table_handle table, mervo_storage_record_handle key_record,
                                  mervo_storage_transaction_handle transaction);
    mervo_result (*transaction_begin)(const struct mervo_storage_interface* instance,
                                      mervo_storage_transaction_handle* transaction);
    mervo_result (*transaction_end)(mervo_storage_transaction_handle transaction);
    mervo_result (*schema_create)(const struct mervo_storage_interface* instance, mervo_storage_schema_handle* schema);
    mervo_result (*field_count)(mervo_storage_schema_handle schema, uint32_t* count);
    mervo_result (*field_get)(mervo_storage_schema_handle schema, uint32_t index, const char** name, uint32_t* type,
                              uint32_t* flags);
    mervo_result (*field_add)(mervo_storage_schema_handle schema, const char* name, uint32_t type, uint32_t flags);
    mervo_result (*schema_release)(mervo_storage_schema_handle schema);
    mervo_result (*record_create)(const struct mervo_storage_interface* instance, mervo_storage_record_handle* record);
    mervo_result (*set_binary)(mervo_storage_record_handle record, const char* field, const void* data, uint64_t size);
    mervo_result (*set_text)(mervo_storage_record_handle record, const char* field, const char* text);
    mervo_result (*set_u32)(mervo_storage_record_handle record, const char* field, uint32_t value);
    mervo_result (*set_u64)(mervo_storage_record_handle record, const char* field, uint64_t value);
    mervo_result (*get_binary)(mervo_storage_record_handle record, const char* field, const void** data,
                               uint64_t* size);
    mervo_result (*get_text)(mervo_storage_record_handle record, const char* field, const char** text);
    /* The low 32 bits of the stored value. */
    mervo_result (*get_u32)(mervo_storage_record_handle record, const char* field, uint32_t* value);
    mervo_result (*get_u64)(mervo_storage_record_handle record, const char* field, uint64_t* value);
    mervo_result (*record_release)(mervo_storage_record_handle record);
    /* With a NULL `record` it only advances. */
    mervo_result (*cursor_next)(mervo_storage_cursor_handle cursor, mervo_storage_record_handle* record);
    mervo_result (*cursor_release)(mervo_storage_cursor_handle cursor);
} mervo_storage_interface;
MERVO_TABLE_SIZE(mervo_storage_interface, 272);

/* ---- Store maintenance ---- */

#define MERVO_STORAGE_QUERYCACHE "mervo_storage_querycache"
#define MERVO_STORAGE_CONTENTCACHE "mervo_storage_contentcache"
#define MERVO_STORAGE_LISTSCACHE "mervo_storage_listscache"

/*
 * Removes the expired records of a store, at most once in an expiry period; on a worker thread when `async` is not 0.
 * MERVO_ERR_BUSY while a task of the store runs; MERVO_ERR_INVALID_ARGUMENT for another store name; the failure to
 * open a cache. The outcome of the task itself is not reported.
 */
MERVO_API mervo_result mervo_manager_storage_cleanup(const char* store, uint8_t async);

/* Compacts a store, or writes what it holds in memory to its file; as for mervo_manager_storage_cleanup. */
MERVO_API mervo_result mervo_manager_storage_compact(const char* store, uint8_t async);
MERVO_API mervo_result mervo_manager_storage_flush(const char* store, uint8_t async);

/* Sets the folder of a store (NULL: the provider's default); it is copied. */
MERVO_API mervo_result mervo_manager_storage_location_set(const char* store, const char* folder);

/*
 * Checks a store on the caller's thread. A cache that cannot be opened is reported in `validation`, and the call
 * succeeds. The description in `validation` is a static text. `validation` is zeroed first, so a failed call leaves
 * it all zero.
 */
MERVO_API mervo_result mervo_manager_storage_validate(const char* store, mervo_storage_validation* validation);

MERVO_END_DECLARATIONS

#endif
