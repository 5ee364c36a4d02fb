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
 * reaches `max_size` bytes (0: never), moving the old lines to a dated name with `archive`. Answers 0,
 * MERVO_ERR_NOT_INITIALIZED, or the failure to open the file.
 */
MERVO_API mervo_result mervo_manager_logging_enable(const char* path, uint16_t package, uint32_t levels,
                                                    uint32_t options, uint64_t max_size, uint8_t archive);

/* Stops the lines of a package in that file, and closes it when no package is left. MERVO_ERR_NOT_FOUND for a path
 * that is not open. */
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

MERVO_END_DECLARATIONS

#endif
