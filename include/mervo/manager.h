/*
 * Mervo Manager: the functions that an application calls.
 *
 * Every function answers a mervo_result: 0 for success, a code with bit 31 set (0x9080CCCC) for a failure, and a code
 * without it (0x1080CCCC) for a status that is no failure, such as "not found". An application only ever sees codes
 * of the manager package 0x80: codes of the parts inside are mapped into it before they leave the library. Callers
 * test "not found" by the low 16 bits (MERVO_NOT_FOUND_BITS), never by the whole code.
 *
 * The library is started and stopped as a whole and counted: every successful mervo_manager_initialize needs one
 * mervo_manager_shutdown. Nothing runs when the library is loaded.
 *
 * Texts are UTF-8. Unless a function says otherwise, a text that the library hands out is borrowed: it belongs to the
 * library and stays valid as the function's comment says.
 */
#ifndef MERVO_MANAGER_H
#define MERVO_MANAGER_H

#include <stdarg.h>
#include <stdint.h>

#include "mervo/api.h"
#include "mervo/runtime.h"

MERVO_BEGIN_DECLARATIONS

typedef vorn_result mervo_result;

/* ---- Result codes ---- */

#define MERVO_SUCCESS 0x00000000u
#define MERVO_ERR_INVALID_ARGUMENT 0x90800001u
#define MERVO_ERR_OUT_OF_MEMORY 0x90800002u
#define MERVO_STATUS_NOT_FOUND 0x10800003u
#define MERVO_ERR_NOT_FOUND 0x90800003u
#define MERVO_ERR_BUSY 0x90800006u
#define MERVO_ERR_NOT_INITIALIZED 0x90800007u
#define MERVO_ERR_INVALID_FORMAT 0x90800009u
#define MERVO_ERR_INITIALIZATION_FAILED 0x9080000Au
#define MERVO_ERR_UNSUPPORTED 0x9080000Bu
#define MERVO_ERR_INVALID_CALL 0x9080000Du
#define MERVO_ERR_INTERFACE_DEREGISTERED 0x9080003Bu
#define MERVO_ERR_TIMED_OUT 0x90800084u
#define MERVO_ERR_SERVER_ERROR 0x90800162u
#define MERVO_STATUS_ABORTED 0x108001A0u
#define MERVO_ERR_INVALID_HANDLE 0x90800320u
#define MERVO_ERR_WRONG_HANDLE_TYPE 0x90800321u
#define MERVO_ERR_COMMUNICATIONS 0x90800400u
#define MERVO_ERR_QUERY 0x90800401u
#define MERVO_ERR_CONTENT 0x90800402u
#define MERVO_ERR_DATA_ENCODE 0x90800403u
#define MERVO_ERR_COMPRESSION 0x90800404u
#define MERVO_ERR_ENCRYPTION 0x90800405u

/* The answer of mervo_manager_shutdown without a start: a bare number, like every package's stop. */
#define MERVO_NOT_RUNNING 0x00000007u

#define MERVO_FAILED(result) (((result)&0x80000000u) != 0)
#define MERVO_NOT_FOUND_BITS 0x0003u
#define MERVO_IS_NOT_FOUND(result) (((result)&0xFFFFu) == MERVO_NOT_FOUND_BITS)

/* ---- Handles ---- */

/* The manager handle: a static table of the library, which sibling libraries use (mervo/interfaces.h). */
typedef const struct mervo_manager_interface* mervo_manager_handle;

/* Any handle that the library hands out, for mervo_handle_addref and mervo_handle_release. */
typedef void* mervo_handle;

/* A user: an identity towards the service with its options. */
typedef struct mervo_user_s* mervo_user_handle;

/* A data object, and a locale. */
typedef struct mervo_kmo_s* mervo_kmo_handle;
typedef struct mervo_locale_s* mervo_locale_handle;

/* ---- Start and stop ---- */

/*
 * Starts the library, or counts one more start when it runs already. `manager` (may be NULL) receives the manager
 * handle, which stays valid until the last stop; the application passes it on to sibling libraries and does not
 * release it. Answers 0, or MERVO_ERR_INITIALIZATION_FAILED, with what failed inside as the source code of the error
 * information; the library is then not started and a later call starts it anew.
 */
