/*
 * Signal processing and local-database consumers: both sides lie in sibling libraries or in the list side, so the
 * library hands a consumer its own copy of the provider's table. Its `release` is the library's; the other functions
 * are the provider's, called directly. A copy keeps working after its provider is unregistered.
 */
#ifndef MERVO_PASSTHROUGH_H
#define MERVO_PASSTHROUGH_H

#include "mervo/interfaces.h"

MERVO_BEGIN_DECLARATIONS

/* A provider's function; its arguments are agreed between provider and consumer. */
typedef mervo_result (*mervo_provider_function)(void);

#define MERVO_DSP_INTERFACE "_mervo_dsp_interface"
#define MERVO_EDB_CONSUMER_INTERFACE "_mervo_edb_consumer_interface"

typedef struct mervo_dsp_interface {
    mervo_interface_release release;
    mervo_provider_function slot1, slot2, slot3, slot4, slot5, slot6, slot7, slot8, slot9, slot10, slot11, slot12,
        slot13, slot14, slot15, slot16;
} mervo_dsp_interface;
MERVO_TABLE_SIZE(mervo_dsp_interface, 136);

/* Registered as "_mervo_edb_consumer_interface". */
typedef struct mervo_edb_consumer_interface {
    mervo_interface_release release;
    mervo_provider_function slot1, slot2, slot3, slot4, slot5, slot6, slot7;
} mervo_edb_consumer_interface;
MERVO_TABLE_SIZE(mervo_edb_consumer_interface, 64);

MERVO_END_DECLARATIONS

#endif
