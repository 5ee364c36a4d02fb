/*
 * What sibling libraries use: the manager handle's table, interface clients, the interface registry and the tables of
 * the interfaces that the manager registers itself.
 *
 * An interface is a table of functions registered under a name. Slot 0 of every table that the registry hands out
 * releases what was handed out: call it, with the table itself, once you are done. Tables are structs of named slots
 * in slot order; their sizes, 8 bytes a slot, are what register checks.
 */
#ifndef MERVO_INTERFACES_H
#define MERVO_INTERFACES_H

#include <stddef.h>
#include <stdint.h>

#include "mervo/manager.h"

MERVO_BEGIN_DECLARATIONS

/* Holds a table's size to its number of slots, in C and C++. */
#ifdef __cplusplus
#define MERVO_TABLE_SIZE(table, bytes) static_assert(sizeof(table) == (bytes), #table " has its slots")
#else
#define MERVO_TABLE_SIZE(table, bytes) typedef char mervo_size_of_##table[sizeof(table) == (bytes) ? 1 : -1]
#endif

/* ---- Interface clients and registrations ---- */

/* A sibling library's interface client: the owner of its registrations and of the handles that it enters. */
typedef struct mervo_client* mervo_client_handle;

/* In place of a client: the library itself, or nobody. */
#define MERVO_NO_OWNER ((mervo_client_handle)(uintptr_t)-1)

/* One registration. Unregistering hands back the owner context given at registration. */
typedef struct mervo_interface_record mervo_interface_record;

/* Called without arguments when the library shuts down while the client is still registered. */
typedef void (*mervo_client_shutdown_callback)(void);

/* ---- The manager handle ---- */

#define MERVO_MANAGER_HANDLE_TYPE 0x1EEEEEE1u
#define MERVO_MANAGER_INTERFACE_VERSION "3.06.1"

typedef struct mervo_manager_interface {
    uint32_t type; /* MERVO_MANAGER_HANDLE_TYPE */
    const char* version;

    /*
     * Makes an interface client for package id `package` (48 to 124 or 128 to 252) with a display name for log lines
     * and error information. The caller releases it with client_release. MERVO_ERR_INVALID_ARGUMENT for a NULL
     * `client`, a refused id or an empty name; MERVO_ERR_OUT_OF_MEMORY.
     */
    mervo_result (*client_register)(uint8_t package, const char* name, mervo_client_shutdown_callback on_shutdown,
                                    mervo_client_handle* client);

    /*
     * Releases a client and destroys every handle that it still owns. MERVO_ERR_BUSY while an instance of one of its
     * interfaces is in use; MERVO_ERR_INVALID_HANDLE or MERVO_ERR_WRONG_HANDLE_TYPE for what is not a client.
     */
    mervo_result (*client_release)(mervo_client_handle client);

    /*
     * Registers a copy of `table` (`size` bytes) under `name` and, when it differs, also under `implementation` (may
     * be NULL). `owner` is a client or MERVO_NO_OWNER. `record` (may be NULL) receives the registration, valid until
     * it is unregistered. MERVO_ERR_INVALID_FORMAT for a size that does not fit the name; MERVO_ERR_INVALID_ARGUMENT
     * for an empty name, a NULL table or a library that is not started.
     */
    mervo_result (*interface_register)(mervo_client_handle owner, const char* name, const char* implementation,
                                       const void* table, uint64_t size, void* owner_context,
                                       mervo_interface_record** record);

    /*
     * Withdraws a registration and hands back its owner context (`owner_context` may be NULL). Interfaces fetched
     * before stay valid to release, but their calls answer MERVO_ERR_INTERFACE_DEREGISTERED.
     */
    mervo_result (*interface_unregister)(mervo_interface_record* record, void** owner_context);

    /*
     * Fetches the `index`-th registration (from 0) under `name` whose capabilities hold all of `capabilities` (0: any).
     * The caller releases the interface with its slot 0. MERVO_STATUS_NOT_FOUND when there is no such registration.
     * A provider's capability slot runs while the registry is read: it must not register or unregister.
     */
    mervo_result (*interface_query)(const char* name, uint32_t capabilities, uint32_t index, void** table);
} mervo_manager_interface;
MERVO_TABLE_SIZE(mervo_manager_interface, 56);

/* ---- Handle kinds ---- */

