/*
 * Installing a local database: a library that holds a local copy of the service's data hands its list and correlates
 * data to the list store through "_mervo_edb_installer_interface", which passes one install run on to every
 * registered local-database consumer ("_mervo_edb_consumer_interface", mervo/passthrough.h).
 *
 * An install runs as install_begin, any number of data_install and correlates_install calls, and install_end. The
 * description is a data object whose values and children say what to install:
 *
 *   "location"     value: folder of the list store; absent clears the folder setting
 *   "locale"       children: "install", "type" (music, playlist, video, epg), "lang", "region", "desc"
 *   "list"         children: "install" (required), "type" (a mervo_list_type_... key), "lang", "region", "desc",
 *                  "fuzzy_string_matching" (default "yes"), "levels" (decimal, default 0)
 *   "correlates"   children: "install", "type" (genres, origins, eras, artisttypes, moods)
 *
 * Values are read at ordinal 1 and children from ordinal 1. "install" is true for "y", "yes", "true", "on" or a
 * non-zero number, in any case; "lang" and "region" default to "all" and "desc" to "simplified".
 *
 * A description that cannot be read is refused by install_begin, and the stores are then left as they were; once it
 * is read, the begin replaces the stored lists and correlates with what the run installs.
 */
#ifndef MERVO_EDB_H
#define MERVO_EDB_H

#include <stdint.h>

#include "mervo/interfaces.h"
#include "mervo/iostream.h"
#include "mervo/manager.h"
#include "mervo/passthrough.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_EDB_INSTALLER_INTERFACE "_mervo_edb_installer_interface"

/* One install run, the caller's from install_begin to install_end. */
typedef struct mervo_edb_install_s* mervo_edb_install_handle;

typedef struct mervo_edb_installer_interface {
    mervo_interface_release release;
    /* The OR of the capability words of every registered consumer; 0 when there is none. Always answers 0. */
    mervo_result (*installer_flags_get)(uint32_t* flags);
    /*
     * Begins an install run with every registered consumer. A consumer whose begin fails ends the run and its code is
     * answered; with no consumer registered the answer is 0x10800003 and no run is handed out.
     */
    mervo_result (*install_begin)(mervo_kmo_handle description, void* argument, mervo_edb_install_handle* install);
    /* Ends every consumer's part and frees the run. */
    mervo_result (*install_end)(mervo_edb_install_handle install);
    /* Passed on to every consumer that has the slot; answers 0. */
    mervo_result (*install_notify)(mervo_edb_install_handle install, void* a);
    /*
     * A stream of list XML for the list of service name `name` in `language` (may be NULL). Every consumer is called;
     * the first failure is answered. A stream that the description does not select is accepted and ignored.
     */
    mervo_result (*data_install)(mervo_edb_install_handle install, mervo_iostream_handle stream, const char* name,
                                 void* argument, const char* language);
    /*
     * The correlates `name` ("GENRE", "ORIGIN", "ERA", "ARTISTTYPE" or "MOOD") from their three lists: the
     * correlation lists and the maps list. Every consumer is called; the first failure is answered.
     */
    mervo_result (*correlates_install)(mervo_edb_install_handle install, mervo_iostream_handle first,
                                       mervo_iostream_handle second, mervo_iostream_handle third, const char* name);
    /* Passed on to every consumer that has the slot; answers 0. */
    mervo_result (*install_pass)(mervo_edb_install_handle install, void* a, void* b);
} mervo_edb_installer_interface;
MERVO_TABLE_SIZE(mervo_edb_installer_interface, 64);

/*
 * The shapes of the slots of a consumer's table (mervo_edb_consumer_interface), slot 1 to 7. A consumer answers a
 * code whose low 16 bits are 0x0003 for a name that it does not know (the built-in correlates consumer 0x90800003);
 * that answer is not taken as a failure of the run.
 */
typedef mervo_result (*mervo_edb_consumer_capabilities)(uint32_t* capabilities);
typedef mervo_result (*mervo_edb_consumer_begin)(mervo_kmo_handle description, void* argument, void** context);
typedef mervo_result (*mervo_edb_consumer_end)(void* context);
typedef mervo_result (*mervo_edb_consumer_notify)(void* context, void* a);
typedef mervo_result (*mervo_edb_consumer_data_install)(void* context, mervo_iostream_handle stream, const char* name,
                                                        void* argument, const char* language);
typedef mervo_result (*mervo_edb_consumer_correlates_install)(void* context, mervo_iostream_handle first,
                                                              mervo_iostream_handle second, mervo_iostream_handle third,
                                                              const char* name);
typedef mervo_result (*mervo_edb_consumer_pass)(void* context, void* a, void* b);

/* The capability words of the built-in consumers. */
#define MERVO_EDB_CONSUMER_LISTS 0x1000u
#define MERVO_EDB_CONSUMER_CORRELATES 0x2000u

MERVO_END_DECLARATIONS

#endif
