/*
 * Tiluma data sources. A provider registers a mervo_tiluma_datasource_provider_interface under
 * "_mervo_tiluma_datasource_provider_interface"; a consumer queries "_mervo_tiluma_datasource_interface". The meaning
 * of the arguments a to d is agreed between provider and consumer; they are passed through unchanged.
 *
 * The consumer's calls answer 0x90800001 for a NULL instance or data source, 0x90800320 or 0x90800321 for a handle of
 * the wrong kind, 0x9080003B once the provider has been unregistered and 0x9080000B for a slot that the provider left
 * empty. Everything else is the provider's own answer.
 */
#ifndef MERVO_TILUMA_H
#define MERVO_TILUMA_H

#include <stdint.h>

#include "mervo/interfaces.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_TILUMA_DATASOURCE_PROVIDER_INTERFACE "_mervo_tiluma_datasource_provider_interface"
#define MERVO_TILUMA_DATASOURCE_INTERFACE "_mervo_tiluma_datasource_interface"

typedef struct mervo_tiluma_datasource_s* mervo_tiluma_datasource_handle;

/* `table` is the registered table itself and `context` the owner context given at registration. */
typedef struct mervo_tiluma_datasource_provider_interface {
    void* reserved;
    mervo_result (*capabilities)(uint32_t* capabilities);
    mervo_result (*slot2)(const struct mervo_tiluma_datasource_provider_interface* table, void* context, void* a,
                          uint64_t b);
    mervo_result (*slot3)(const struct mervo_tiluma_datasource_provider_interface* table, void* context, void* a,
                          void* b);
    mervo_result (*slot4)(const struct mervo_tiluma_datasource_provider_interface* table, void* context, void* a,
                          void* b);
    mervo_result (*slot5)(const struct mervo_tiluma_datasource_provider_interface* table, void* context, void* a,
                          void* b);
    mervo_result (*datasource_create)(const struct mervo_tiluma_datasource_provider_interface* table, void* context,
                                      void** object, void* a, void* b, void* c);
    mervo_result (*slot7)(void* object, void* a, void* b, void* c, void* d);
    mervo_result (*slot8)(void* object);
    mervo_result (*slot9)(void* object, void* a);
    mervo_result (*slot10)(void* object, void* a);
    mervo_result (*slot11)(void* object, uint32_t a, void* b, void* c);
    mervo_result (*datasource_release)(void* object);
} mervo_tiluma_datasource_provider_interface;
MERVO_TABLE_SIZE(mervo_tiluma_datasource_provider_interface, 104);

/* A data source belongs to the provider's interface client, and lives until its last release. */
typedef struct mervo_tiluma_datasource_interface {
    mervo_interface_release release;
    /* 0 with a word of 0 when the provider cannot say. */
    mervo_result (*capabilities)(struct mervo_tiluma_datasource_interface* instance, uint32_t* capabilities);
    mervo_result (*slot2)(struct mervo_tiluma_datasource_interface* instance, void* a, uint64_t b);
    mervo_result (*slot3)(struct mervo_tiluma_datasource_interface* instance, void* a, void* b);
    mervo_result (*slot4)(struct mervo_tiluma_datasource_interface* instance, void* a, void* b);
    mervo_result (*slot5)(struct mervo_tiluma_datasource_interface* instance, void* a, void* b);
    mervo_result (*datasource_create)(struct mervo_tiluma_datasource_interface* instance,
                                      mervo_tiluma_datasource_handle* datasource, void* a, void* b, void* c);
    mervo_result (*slot7)(mervo_tiluma_datasource_handle datasource, void* a, void* b, void* c, void* d);
    mervo_result (*slot8)(mervo_tiluma_datasource_handle datasource);
    mervo_result (*slot9)(mervo_tiluma_datasource_handle datasource, void* a);
    mervo_result (*slot10)(mervo_tiluma_datasource_handle datasource, void* a);
    mervo_result (*slot11)(mervo_tiluma_datasource_handle datasource, uint32_t a, void* b, void* c);
    /* One reference less; the last ends the provider's data source. */
    mervo_result (*datasource_release)(mervo_tiluma_datasource_handle datasource);
} mervo_tiluma_datasource_interface;
MERVO_TABLE_SIZE(mervo_tiluma_datasource_interface, 104);

MERVO_END_DECLARATIONS

#endif
