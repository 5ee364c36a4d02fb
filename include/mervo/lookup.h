/*
 * Look-up providers and their consumers. A provider registers a mervo_lookup_provider_interface under
 * "_mervo_lookup_provider_interface"; a consumer queries "_mervo_lookup_interface" and gets a mervo_lookup_interface
 * over one registration, which it gives back with its `release`.
 *
 * The consumer's calls answer 0x90800001 for a NULL look-up, user or out-parameter, 0x90800320 or 0x90800321 for a
 * handle of the wrong kind, 0x9080003B once the provider has been unregistered and 0x9080000B for a slot that the
 * provider left empty. Everything else is the provider's own answer.
 */
#ifndef MERVO_LOOKUP_H
#define MERVO_LOOKUP_H

#include <stdint.h>

#include "mervo/interfaces.h"
#include "mervo/iostream.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_LOOKUP_PROVIDER_INTERFACE "_mervo_lookup_provider_interface"
#define MERVO_LOOKUP_INTERFACE "_mervo_lookup_interface"

/* Capability bits of a look-up provider, which a query may require. */
#define MERVO_LOOKUP_CAPABILITY_ONLINE 0x1u
#define MERVO_LOOKUP_CAPABILITY_LOCAL 0x2u

typedef struct mervo_lookup_handle_s* mervo_lookup_handle;

/*
 * The records that a look-up's status callback receives, told apart by their size. A record is the callback's only
 * for the length of the call; so is an error's message.
 */
#define MERVO_LOOKUP_STATUS_NONE 0u
#define MERVO_LOOKUP_STATUS_CACHE_CHECK 4u /* the cache is asked for a request */
#define MERVO_LOOKUP_STATUS_CACHE_HIT 5u   /* a request was answered from the cache */
#define MERVO_LOOKUP_STATUS_CACHE_MISS 6u
#define MERVO_LOOKUP_STATUS_CACHE_FULL 7u
#define MERVO_LOOKUP_STATUS_CONNECTING 8u
#define MERVO_LOOKUP_STATUS_SENDING 9u    /* progress record */
#define MERVO_LOOKUP_STATUS_RECEIVING 10u /* progress record */
#define MERVO_LOOKUP_STATUS_DISCONNECTED 11u
#define MERVO_LOOKUP_STATUS_ERROR 13u /* error record */

typedef struct mervo_lookup_status {
    uint32_t size; /* 8 */
    uint32_t status;
} mervo_lookup_status;

typedef struct mervo_lookup_status_progress {
    uint32_t size; /* 32 */
    uint32_t status;
    uint64_t step_bytes;
    uint64_t bytes_so_far;
    uint64_t total_bytes;
} mervo_lookup_status_progress;

typedef struct mervo_lookup_status_error {
    uint32_t size; /* 24 */
    uint32_t status;
    mervo_result code;
    const char* message; /* UTF-8 */
} mervo_lookup_status_error;

/* Told of the progress of a look-up, with one of the records above. A non-zero *abort asks the provider to stop. */
typedef mervo_result (*mervo_lookup_status_callback)(void* data, const void* status, uint8_t* abort);

/* The table of the data objects that a provider's results are made of. */
struct sdkmgr_kmo_provider;