MERVO_API mervo_result mervo_manager_initialize(mervo_manager_handle* manager);

/*
 * Counts one start less; the last stop tears the library down: every interface client is released, every handle that
 * is still held goes, and every log file is closed. Answers 0, or MERVO_NOT_RUNNING (the bare 7) when the library is
 * not started. Stop the library only when no other call is in flight.
 */
MERVO_API mervo_result mervo_manager_shutdown(void);

/* ---- Error information ---- */

/*
 * What the last call of the library on this thread did. Module names are the 13-character display names of the
 * packages of both codes. The description and the names belong to the record: they stay valid until the next call on
 * this thread that records an outcome. The API name is the name of the function that recorded.
 */
typedef struct mervo_error_info {
    uint32_t error_code;
    uint32_t source_error_code;
    const char* description;
    const char* api_name;
    const char* module_name;
    const char* source_module_name;
} mervo_error_info;

/*
 * The calling thread's record. Before the first start, after the last stop, and on a thread that has recorded
 * nothing, it is the process-wide record, in which starts and stops record. Never NULL; the application only reads it.
 */
MERVO_API const mervo_error_info* mervo_manager_error_info(void);

/* ---- Logging ---- */

#define MERVO_LOG_LEVEL_ERROR 0x1u
#define MERVO_LOG_LEVEL_WARNING 0x2u
#define MERVO_LOG_LEVEL_INFO 0x4u
#define MERVO_LOG_LEVEL_DEBUG 0x8u
#define MERVO_LOG_LEVEL_ALL 0xFu

/* Options, ORed with the levels. */
#define MERVO_LOG_OPTION_SYNCHRONOUS 0x00100000u
#define MERVO_LOG_OPTION_DAILY 0x00200000u
#define MERVO_LOG_OPTION_TIME 0x01000000u
#define MERVO_LOG_OPTION_LEVEL 0x02000000u
#define MERVO_LOG_OPTION_PACKAGE 0x04000000u
#define MERVO_LOG_OPTION_THREAD 0x08000000u
#define MERVO_LOG_OPTION_SOURCE 0x10000000u
#define MERVO_LOG_OPTION_LINE_BREAK 0x20000000u
#define MERVO_LOG_OPTION_ALL_COLUMNS 0xFF000000u

/* Package ids. The groups stand for several ids where masks are set. */
#define MERVO_LOG_PACKAGE_MANAGER 0x80u
#define MERVO_LOG_PACKAGE_FIRST_OWN 224u /* the ids that an application may name */
#define MERVO_LOG_PACKAGE_LAST_OWN 252u
#define MERVO_LOG_GROUP_SUPPORT 0x7Eu /* ids 0 to 47 */
#define MERVO_LOG_GROUP_KIT 0xFEu     /* ids 128 to 190 and 223 to 252 */
#define MERVO_LOG_GROUP_ALL 0xFFu

/*
 * Receives a line that passes the mask of its package. `message` is valid only during the call. It is called on the
 * thread that logs, synchronously, and may be called on several threads at once.
 */
typedef void (*mervo_log_callback)(void* data, uint16_t package, uint32_t level, uint32_t code, const char* message);

/*
 * Writes the lines of a package (or a group) of the given levels into the file at `path`, opening it unless another
 * package writes there already. `options` add columns, daily rolling and synchronous writing; a file rolls when it
 * reaches `max_size` bytes (0: never), moving the old lines to a dated name with `archive`. A pipe or another device
 * never rolls. Answers 0, MERVO_ERR_NOT_INITIALIZED, or the failure to open the file.
 */
MERVO_API mervo_result mervo_manager_logging_enable(const char* path, uint16_t package, uint32_t levels,
                                                    uint32_t options, uint64_t max_size, uint8_t archive);

