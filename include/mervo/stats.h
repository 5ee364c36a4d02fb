/*
 * Usage statistics, as sibling libraries record them: scenarios (one use case) and the events within them, each timed.
 * Query "_mervo_stats_interface" for a copy of the table. Ended records are stored and later uploaded for a user; what
 * is ended before the library's last stop is stored by the stop, and uploaded after a later start.
 *
 * Keys and identifier sources become XML element names: they must be letters, digits and "_" alone, else
 * MERVO_ERR_INVALID_ARGUMENT. A detail set on an ended record, and a second end, answer 0x90800209.
 */
#ifndef MERVO_STATS_H
#define MERVO_STATS_H

#include <stdint.h>

#include "mervo/interfaces.h"
#include "mervo/lookup.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_STATS_INTERFACE "_mervo_stats_interface"

/* The two options of statistics uploads. */
#define mervo_queryopt_service_url "mervo_queryopt_service_url"
#define mervo_queryopt_network_intf "mervo_queryopt_network_intf"

/* A scenario or an event. It is the caller's until its free; ending it hands a copy of the reference to the store. */
typedef struct mervo_stats_record_s* mervo_stats_record;

typedef struct mervo_stats_interface {
    mervo_interface_release release;
    /* A new scenario. Its id is the record's own and lives as long as the record. MERVO_STATUS_NOT_FOUND (outs set
     * to NULL) while no storage provider is registered. */
    mervo_result (*scenario_begin)(mervo_user_handle user, const char** scenario_id, mervo_stats_record* scenario);
    mervo_result (*scenario_set)(mervo_stats_record scenario, const char* key, const char* value);
    mervo_result (*scenario_end)(mervo_stats_record scenario);
    mervo_result (*scenario_free)(mervo_stats_record scenario);
    /* A new event within a scenario, timed from now; as for scenario_begin. */
    mervo_result (*event_begin)(mervo_user_handle user, const char* scenario_id, const char* method, const char* type,
                                mervo_stats_record* event);
    /* A detail; "START_TIME" and "DURATION" replace the times that the end would set. */
    mervo_result (*event_set)(mervo_stats_record event, const char* key, const char* value);
    /* A match: the parts that are given (an ordinal other than 0, a source with its identifier, a bundle item). */
    mervo_result (*match_add)(mervo_stats_record event, uint32_t ordinal, const char* source, const char* identifier,
                              const char* bundle_item_id);
    mervo_result (*event_end)(mervo_stats_record event);
    mervo_result (*event_free)(mervo_stats_record event);
    /* Uploads the user's stored records now, on the caller's thread, or has the worker do it later. 0x90800209
     * before any record has been ended, and for a user who looks up locally or from the cache alone (nothing is sent
     * and the records are kept); MERVO_STATUS_NOT_FOUND when nothing is stored for the user. */
    mervo_result (*upload)(mervo_user_handle user, uint8_t now, mervo_lookup_status_callback status, void* data);
    mervo_result (*upload_queue_user)(mervo_user_handle user);
    /* mervo_queryopt_service_url or mervo_queryopt_network_intf for the uploads; another key is refused. */
    mervo_result (*option_set)(const char* key, const char* value);
} mervo_stats_interface;
MERVO_TABLE_SIZE(mervo_stats_interface, 104);

MERVO_END_DECLARATIONS

#endif