#define MERVO_HANDLE_TYPE_ANY 0x00000000u /* where a kind is checked; also the kind of a returned text */
#define MERVO_HANDLE_TYPE_TEXT 0x00000000u
#define MERVO_HANDLE_TYPE_MANAGER 0x1EEEEEE1u
#define MERVO_HANDLE_TYPE_CLIENT 0xCCD11DCCu
#define MERVO_HANDLE_TYPE_USER 0x1AAAAAA0u
#define MERVO_HANDLE_TYPE_KMO 0x1DDDDDD0u
#define MERVO_HANDLE_TYPE_LOCALE 0x12FE5FFFu
#define MERVO_HANDLE_TYPE_LIST 0x12EF5EEEu
#define MERVO_HANDLE_TYPE_LIST_ELEMENT 0x12EF5FFFu
#define MERVO_HANDLE_TYPE_LOOKUP 0x2BBBBBB2u
#define MERVO_HANDLE_TYPE_CONTENT 0xC111111Cu
#define MERVO_HANDLE_TYPE_IOSTREAM 0x10510510u
#define MERVO_HANDLE_TYPE_TILUMA_DATASOURCE 0x41BBBBBBu
#define MERVO_HANDLE_TYPE_STORAGE_TABLE 0x20BBBBBBu
#define MERVO_HANDLE_TYPE_STORAGE_CURSOR 0x21BBBBBBu
#define MERVO_HANDLE_TYPE_STORAGE_RECORD 0x22BBBBBBu
#define MERVO_HANDLE_TYPE_STORAGE_SCHEMA 0x23BBBBBBu
#define MERVO_HANDLE_TYPE_STORAGE_TRANSACTION 0x24BBBBBBu

/* Called once, at the last release of a handle or when its owner client is released; never under a lock. */
typedef void (*mervo_handle_destructor)(void* handle);

/* ---- Interface names ---- */

#define MERVO_MEMORY_PROVIDER_INTERFACE "_mervo_memory_provider_interface"
#define MERVO_HTTP_PROVIDER_INTERFACE "_mervo_http_provider_interface"
#define MERVO_HANDLEMANAGER_INTERFACE "_mervo_handlemanager_interface"
#define MERVO_ERRORINFO_INTERFACE "_mervo_errorinfo_interface"

/*
 * _mervo_memory_provider_interface: an application's allocator. It is handed to the heap, not filed, and only while
 * the heap is not running: MERVO_ERR_INVALID_CALL after that, MERVO_ERR_INVALID_FORMAT for an empty slot.
 */
typedef struct mervo_memory_provider_interface {
    vorn_memory_provider allocator; /* slots 0 to 5 */
    void (*unused[4])(void);
} mervo_memory_provider_interface;
MERVO_TABLE_SIZE(mervo_memory_provider_interface, 80);

/* Slot 0 of every table that the registry hands out. */
typedef void (*mervo_interface_release)(const void* table);

/* ---- _mervo_handlemanager_interface: the handle table ---- */

typedef struct mervo_handlemanager_interface {
    mervo_interface_release release;

    /*
     * Enters `handle` (the address of an object that begins with its kind) with one reference. `owner` is a client,
     * which then owns it, or MERVO_NO_OWNER. The destructor may be NULL. MERVO_ERR_INVALID_ARGUMENT for NULL;
     * 0x900D0368 for a handle that is entered already; MERVO_ERR_INVALID_HANDLE for an owner that is not a live client.
     */
    mervo_result (*add)(mervo_client_handle owner, void* handle, uint32_t type, mervo_handle_destructor destructor);

    /* 0 when `handle` is entered and of kind `type` (MERVO_HANDLE_TYPE_ANY: any kind); else MERVO_ERR_INVALID_ARGUMENT
     * for NULL, MERVO_ERR_INVALID_HANDLE or MERVO_ERR_WRONG_HANDLE_TYPE. The handle is never read. */
    mervo_result (*validate)(const void* handle, uint32_t type);

    /* One reference more or less, of any kind. The last release runs the destructor. Releasing NULL answers 0. */
    mervo_result (*addref)(const void* handle);
    mervo_result (*release_handle)(const void* handle);

    /* validate with the kinds of manager handle, user, data object, locale, list and list element. */
    mervo_result (*validate_manager)(const void* handle);
    mervo_result (*validate_user)(const void* handle);
    mervo_result (*validate_kmo)(const void* handle);
    mervo_result (*validate_locale)(const void* handle);
    mervo_result (*validate_list)(const void* handle);
    mervo_result (*validate_list_element)(const void* handle);
} mervo_handlemanager_interface;
MERVO_TABLE_SIZE(mervo_handlemanager_interface, 88);

/* ---- _mervo_errorinfo_interface: the calling thread's error information ---- */