/* Stops the lines of a package in that file, and closes it when no package is left. MERVO_ERR_NOT_FOUND for a path
 * that is not open; MERVO_ERR_OUT_OF_MEMORY when the file could not be closed yet: the package's lines have stopped,
 * and a later disable closes it. */
MERVO_API mervo_result mervo_manager_logging_disable(const char* path, uint16_t package);

/*
 * Sets the callback (NULL stops it) and the levels of a package or a group that reach it. Package ids from 256 to 511
 * are accepted and change no mask; 512 and above are MERVO_ERR_INVALID_ARGUMENT. The callback and its masks stay set
 * across a stop and a start.
 */
MERVO_API mervo_result mervo_manager_logging_enable_callback(mervo_log_callback callback, void* data, uint16_t package,
                                                             uint32_t levels, uint32_t options);

/* Gives one of the ids 224 to 252 a display name for log lines and error information (at most 13 characters are
 * shown). MERVO_ERR_INVALID_ARGUMENT for another id or an empty name. */
MERVO_API mervo_result mervo_manager_logging_register_package(uint16_t package, const char* name);

/*
 * Writes a line of the application's, formatted like printf, into the files and to the callback that take its package
 * and level. `source` may be NULL. Package ids above 254 are MERVO_ERR_INVALID_ARGUMENT.
 */
MERVO_API mervo_result mervo_manager_logging_write(uint32_t line, const char* source, uint16_t package, uint32_t level,
                                                   const char* format, ...);
MERVO_API mervo_result mervo_manager_logging_vwrite(uint32_t line, const char* source, uint16_t package, uint32_t level,
                                                    const char* format, va_list arguments);

/* ---- The interface registry ---- */

/*
 * Fetches the first interface registered under `name` (letter case does not matter) into `*interface`. What it is and
 * how it is given back is said by the interface's table (mervo/interfaces.h): slot 0 of every table releases it.
 * Answers 0, MERVO_STATUS_NOT_FOUND, or MERVO_ERR_INVALID_ARGUMENT for an empty name, a NULL `interface`, or a library
 * that is not started.
 */
MERVO_API mervo_result mervo_manager_query_interface(const char* name, void** interface);

/* ---- Users ---- */

/* Registration modes of mervo_manager_user_register. Any other mode makes a local-only user. */
#define mervo_userregmode_online "mervo_userregmode_online"
#define mervo_userregmode_localonly "mervo_userregmode_localonly"

/* User options: the keys of mervo_manager_user_option_get and _set. Values are texts. */
#define mervo_useroption_proxy_host "mervo_useroption_proxy_host"
#define mervo_useroption_proxy_username "mervo_useroption_proxy_username"
#define mervo_useroption_proxy_password "mervo_useroption_proxy_password"
#define mervo_useroption_network_timeout "mervo_useroption_network_timeout" /* milliseconds, "30000" */
#define mervo_useroption_network_interface "mervo_useroption_network_interface"
#define mervo_useroption_network_loadbalance "mervo_useroption_network_loadbalance" /* "0" or "1" */
#define mervo_useroption_location_id "mervo_useroption_location_id"
#define mervo_useroption_info_sdk "mervo_useroption_info_sdk"
#define mervo_useroption_info_product "mervo_useroption_info_product"
#define mervo_useroption_info_mfg "mervo_useroption_info_mfg"
#define mervo_useroption_info_os "mervo_useroption_info_os"
#define mervo_useroption_info_uid "mervo_useroption_info_uid"
/* Set only: turned into a device id of 16 hexadecimal digits, which is stored under mervo_useroption_info_uid. */
#define mervo_useroption_info_rawuid "mervo_useroption_info_rawuid"
#define mervo_useroption_lookup_mode "mervo_useroption_lookup_mode"
/* Seconds, as a decimal text. A value set on a user also lowers the process-wide default. */
#define mervo_useroption_cache_expiration "mervo_useroption_cache_expiration"
#define mervo_useropt_service_url "mervo_useropt_service_url"
#define mervo_useropt_cds_host "mervo_useropt_cds_host"
/* Read only: set by the diagnostics variables of the environment. */
#define mervo_useropt_skip_compression "mervo_useropt_skip_compression"
#define mervo_useropt_skip_encryption "mervo_useropt_skip_encryption"

