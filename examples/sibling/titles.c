/*
 * A look-up provider in a sibling library. It registers a table of functions with the manager under an interface
 * client of its own; the manager wraps the table as a look-up interface, and the answers as data objects through the
 * table of functions that `result_get` hands over. Its memory comes from the library's heap, so that the manager counts
 * it with its own.
 */
#include "titles.h"

#include <string.h>

#include "mervo/interfaces.h"
#include "mervo/keys.h"
#include "mervo/kmo.h"
#include "mervo/lookup.h"

/* A package id of the range that sibling libraries take: it names the library in log lines and error information. */
#define TITLES_PACKAGE 200u

typedef struct album {
    const char* title;
    const char* year;
} album;

static const album albums[] = {
    {"Harbour Lights", "2019"},
    {"Salt and Cedar", "2021"},
    {"North of the Weir", "2016"},
};

/* One look-up: the title that its one request asks for, and what execution found. */
typedef struct lookup {
    char request_id[32];
    char title[128];
    const album* found;
} lookup;

static const mervo_manager_interface* manager_table;
static mervo_client_handle client;
static mervo_interface_record* registration;

static uint32_t capabilities(uint32_t* word) {
    *word = MERVO_LOOKUP_CAPABILITY_LOCAL;
    return MERVO_SUCCESS;
}

static mervo_result create(mervo_lookup_status_callback status, void* status_data, void** object) {
    lookup* made = vorn_memory_calloc(1, sizeof *made);
    (void)status;
    (void)status_data;
    if (!made) return MERVO_ERR_OUT_OF_MEMORY;
    *object = made;
    return MERVO_SUCCESS;
}

static mervo_result request_add(void* object, const char* type_key, const char* request_id, const char* source,
                                uint8_t flag) {
    lookup* self = object;
    (void)source;
    (void)flag;
    if (!type_key || strcmp(type_key, mervo_lookup_type_album) != 0) return MERVO_ERR_UNSUPPORTED;
    if (!request_id || strlen(request_id) >= sizeof self->request_id || self->request_id[0]) {
        return MERVO_ERR_INVALID_ARGUMENT;
    }
    strcpy(self->request_id, request_id);
    return MERVO_SUCCESS;
}

static mervo_result request_data_set(void* object, const char* request_id, const char* key, const char* value,
                                     uint32_t ordinal) {
    lookup* self = object;
    if (!request_id || strcmp(request_id, self->request_id) != 0 || !key || !value || ordinal != 1) {
        return MERVO_ERR_INVALID_ARGUMENT;
    }
    if (strcmp(key, mervo_lookup_data_album_title) != 0) return MERVO_ERR_UNSUPPORTED;
    if (strlen(value) >= sizeof self->title) return MERVO_ERR_INVALID_ARGUMENT;
    strcpy(self->title, value);
    return MERVO_SUCCESS;
}

static mervo_result execute(void* object, mervo_user_handle user, mervo_locale_handle locale) {
    lookup* self = object;
    size_t i;
    (void)user;
    (void)locale;
    self->found = NULL;
    for (i = 0; i < sizeof albums / sizeof albums[0]; ++i) {
        if (strcmp(albums[i].title, self->title) == 0) self->found = &albums[i];
    }
    return MERVO_SUCCESS;
}

/* ---- The answer: a data object over one row of the table ---- */

static mervo_result album_context(void* object, const char** name) {
    (void)object;
    *name = mervo_ctx_album;
    return MERVO_SUCCESS;
}

static mervo_result album_value_get(void* object, const char* key, uint32_t ordinal, const char** value) {
    const album* row = object;
    if (ordinal != 1) return MERVO_STATUS_NOT_FOUND;
    if (strcmp(key, mervo_val_display) == 0) {
        *value = row->title;
    } else if (strcmp(key, mervo_val_year) == 0) {
        *value = row->year;
    } else {
        return MERVO_STATUS_NOT_FOUND;
    }
    return MERVO_SUCCESS;
}

static mervo_result album_value_count(void* object, const char* key, uint32_t* count) {
    const char* value;
    *count = album_value_get(object, key, 1, &value) == MERVO_SUCCESS ? 1 : 0;
    return MERVO_SUCCESS;
}

/* The rows are constant: nothing to free. */
static mervo_result album_release(void* object) {
    (void)object;
    return MERVO_SUCCESS;
}

static const sdkmgr_kmo_provider album_table = {
    .context_name_get = album_context,
    .value_count = album_value_count,
    .value_get = album_value_get,
    .object_release = album_release,
};

static mervo_result result_get(void* object, const char* request_id, void** result,
                               const struct sdkmgr_kmo_provider** result_table) {
    const lookup* self = object;
    if (!request_id || strcmp(request_id, self->request_id) != 0) return MERVO_ERR_INVALID_ARGUMENT;
    if (!self->found) return MERVO_STATUS_NOT_FOUND;
    *result = (void*)self->found;
    *result_table = &album_table;
    return MERVO_SUCCESS;
}

static mervo_result release(void* object) {
    vorn_memory_free(object);
    return MERVO_SUCCESS;
}

static const mervo_lookup_provider_interface provider = {
    .capabilities = capabilities,
    .create = create,
    .request_add = request_add,
    .request_data_set = request_data_set,
    .execute = execute,
    .result_get = result_get,
    .release = release,
};

/* ---- Start and stop ---- */

mervo_result titles_start(mervo_manager_handle manager) {
    mervo_result result;
    if (!manager || manager->type != MERVO_MANAGER_HANDLE_TYPE) return MERVO_ERR_INVALID_ARGUMENT;
    result = manager->client_register(TITLES_PACKAGE, "Titles", NULL, &client);
    if (result != MERVO_SUCCESS) return result;
    result = manager->interface_register(client, MERVO_LOOKUP_PROVIDER_INTERFACE, TITLES_LOOKUP_INTERFACE, &provider,
                                         sizeof provider, NULL, &registration);
    if (result != MERVO_SUCCESS) {
        manager->client_release(client);
        client = NULL;
        return result;
    }
    manager_table = manager;
    return MERVO_SUCCESS;
}

mervo_result titles_stop(void) {
    mervo_result result;
    if (!manager_table) return MERVO_ERR_INVALID_CALL;
    manager_table->interface_unregister(registration, NULL);
    result = manager_table->client_release(client);
    registration = NULL;
    client = NULL;
    manager_table = NULL;
    return result;
}