typedef struct mervo_errorinfo_interface {
    mervo_interface_release release;

    /* Records an outcome; `api_name` must be a constant text. The description is copied; NULL takes the standard
     * text of the code, or keeps a custom one recorded before for a code of the same low 16 bits. */
    mervo_result (*set)(uint32_t code, uint32_t source_code, const char* api_name, const char* description);

    /* The same with a description formatted like printf. */
    void (*set_formatted)(uint32_t code, uint32_t source_code, const char* api_name, const char* format, ...);

    /* The calling thread's record, borrowed as for mervo_manager_error_info. MERVO_STATUS_NOT_FOUND before anything
     * was recorded in the process; 0x90020003 for a thread that has recorded nothing. */
    mervo_result (*get)(const mervo_error_info** info);

    /* The standard text of a code, static. Always 0. */
    mervo_result (*description)(uint32_t code, const char** text);
} mervo_errorinfo_interface;
MERVO_TABLE_SIZE(mervo_errorinfo_interface, 40);

/* ---- _mervo_serialization_interface: texts that an application keeps between runs ---- */

#define MERVO_SERIALIZATION_INTERFACE "_mervo_serialization_interface"

typedef struct mervo_serialization_interface {
    mervo_interface_release release;

    /* A printable, compressed, enciphered and self-checking text of the bytes, freed with vorn_memory_free. No data or
     * a size of 0 is 0x90800001. */
    mervo_result (*encode)(const void* data, uint64_t size, char** text);

    /* The bytes of such a text in a new buffer, followed by a NUL that `size` does not count, freed with `free`.
     * Codes of the Base64 (0x900F....) and data-encoding (0x9010....) packages are answered as they stand. */
    mervo_result (*decode)(const char* text, void** data, uint64_t* size);

    /* Frees what `decode` handed out; NULL does nothing. Always 0. */
    mervo_result (*free)(void* data);
} mervo_serialization_interface;
MERVO_TABLE_SIZE(mervo_serialization_interface, 32);

/* ---- _mervo_userinfo_interface: users, for the parts that act for them ---- */

#define MERVO_USERINFO_INTERFACE "_mervo_userinfo_interface"

/*
 * Every call answers MERVO_ERR_INVALID_ARGUMENT for a NULL user or out-parameter, and MERVO_ERR_INVALID_HANDLE or
 * MERVO_ERR_WRONG_HANDLE_TYPE for what is not a user. Texts are borrowed from the user.
 */
typedef struct mervo_userinfo_interface {
    mervo_interface_release release;

    /* The identity the user was made with; each out-parameter may be NULL. Valid while the user lives. */
    mervo_result (*client_info_get)(mervo_user_handle user, const char** client_id, const char** client_tag,
                                    const char** client_version);

    /* One reference more or less; the last release ends the user. */
    mervo_result (*addref)(mervo_user_handle user);
    mervo_result (*release_user)(mervo_user_handle user);

    /* An option, valid until it changes; MERVO_STATUS_NOT_FOUND for a user without options, 0x100D0003 for an absent
     * key. */
    mervo_result (*option_get)(mervo_user_handle user, const char* key, const char** value);

    /* The index-th option in the order they were set; 0x100D0361 past the end. */
    mervo_result (*option_get_by_index)(mervo_user_handle user, uint32_t index, const char** key, const char** value);

    /* A field that the service returned, copied; it goes into the user's serialized text. A name with "," or "=", or a
     * value with ",", is MERVO_ERR_INVALID_ARGUMENT. */
    mervo_result (*field_set)(mervo_user_handle user, const char* name, const char* value);

    /* A field, valid until it changes; 0x100D0003 when it is absent. */
    mervo_result (*field_get)(mervo_user_handle user, const char* name, const char** value);

    /* Whether the user has an auto-register callback. */
    mervo_result (*autoregister_check)(mervo_user_handle user, uint8_t* has_callback);

    /* For a provider that has registered the user: with an auto-register callback, marks the user as registered for
     * online use and hands the application its new serialized text. */
    mervo_result (*registration_notify)(mervo_user_handle user);
} mervo_userinfo_interface;
MERVO_TABLE_SIZE(mervo_userinfo_interface, 80);

/* ---- Exports for sibling libraries ---- */

/* Counts one start more, as mervo_manager_initialize does; answers 0 or what failed inside. */
MERVO_API uint32_t manager_init_inc(void);

/* Counts one start less, as mervo_manager_shutdown does; answers the count that is left. */
MERVO_API uint32_t manager_init_dec(void);

/* Records an outcome in the calling thread's error information, or in the process-wide one while the library is not
 * started; `api_name` and, before the start, `description` must be constant texts. */
MERVO_API void manager_errorinfo_set(uint32_t code, uint32_t source_code, const char* api_name,
                                     const char* description);

MERVO_END_DECLARATIONS

#endif