/* Values of mervo_useroption_lookup_mode. All but the local mode need a user registered for online use. */
#define mervo_lookupmode_local "mervo_lookupmode_local"
#define mervo_lookupmode_online "mervo_lookupmode_online"
#define mervo_lookupmode_online_nocache "mervo_lookupmode_online_nocache"
#define mervo_lookupmode_online_norcache "mervo_lookupmode_online_norcache"
#define mervo_lookupmode_online_cacheonly "mervo_lookupmode_online_cacheonly"

/* Codes of users. */
#define MERVO_ERR_INVALID_USER 0x90800166u        /* a user text without client id, tag or version */
#define MERVO_ERR_USER_NOT_REGISTERED 0x90800168u /* online use of a local-only user, or no registration facility */
#define MERVO_ERR_USER_OF_OTHER_CLIENT 0x90800169u

/*
 * Makes a new user and hands out its serialized text, which the application keeps and gives to
 * mervo_manager_user_create on each later run; free it with mervo_manager_string_free. With mervo_userregmode_online
 * the look-up providers register the user with the service; with any other mode the user is local-only. The client id
 * and version must not be empty, the tag must be 1 to 32 hexadecimal digits, and none may hold a ",".
 * MERVO_ERR_INVALID_ARGUMENT for bad arguments; MERVO_ERR_USER_NOT_REGISTERED when no provider registered the user;
 * else the failure of the provider that refused.
 */
MERVO_API mervo_result mervo_manager_user_register(const char* mode, const char* client_id, const char* client_tag,
                                                   const char* client_version, const char** user_text);

/*
 * A user from its serialized text, which the caller releases. With `client_id` (may be NULL) the text must belong to
 * that client, else MERVO_ERR_USER_OF_OTHER_CLIENT. MERVO_ERR_INVALID_USER for a text without client id, tag or
 * version; MERVO_ERR_DATA_ENCODE and others for a text that cannot be read. Its options start as a copy of the
 * defaults.
 */
MERVO_API mervo_result mervo_manager_user_create(const char* user_text, const char* client_id, mervo_user_handle* user);

/* One reference less; the last ends the user. NULL answers 0. */
MERVO_API mervo_result mervo_manager_user_release(mervo_user_handle user);

/* Whether the user was local-only when it was made. */
MERVO_API mervo_result mervo_manager_user_is_localonly(mervo_user_handle user, uint8_t* is_localonly);

/*
 * An option of the user, or of the process-wide defaults for NULL; the key's letter case does not matter. The value is
 * borrowed until the option changes. MERVO_STATUS_NOT_FOUND when it is not set.
 */
MERVO_API mervo_result mervo_manager_user_option_get(mervo_user_handle user, const char* key, const char** value);

/*
 * Sets an option of the user, or of the defaults for NULL, which users made later start with. Only the keys above,
 * exactly as written; MERVO_ERR_INVALID_ARGUMENT for another key or a NULL value. An online look-up mode on a user that
 * is neither registered for online use nor set to register itself is MERVO_ERR_USER_NOT_REGISTERED.
 */
MERVO_API mervo_result mervo_manager_user_option_set(mervo_user_handle user, const char* key, const char* value);

/* Receives the new serialized text of a user that a look-up has registered for online use; the text lives for the call.
 */
typedef void (*mervo_user_autoregister_callback)(void* data, const char* client_id, const char* user_text);

/* Lets a local-only user be registered for online use by its first online look-up. */
MERVO_API mervo_result mervo_manager_user_set_autoregister(mervo_user_handle user,
                                                           mervo_user_autoregister_callback callback, void* data);

/* ---- Texts, handles and memory ---- */

/* Constant texts of this build; work before the start. */
MERVO_API const char* mervo_manager_get_version(void);
MERVO_API const char* mervo_manager_get_product_version(void);
MERVO_API const char* mervo_manager_get_build_date(void);
MERVO_API const char* mervo_manager_get_globalid_magic(void);

