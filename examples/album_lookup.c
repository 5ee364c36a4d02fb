/*
 * Loads the music locale, looks up an album by its table of contents, prints each track's genre and mood by name
 * and fetches the cover.
 *
 *   album_lookup <service port> <folder>
 *
 * The service listens on 127.0.0.1 at that port, for queries, lists and content alike. The folder keeps the user, both
 * caches and the list store: the first run registers a user with the service and saves its serialized text there, and
 * stores every list of the music locale; a later run makes the user from that text, loads the locale from the store
 * and is answered from the caches when it asks the same again.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mervo/content.h"
#include "mervo/keys.h"
#include "mervo/lists.h"
#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "mervo/storage.h"
#include "sqlite_provider.h"

/* The cache keys are made of these: every run gives the same. */
#define CLIENT_ID "4711"
#define CLIENT_TAG "1f2e3d4c"
#define CLIENT_VERSION "1.0"
#define ALBUM_TOC "150 14212 29803 44017 60250"

static int check(mervo_result result, const char* what) {
    if (!MERVO_FAILED(result)) return 1;
    fprintf(stderr, "%s failed: 0x%08X %s\n", what, (unsigned)result, mervo_manager_error_info()->description);
    return 0;
}

/* The displayed text of a child's official title or name, or "?". */
static const char* display_of(mervo_kmo_handle kmo, const char* child_key, mervo_kmo_handle* keep) {
    const char* text = "?";
    *keep = NULL;
    if (mervo_manager_kmo_child_get(kmo, child_key, 1, keep) == MERVO_SUCCESS) {
        mervo_manager_kmo_value_get(*keep, mervo_val_display, 1, &text);
    }
    return text;
}

/* The name of a list-based value of the track, read through its locale's lists, or "?". */
static const char* named(mervo_kmo_handle track, const char* key) {
    const char* text = NULL;
    return mervo_manager_kmo_value_get(track, key, 1, &text) == MERVO_SUCCESS && text ? text : "?";
}

/* The user of an earlier run, or a new one registered with the service and saved for the next run. */
static mervo_user_handle user_of(const char* path) {
    char text[4096];
    const char* registered = NULL;
    mervo_user_handle user = NULL;
    size_t length = 0;
    FILE* file = fopen(path, "r");
    if (file) {
        length = fread(text, 1, sizeof text - 1, file);
        fclose(file);
    }
    text[length] = '\0';
    if (length > 0) {
        printf("user: made from the saved text\n");
    } else {
        if (!check(mervo_manager_user_register(mervo_userregmode_online, CLIENT_ID, CLIENT_TAG, CLIENT_VERSION,
                                               &registered),
                   "registering the user")) {
            return NULL;
        }
        file = fopen(path, "w");
        if (file) {
            fputs(registered, file);
            fclose(file);
        }
        strncpy(text, registered, sizeof text - 1);
        text[sizeof text - 1] = '\0';
        mervo_manager_string_free(registered);
        printf("user: registered with the service, its text saved\n");
    }
    if (!check(mervo_manager_user_create(text, CLIENT_ID, &user), "making the user")) return NULL;
    return user;
}

/* Prints the size of the cover that the content child names. */
static int fetch_cover(mervo_user_handle user, mervo_kmo_handle cover) {
    const char* id = NULL;
    const char* token = NULL;
    void* table = NULL;
    const mervo_content_interface* contents;
    mervo_content_handle content = NULL;
    void* bytes = NULL;
    uint64_t size = 0;
    int fetched;
    if (!check(mervo_manager_kmo_value_get(cover, mervo_val_content, 1, &id), "the cover's id") ||
        !check(mervo_manager_kmo_value_get(cover, _sdkmgr_val_xid_token, 1, &token), "the cover's tag") ||
        !check(mervo_manager_query_interface(MERVO_CONTENT_INTERFACE, &table), "the content interface")) {
        return 0;
    }
    contents = (const mervo_content_interface*)table;
    fetched = check(contents->create(contents, user, mervo_content_image_cover, NULL, NULL, &content), "content") &&
              check(contents->data_set(content, mervo_content_data_id, id), "the content id") &&
              check(contents->data_set(content, mervo_content_data_idtag, token), "the content tag") &&
              check(contents->fetch(content, 1, &bytes, &size), "fetching the cover");
    if (fetched) {
        printf("cover: %s, %llu bytes\n", id, (unsigned long long)size);
        contents->data_free(content, bytes);
    }
    if (content) contents->release_content(content);
    contents->release(contents);
    return fetched;
}

