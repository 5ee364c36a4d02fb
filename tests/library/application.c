/* An application in C99 that uses the library as it is shipped: starts it, fetches an interface, stops it. */
#include <stdio.h>
#include <string.h>

#include "mervo/interfaces.h"
#include "mervo/iostream.h"
#include "mervo/kmo.h"
#include "mervo/lookup.h"
#include "mervo/manager.h"
#include "mervo/passthrough.h"
#include "mervo/stats.h"
#include "mervo/storage.h"
#include "mervo/tiluma.h"

/* Counts the failed checks; main turns any failure into exit status 1. */
static int failures = 0;

/* Reports a failed check and goes on, so that one run can show several failures. */
static void expect(int condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
}

int main(void) {
    mervo_manager_handle manager = NULL;
    void* table = NULL;
    const mervo_handlemanager_interface* handles;
    mervo_client_handle client = NULL;

    expect(mervo_manager_initialize(&manager) == MERVO_SUCCESS, "the library starts");
    /* The checks below call through the manager, so the run cannot go on without one. */
    if (!manager) return 1;
    expect(manager->type == MERVO_MANAGER_HANDLE_TYPE, "the manager handle has its kind");

    expect(mervo_manager_query_interface(MERVO_HANDLEMANAGER_INTERFACE, &table) == MERVO_SUCCESS, "query");
    handles = (const mervo_handlemanager_interface*)table;
    expect(handles->validate_manager(manager) == MERVO_SUCCESS, "the manager handle is entered");
    expect(manager->client_register(60, "Application", NULL, &client) == MERVO_SUCCESS, "a client");
    expect(manager->client_release(client) == MERVO_SUCCESS, "its release");
    /* The release has to take the handle out of the table, so validating the same pointer now
       finds no client. */
    expect(handles->validate(client, MERVO_HANDLE_TYPE_CLIENT) == MERVO_ERR_INVALID_HANDLE, "it is gone");
    /* The interface is given back while the library still runs, before the shutdown. */
    handles->release(handles);

    {
        const char* text = NULL;
        mervo_user_handle user = NULL;
        uint8_t local_only = 0;
        expect(mervo_manager_user_register(mervo_userregmode_localonly, "app", "1f", "1.0", &text) == MERVO_SUCCESS,
               "a user");
        /* The text from the registration is all that the user is made from, so it is freed only
           afterwards. */
        expect(mervo_manager_user_create(text, "app", &user) == MERVO_SUCCESS, "made again from its text");
        expect(mervo_manager_user_is_localonly(user, &local_only) == MERVO_SUCCESS && local_only == 1, "local-only");
        expect(mervo_manager_user_release(user) == MERVO_SUCCESS, "its release");
        expect(mervo_manager_string_free(text) == MERVO_SUCCESS, "the text freed");
    }

    expect(mervo_manager_shutdown() == MERVO_SUCCESS, "the library stops");
    /* The first stop ended the only start, so the second has nothing to stop and must say so. */
    expect(mervo_manager_shutdown() == MERVO_NOT_RUNNING, "a stop too many");
    expect(strcmp(mervo_manager_error_info()->description, "Shutdown called when manager was not initialized") == 0,
           "it is recorded");
    /* Yields 0 or 1 whatever the count, so a large number of failures cannot wrap to a status of
       0. */
    return failures != 0;
}