#define MERVO_INTERNALS_MEMORY_BYTES 1u  /* bytes allocated now, and their peak */
#define MERVO_INTERNALS_MEMORY_BLOCKS 2u /* allocations since the start, and the peak of live blocks */

/*
 * Counters of the library's heap. `first` and `second` may be NULL; `reset` sets the peak to the present value after
 * reading it. MERVO_ERR_INVALID_ARGUMENT for another kind.
 */
MERVO_API mervo_result mervo_manager_internals(uint32_t kind, uint64_t* first, uint64_t* second, uint8_t reset);

/* Called when the bytes allocated reach the threshold, and again each time they have grown by 1024 bytes since. */
typedef void (*mervo_memory_warn_callback)(void* data, uint64_t bytes, uint64_t threshold);
MERVO_API mervo_result mervo_manager_memory_warn(mervo_memory_warn_callback callback, void* data, uint64_t threshold);

/* Frees a text that the library handed out to be freed. NULL answers 0; MERVO_ERR_INVALID_HANDLE for anything else. */
MERVO_API mervo_result mervo_manager_string_free(const char* text);

/* One reference more or less on a handle of any kind; the last release ends it. Releasing NULL answers 0. */
MERVO_API mervo_result mervo_handle_addref(mervo_handle handle);
MERVO_API mervo_result mervo_handle_release(mervo_handle handle);

/* Has the service answer a request that does nothing, for the user. */
MERVO_API mervo_result mervo_manager_test_tessivane_connection(mervo_user_handle user);

/*
 * The application's allocator (mervo/runtime.h: a table of 10 slots, the first 6 used), only before the first start of
 * the library or of any sibling library: else MERVO_ERR_INVALID_CALL.
 */
MERVO_API mervo_result mervo_manager_register_memory_provider(const char* name, const void* table);

/* The application's HTTP transport (6 slots), or the library's own again for NULL; only while the library runs. */
MERVO_API mervo_result mervo_manager_register_http_provider(const char* name, const void* table);

/* The storage provider of every local store (32 slots); only while the library runs. */
MERVO_API mervo_result mervo_manager_register_storage_provider(const char* name, const void* table);

/* ---- Data objects ----
 *
 * What a look-up answers, and what an application reads metadata from: a data object has a context name
 * ("mervo_ctx_album"), values under value keys ("mervo_val_...") and children under child keys (context, "!",
 * qualifier: "mervo_ctx_track!"). Ordinals count from 1. Texts given out are borrowed from the object and stay valid
 * until its last reference is released; renderings and serialized texts are the caller's, freed with
 * mervo_manager_string_free. Every call records its outcome in the thread's error information. An absent value or child
 * is MERVO_STATUS_NOT_FOUND; MERVO_ERR_INVALID_ARGUMENT for a missing argument, MERVO_ERR_INVALID_HANDLE or
 * MERVO_ERR_WRONG_HANDLE_TYPE for what is not a data object.
 */

/* Kinds of identifier for mervo_manager_kmo_create_from_id. */
#define MERVO_ID_SOURCE_ROVUID "mervo_id_source_rovuid"
#define MERVO_ID_SOURCE_ALBUM "mervo_id_source_album"
#define MERVO_ID_SOURCE_TRACK "mervo_id_source_track"
#define MERVO_ID_SOURCE_CONTRIBUTOR "mervo_id_source_contributor"
#define MERVO_ID_SOURCE_LYRIC "mervo_id_source_lyric"
#define MERVO_ID_SOURCE_VIDEOWORK "mervo_id_source_videowork"
#define MERVO_ID_SOURCE_TVPROGRAM "mervo_id_source_tvprogram"
#define MERVO_ID_SOURCE_TVPROVIDER "mervo_id_source_tvprovider"
#define MERVO_ID_SOURCE_TVCHANNEL "mervo_id_source_tvchannel"
#define MERVO_ID_SOURCE_VIDEOSEASON "mervo_id_source_videoseason"
#define MERVO_ID_SOURCE_VIDEOSERIES "mervo_id_source_videoseries"
#define MERVO_ID_SOURCE_VIDEOPROD "mervo_id_source_videoprod"
#define MERVO_ID_SOURCE_VIDEODISC "mervo_id_source_videodisc"