/* Prints album, artist and tracks, and fetches the cover. */
static int print_album(mervo_user_handle user, mervo_kmo_handle response) {
    mervo_kmo_handle album = NULL, title = NULL, artist = NULL, name = NULL, cover = NULL;
    uint32_t tracks = 0, ordinal;
    int done;
    if (!check(mervo_manager_kmo_child_get(response, mervo_ctx_album "!", 1, &album), "the album")) return 0;
    printf("album: %s\n", display_of(album, mervo_ctx_title "!off", &title));
    if (mervo_manager_kmo_child_get(album, mervo_ctx_artist "!", 1, &artist) == MERVO_SUCCESS) {
        printf("artist: %s\n", display_of(artist, mervo_ctx_name "!off", &name));
    }
    mervo_manager_kmo_child_count(album, mervo_ctx_track "!", &tracks);
    for (ordinal = 1; ordinal <= tracks; ++ordinal) {
        mervo_kmo_handle track = NULL, track_title = NULL;
        if (mervo_manager_kmo_child_get(album, mervo_ctx_track "!", ordinal, &track) != MERVO_SUCCESS) continue;
        printf("track %u: %s\n", (unsigned)ordinal, display_of(track, mervo_ctx_title "!off", &track_title));
        printf("  genre: %s / %s, mood: %s / %s\n", named(track, mervo_val_list_l1genre),
               named(track, mervo_val_list_l3genre), named(track, mervo_val_l1mood), named(track, mervo_val_l2mood));
        mervo_manager_kmo_release(track_title);
        mervo_manager_kmo_release(track);
    }
    done = check(mervo_manager_kmo_child_get(album, mervo_ctx_content "!coverart", 1, &cover), "the cover") &&
           fetch_cover(user, cover);
    mervo_manager_kmo_release(cover);
    mervo_manager_kmo_release(name);
    mervo_manager_kmo_release(artist);
    mervo_manager_kmo_release(title);
    mervo_manager_kmo_release(album);
    return done;
}

static int look_up(mervo_user_handle user, mervo_locale_handle locale) {
    void* table = NULL;
    const mervo_lookup_interface* lookups;
    mervo_lookup_handle lookup = NULL;
    mervo_kmo_handle response = NULL;
    int done;
    if (!check(mervo_manager_query_interface(MERVO_LOOKUP_INTERFACE, &table), "the look-up interface")) return 0;
    lookups = (const mervo_lookup_interface*)table;
    done = check(lookups->create((mervo_lookup_interface*)lookups, NULL, NULL, &lookup), "a look-up") &&
           check(lookups->request_add(lookup, mervo_lookup_type_album, "album", "albums", 0), "the request") &&
           check(lookups->request_data_set(lookup, "album", mervo_lookup_data_toc, ALBUM_TOC, 1), "the toc") &&
           check(lookups->request_option_set(lookup, "album", mervo_lookup_option_content, "true"), "the option") &&
           check(lookups->execute(lookup, user, locale), "the look-up") &&
           check(lookups->result_get(lookup, "album", &response), "its result") && print_album(user, response);
    mervo_manager_kmo_release(response);
    if (lookup) lookups->release_lookup(lookup);
    lookups->release(lookups);
    return done;
}

int main(int argc, char** argv) {
    char service_url[64], content_host[64], user_path[4096];
    mervo_user_handle user;
    mervo_locale_handle locale = NULL;
    int done;
    if (argc != 3) {
        fprintf(stderr, "usage: %s <service port> <folder>\n", argv[0]);
        return 2;
    }
    snprintf(service_url, sizeof service_url, "http://127.0.0.1:%s/yelt/2.0", argv[1]);
    snprintf(content_host, sizeof content_host, "127.0.0.1:%s", argv[1]);
    snprintf(user_path, sizeof user_path, "%s/user.txt", argv[2]);

    if (!check(mervo_manager_initialize(NULL), "starting the library")) return 1;
    done = check(mervo_manager_register_storage_provider("sqlite", mervo_storage_sqlite_provider()), "storage") &&
           check(mervo_manager_storage_location_set(MERVO_STORAGE_QUERYCACHE, argv[2]), "the query cache") &&
           check(mervo_manager_storage_location_set(MERVO_STORAGE_CONTENTCACHE, argv[2]), "the content cache") &&
           check(mervo_manager_storage_location_set(MERVO_STORAGE_LISTSCACHE, argv[2]), "the list store") &&
           check(mervo_manager_user_option_set(NULL, mervo_useropt_service_url, service_url), "the service") &&
           check(mervo_manager_user_option_set(NULL, mervo_useropt_cds_host, content_host), "the content host");
    user = done ? user_of(user_path) : NULL;
    done = user && check(mervo_manager_locale_load(mervo_locale_music, "eng", NULL, NULL, user, NULL, NULL, &locale),
                         "loading the music locale");
    if (done) printf("locale: music, in English\n");
    done = done && look_up(user, locale);
    mervo_manager_locale_release(locale);
    mervo_manager_user_release(user);
    mervo_manager_shutdown();
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}
