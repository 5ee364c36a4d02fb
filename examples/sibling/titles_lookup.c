/*
 * An application with a sibling library: starts the manager, hands the sibling the manager handle, and looks up
 * albums by title through the sibling's look-up provider, which it finds by the name the sibling registered.
 *
 *   titles_lookup <title>...
 */
#include <stdio.h>
#include <stdlib.h>

#include "mervo/keys.h"
#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "titles.h"

/* Registers a local user, finds the sibling's table by name and runs one look-up per title on the
   command line, stopping at the first failure. Each step goes through `check`, which takes any
   result that is not a failure as done, and the steps are chained with `&&`, so the first failure
   prints its message and skips the rest. The releases stand after the chains and run either way. */
static int check(mervo_result result, const char* what) {
    if (!MERVO_FAILED(result)) return 1;
    fprintf(stderr, "%s failed: 0x%08X %s\n", what, (unsigned)result, mervo_manager_error_info()->description);
    return 0;
}

/* Prints what the provider answers for one title. */
static int look_up(const mervo_lookup_interface* lookups, mervo_user_handle user, const char* title) {
    mervo_lookup_handle lookup = NULL;
    mervo_kmo_handle album = NULL;
    const char *name = "?", *year = "?";
    mervo_result found;
    /* The id "album" ties the calls together: the provider stores it in `request_add` and refuses
       data or a result asked for under another id, so the request must come before its title. */
    int done =
        check(lookups->create((mervo_lookup_interface*)lookups, NULL, NULL, &lookup), "a look-up") &&
        check(lookups->request_add(lookup, mervo_lookup_type_album, "album", NULL, 0), "the request") &&
        check(lookups->request_data_set(lookup, "album", mervo_lookup_data_album_title, title, 1), "the title") &&
        check(lookups->execute(lookup, user, NULL), "the look-up");
    if (done) {
        found = lookups->result_get(lookup, "album", &album);
        /* `execute` succeeds even when no row matches; only `result_get` tells. The provider
           compares with `strcmp`, so "salt and cedar" does not find "Salt and Cedar". A missing
           album leaves `done` at 1 and the next title is still tried. */
        if (found == MERVO_SUCCESS) {
            mervo_manager_kmo_value_get(album, mervo_val_display, 1, &name);
            mervo_manager_kmo_value_get(album, mervo_val_year, 1, &year);
            printf("album: %s (%s)\n", name, year);
        } else if (MERVO_IS_NOT_FOUND(found)) {
            printf("no album: %s\n", title);
        } else {
            done = check(found, "the result");
        }
    }
    mervo_manager_kmo_release(album);
    if (lookup) lookups->release_lookup(lookup);
    return done;
}

int main(int argc, char** argv) {
    mervo_manager_handle manager = NULL;
    const char* text = NULL;
    mervo_user_handle user = NULL;
    void* table = NULL;
    int done, i;

    if (!check(mervo_manager_initialize(&manager), "starting the library")) return EXIT_FAILURE;
    done = check(titles_start(manager), "starting the sibling") &&
           check(mervo_manager_user_register(mervo_userregmode_localonly, "4711", "1f2e", "1.0", &text), "a user") &&
           check(mervo_manager_user_create(text, "4711", &user), "making the user") &&
           check(mervo_manager_query_interface(TITLES_LOOKUP_INTERFACE, &table), "the sibling's look-ups");
    for (i = 1; done && i < argc; ++i) done = look_up((const mervo_lookup_interface*)table, user, argv[i]);

    if (table) ((const mervo_lookup_interface*)table)->release(table);
    mervo_manager_user_release(user);
    mervo_manager_string_free(text);
    /* Stands after the release of the sibling's table and before the shutdown, because
       `titles_stop` still calls the manager to unregister. */
    if (!check(titles_stop(), "stopping the sibling")) done = 0;
    mervo_manager_shutdown();
    return done ? EXIT_SUCCESS : EXIT_FAILURE;
}
