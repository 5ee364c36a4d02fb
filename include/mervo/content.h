/*
 * Content: cover art, artist and video images, reviews, biographies, lyrics. A content provider registers a
 * mervo_content_provider_interface under "_mervo_content_provider_interface" (the library has one of its own, which
 * fetches from the service's content host through a local cache); a consumer queries "_mervo_content_interface" and
 * gets a mervo_content_interface over one registration, which it gives back with its `release`.
 *
 * The consumer's calls answer 0x90800001 for a NULL content handle, user, key, value or out-parameter, 0x90800320 or
 * 0x90800321 for a handle of the wrong kind, 0x9080003B once the provider has been unregistered and 0x9080000B for a
 * slot that the provider left empty. Everything else is the provider's own answer.
 */
#ifndef MERVO_CONTENT_H
#define MERVO_CONTENT_H

#include <stdint.h>

#include "mervo/interfaces.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_CONTENT_PROVIDER_INTERFACE "_mervo_content_provider_interface"
#define MERVO_CONTENT_INTERFACE "_mervo_content_interface"

/* Capability bit 0: the provider describes content by its address; a query asks for it with the value 1. */
#define MERVO_CONTENT_CAPABILITY_URL 0x1u

/* Content type keys. */
#define mervo_content_image_cover "mervo_content_image_cover"
#define mervo_content_image_video "mervo_content_image_video"
#define mervo_content_image_artist "mervo_content_image_artist"
#define mervo_content_image_genre "mervo_content_image_genre"
#define mervo_content_text_review "mervo_content_text_review"
#define mervo_content_text_bio "mervo_content_text_bio"
#define mervo_content_text_artnews "mervo_content_text_artnews"
#define mervo_content_text_lyrics "mervo_content_text_lyrics"
#define mervo_content_text_liscomm "mervo_content_text_liscomm"
#define mervo_content_text_relcomm "mervo_content_text_relcomm"
#define mervo_content_text_news "mervo_content_text_news"
#define mervo_content_dsp_12t "mervo_content_dsp_12t"

/* Sizes, formats and origins: values of the data keys below. */
#define mervo_content_sz_75 "mervo_content_sz_75"
#define mervo_content_sz_170 "mervo_content_sz_170"
#define mervo_content_sz_300 "mervo_content_sz_300"
#define mervo_content_sz_450 "mervo_content_sz_450"
#define mervo_content_sz_720 "mervo_content_sz_720"
#define mervo_content_sz_1080 "mervo_content_sz_1080"
#define mrevo_content_sz_110 "mrevo_content_sz_110"
#define mrevo_content_sz_220 "mrevo_content_sz_220"
#define mrevo_content_jpeg "mrevo_content_jpeg"
#define mrevo_content_png "mrevo_content_png"
#define mrevo_content_text "mrevo_content_text"
#define mrevo_content_xml "mrevo_content_xml"
#define mrevo_content_front "mrevo_content_front"

/* Data keys. `size` may be set several times, in order of preference. */
#define mervo_content_data_id "mervo_content_data_id"
#define mervo_content_data_idtag "mervo_content_data_idtag"
#define mervo_content_data_origin "mervo_content_data_origin"
#define mervo_content_data_size "mervo_content_data_size"
#define mervo_content_data_type "mervo_content_data_type"

/* Options, booleans as texts: answer from the cache alone; neither read nor write it; do not read it; do not write
 * it. */
#define mervo_content_option_cache_only "mervo_content_option_cache_only"
#define mervo_content_option_cache_skip "mervo_content_option_cache_skip"
#define mervo_content_option_cache_skip_read "mervo_content_option_cache_skip_read"
#define mervo_content_option_cache_skip_write "mervo_content_option_cache_skip_write"

/*
 * Told of the progress of a fetch with a status record: u32 record size, u32 status, and with a record size of 32 the
 * u64 bytes of this step, bytes so far and total bytes. Statuses: 4 cache look-up, 5 answered from the cache, 6 not in
 * the cache, 7 cache full, 8 connecting, 9 sending, 10 receiving, 11 disconnected. A non-zero *abort during 8 to 11
 * stops the transfer.
 */
typedef mervo_result (*mervo_content_status_callback)(void* data, const void* status, uint8_t* abort);

typedef struct mervo_content_handle_s* mervo_content_handle;

/* What a provider registers. `object` is the provider's own content request. Any slot but `create` may be NULL. */
typedef struct mervo_content_provider_interface {
    void* reserved;
    mervo_result (*capabilities)(uint32_t* capabilities);
    mervo_result (*create)(mervo_user_handle user, const char* content_type, mervo_content_status_callback status,
                           void* status_data, void** object);
    mervo_result (*data_set)(void* object, const char* key, const char* value);
    mervo_result (*option_set)(void* object, const char* key, const char* value);
    mervo_result (*fetch)(void* object, uint8_t decode, void** data, uint64_t* size);
    mervo_result (*data_free)(void* object, void* data);
    mervo_result (*url_get)(void* object, char** url);
    mervo_result (*url_free)(void* object, char* url);
    mervo_result (*release)(void* object);
} mervo_content_provider_interface;
MERVO_TABLE_SIZE(mervo_content_provider_interface, 80);

/*
 * What a consumer gets. A content handle holds its user, and lives until its last release, also after the instance
 * that made it has been given back and after the provider's client has been released.
 */
typedef struct mervo_content_interface {
    /* Gives the instance back. */
    mervo_interface_release release;
    /* The provider's capability word, 0 when it cannot say. */
    mervo_result (*capabilities)(const struct mervo_content_interface* instance, uint32_t* capabilities);
    /* A new content request of that type for the user; the callback (may be NULL) hears of its progress. */
    mervo_result (*create)(const struct mervo_content_interface* instance, mervo_user_handle user,
                           const char* content_type, mervo_content_status_callback status, void* status_data,
                           mervo_content_handle* content);
    mervo_result (*data_set)(mervo_content_handle content, const char* key, const char* value);
    mervo_result (*option_set)(mervo_content_handle content, const char* key, const char* value);
    /* The content, decoded when `decode` is not 0; the caller frees it with `data_free`. */
    mervo_result (*fetch)(mervo_content_handle content, uint8_t decode, void** data, uint64_t* size);
    mervo_result (*data_free)(mervo_content_handle content, void* data);
    /* The address of the content without fetching it; the caller frees it with `url_free`. */
    mervo_result (*url_get)(mervo_content_handle content, char** url);
    mervo_result (*url_free)(mervo_content_handle content, char* url);
    /* One reference less; the last ends the provider's request. */
    mervo_result (*release_content)(mervo_content_handle content);
} mervo_content_interface;
MERVO_TABLE_SIZE(mervo_content_interface, 80);

MERVO_END_DECLARATIONS

#endif