/* What a provider registers. `object` is the provider's own look-up. Any slot but `create` may be NULL. */
typedef struct mervo_lookup_provider_interface {
    void* reserved;
    mervo_result (*capabilities)(uint32_t* capabilities);
    mervo_result (*create)(mervo_lookup_status_callback status, void* status_data, void** object);
    mervo_result (*user_register)(void* object, mervo_user_handle user);
    mervo_result (*request_add)(void* object, const char* type_key, const char* request_id, const char* source,
                                uint8_t flag);
    mervo_result (*request_data_set)(void* object, const char* request_id, const char* key, const char* value,
                                     uint32_t ordinal);
    mervo_result (*slot6)(void* object, void* a, void* b, void* c, void* d, uint32_t e);
    mervo_result (*request_data_kmo_set)(void* object, const char* request_id, const char* key, mervo_kmo_handle kmo,
                                         uint32_t ordinal);
    mervo_result (*request_data_render_set)(void* object, const char* request_id, const char* key,
                                            const void* kmo_interface, mervo_kmo_handle kmo, uint32_t render_flags,
                                            const char* render_template, uint32_t ordinal);
    mervo_result (*request_option_set)(void* object, const char* request_id, const char* key, const char* value);
    mervo_result (*option_set)(void* object, const char* key, const char* value);
    mervo_result (*execute)(void* object, mervo_user_handle user, mervo_locale_handle locale);
    mervo_result (*result_get)(void* object, const char* request_id, void** result,
                               const struct sdkmgr_kmo_provider** result_table);
    mervo_result (*result_stream_get)(void* object, const char* request_id, void** stream_data,
                                      const sdkmgr_iostream_callbacks** stream_callbacks);
    mervo_result (*release)(void* object);
} mervo_lookup_provider_interface;
MERVO_TABLE_SIZE(mervo_lookup_provider_interface, 120);

/*
 * What a consumer gets. A look-up handle belongs to the provider's interface client, and lives until its last release.
 * It keeps the user of its last execution alive.
 */
typedef struct mervo_lookup_interface {
    /* Gives the instance back. */
    mervo_interface_release release;
    /* The provider's capability word, 0 when it cannot say. */
    mervo_result (*capabilities)(struct mervo_lookup_interface* instance, uint32_t* capabilities);
    /* A new look-up; the callback (may be NULL) hears of its progress. */
    mervo_result (*create)(struct mervo_lookup_interface* instance, mervo_lookup_status_callback status, void* data,
                           mervo_lookup_handle* lookup);
    /* Has the service register the user. */
    mervo_result (*user_register)(mervo_lookup_handle lookup, mervo_user_handle user);
    mervo_result (*request_add)(mervo_lookup_handle lookup, const char* type_key, const char* request_id,
                                const char* source, uint8_t flag);
    mervo_result (*request_data_set)(mervo_lookup_handle lookup, const char* request_id, const char* key,
                                     const char* value, uint32_t ordinal);
    /* Passed to the provider as it is given. */
    mervo_result (*slot6)(mervo_lookup_handle lookup, void* a, void* b, void* c, void* d, uint32_t e);
    mervo_result (*request_data_kmo_set)(mervo_lookup_handle lookup, const char* request_id, const char* key,
                                         mervo_kmo_handle kmo, uint32_t ordinal);
    mervo_result (*request_data_render_set)(mervo_lookup_handle lookup, const char* request_id, const char* key,
                                            const void* kmo_interface, mervo_kmo_handle kmo, uint32_t render_flags,
                                            const char* render_template, uint32_t ordinal);
    mervo_result (*request_option_set)(mervo_lookup_handle lookup, const char* request_id, const char* key,
                                       const char* value);
    mervo_result (*option_set)(mervo_lookup_handle lookup, const char* key, const char* value);
    /* Runs the requests for the user, whom the look-up then holds. The locale may be NULL. */
    mervo_result (*execute)(mervo_lookup_handle lookup, mervo_user_handle user, mervo_locale_handle locale);
    /* The result of a request as a new data-object handle, which the caller releases. */
    mervo_result (*result_get)(mervo_lookup_handle lookup, const char* request_id, mervo_kmo_handle* result);
    /* The raw result of a request as a new I/O-stream handle, which the caller releases. */
    mervo_result (*result_stream_get)(mervo_lookup_handle lookup, const char* request_id,
                                      mervo_iostream_handle* stream);
    /* One reference less; the last ends the provider's look-up. */
    mervo_result (*release_lookup)(mervo_lookup_handle lookup);
} mervo_lookup_interface;
MERVO_TABLE_SIZE(mervo_lookup_interface, 120);

MERVO_END_DECLARATIONS

#endif