/* Render flags: 0 is the standard rendering; MERVO_KMO_RENDER_JSON gives JSON in place of XML. */
#define MERVO_KMO_RENDER_DEFAULT 0x1u
#define MERVO_KMO_RENDER_JSON 0x10000u
#define MERVO_KMO_RENDER_ALL 0xFFFFFFFFu /* everything, as XML */

/* The status of mervo_manager_kmo_is_type when the names differ. */
#define MERVO_STATUS_TYPE_MISMATCH 0x10800300u

MERVO_API mervo_result mervo_manager_kmo_addref(mervo_kmo_handle kmo);
/* NULL answers 0. */
MERVO_API mervo_result mervo_manager_kmo_release(mervo_kmo_handle kmo);

MERVO_API mervo_result mervo_manager_kmo_child_count(mervo_kmo_handle kmo, const char* key, uint32_t* count);
/* A new handle of the child, which the caller releases; with `child` NULL only whether it exists. */
MERVO_API mervo_result mervo_manager_kmo_child_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal,
                                                   mervo_kmo_handle* child);
MERVO_API mervo_result mervo_manager_kmo_value_count(mervo_kmo_handle kmo, const char* key, uint32_t* count);
MERVO_API mervo_result mervo_manager_kmo_value_get(mervo_kmo_handle kmo, const char* key, uint32_t ordinal,
                                                   const char** value);

/* The context name. */
MERVO_API mervo_result mervo_manager_kmo_get_type(mervo_kmo_handle kmo, const char** context);
/* 0 when the context name is `context` exactly, else MERVO_STATUS_TYPE_MISMATCH. */
MERVO_API mervo_result mervo_manager_kmo_is_type(mervo_kmo_handle kmo, const char* context);

/* A new data object, the caller's, from an XML text, a serialized text, or an identifier with its tag (may be NULL)
 * and its kind. A bad tag or identifier is MERVO_ERR_INVALID_FORMAT, with a description. */
MERVO_API mervo_result mervo_manager_kmo_create_from_xml(const char* xml, mervo_kmo_handle* kmo);
MERVO_API mervo_result mervo_manager_kmo_create_from_id(const char* id, const char* tag, const char* id_source,
                                                        mervo_kmo_handle* kmo);
/* A serialized text whose object has no kind of its own to read back into (a title, say) gives MERVO_STATUS_NOT_FOUND
 * and no object. */
MERVO_API mervo_result mervo_manager_kmo_deserialize(const char* serialized, mervo_kmo_handle* kmo);

/* The object as a text to keep, read back by mervo_manager_kmo_deserialize. */
MERVO_API mervo_result mervo_manager_kmo_serialize(mervo_kmo_handle kmo, const char** serialized);
/* The object as XML or JSON (MERVO_KMO_RENDER_...); only the low 20 bits of `flags` are the caller's. A kind of
 * object that has no rendering is MERVO_ERR_UNSUPPORTED. The two are one function. Both are UTF-8 that standard
 * parsers read whole: in a value, each sequence that is no UTF-8 and each character that XML 1.0 cannot hold (control
 * bytes in XML, U+FFFE and U+FFFF in both) is written as U+FFFD. A value that an application's own object enumerates
 * under a key that is no XML name (an ASCII letter or "_", then letters, digits, "_", "-", ".") is left out of the XML,
 * with a debug line in the log, and written to JSON as it is. */
MERVO_API mervo_result mervo_manager_kmo_render(mervo_kmo_handle kmo, uint32_t flags, const char** text);
MERVO_API mervo_result mervo_manager_kmo_render_to_xml(mervo_kmo_handle kmo, uint32_t flags, const char** text);

/* Gives the object a locale. */
MERVO_API mervo_result mervo_manager_kmo_set_locale(mervo_kmo_handle kmo, mervo_locale_handle locale);

MERVO_END_DECLARATIONS

#endif
