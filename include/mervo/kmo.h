/*
 * Data objects as sibling libraries see them: the table of functions behind every data object (its provider), the
 * interface "_mervo_kmo_interface" over data-object handles, and the render templates that the interface's render
 * takes.
 *
 * A data object wraps a provider's object and its table. Texts that a data object gives out (its context name, its
 * values) are borrowed: they stay valid until the object's last reference is released. Renderings are the caller's:
 * they are freed with the interface's render_free or mervo_manager_string_free.
 */
#ifndef MERVO_KMO_H
#define MERVO_KMO_H

#include <stdint.h>

#include "mervo/interfaces.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_KMO_INTERFACE "_mervo_kmo_interface"

/* ---- Providers ---- */

/*
 * What a provider fills in. Every slot may be NULL; an operation that needs an empty slot answers "not found"
 * (0x10800003). `object` is the provider's own. The reserved slots are never called.
 */
typedef struct sdkmgr_kmo_provider {
    void* reserved0;
    /* The object's context name, a key of the form "mervo_ctx_...", valid while the object lives. */
    mervo_result (*context_name_get)(void* object, const char** name);
    /* The number of children under a child key ("mervo_ctx_...!..."). */
    mervo_result (*child_count)(void* object, const char* key, uint32_t* count);
    /*
     * The child at `ordinal` (from 1): a new provider object with its table, which pass to the caller, or an existing
     * data-object handle with *child_table NULL, with one reference handed over.
     */
    mervo_result (*child_get)(void* object, const char* key, uint32_t ordinal, uint8_t flags, void** child,
                              const struct sdkmgr_kmo_provider** child_table);
    /* The number of values under a value key. */
    mervo_result (*value_count)(void* object, const char* key, uint32_t* count);
    /* The value at `ordinal` (from 1), valid while the object lives; an absent value is a status whose low 16 bits are
     * 0x0003. */
    mervo_result (*value_get)(void* object, const char* key, uint32_t ordinal, const char** value);
    void* reserved6;
    /* Every value of the object in turn, from index 0; for rendering. */
    mervo_result (*value_enumerate)(void* object, uint32_t index, const char** key, const char** value);
    /* Told of the data object's new locale (may be NULL); its answer is the answer of the change. */
    mervo_result (*locale_set)(void* object, mervo_locale_handle locale);
    /* A default locale with one reference handed over, or NULL. */
    mervo_result (*default_locale_get)(void* object, mervo_locale_handle* locale);
    /* Frees the object; called once, when the data object ends. */
    mervo_result (*object_release)(void* object);
    void* reserved11;
} sdkmgr_kmo_provider;
MERVO_TABLE_SIZE(sdkmgr_kmo_provider, 96);

/* ---- Render templates ---- */

/* One row of a render template: a value or child of the object and the element or member that it becomes. */
typedef struct sdkmgr_kmo_render_field {
    const char* key;       /* value key, child key, literal text (kind 8) or NULL (a group) */
    const char* element;   /* XML element or attribute name, JSON member name */
    uint32_t kind;         /* 1 value, 2 child, 3 child by context, 4 attribute, 5 group, 6 group per value, ... */
    uint32_t level_flags;  /* 0: always; else the render flags that select the row */
    uint32_t multiplicity; /* 1 single; 2 repeated with ORD; 3 repeated without */
    const struct sdkmgr_kmo_render_field* sub_template;
    uint32_t sub_template_count;
} sdkmgr_kmo_render_field;
MERVO_TABLE_SIZE(sdkmgr_kmo_render_field, 48);

/* A render template: the context it renders, its root element and its rows. */
typedef struct sdkmgr_kmo_render_entry {
    const char* context;
    const char* element;
    const sdkmgr_kmo_render_field* fields;
    uint32_t field_count;
} sdkmgr_kmo_render_entry;
MERVO_TABLE_SIZE(sdkmgr_kmo_render_entry, 32);

/* ---- The interface ---- */

/*
 * What a query for MERVO_KMO_INTERFACE hands out. Handles are mervo_kmo_handle; every call checks its handle
 * (MERVO_ERR_INVALID_ARGUMENT for NULL, 0x90800320 or 0x90800321 for what is not a data object). Answers are not
 * mapped: a provider's own codes come through as they are.
 */
typedef struct mervo_kmo_interface {
    /* Gives the interface back. */
    mervo_interface_release release;
    /*
     * A new data object over a provider's object and table, owned by `owner` (a client or MERVO_NO_OWNER). It holds
     * a reference on `user` (may be NULL) and takes the default locale of `locale_group` (may be NULL: the provider's
     * default). On success the object belongs to the data object; on failure it stays the caller's.
     */
    mervo_result (*create)(mervo_client_handle owner, void* object, const sdkmgr_kmo_provider* table,
                           mervo_user_handle user, const char* locale_group, uint32_t flags, mervo_kmo_handle* kmo);
    /* A new data object from an XML text. */
    mervo_result (*create_from_xml)(mervo_client_handle owner, const char* xml, mervo_user_handle user,
                                    const char* locale_group, mervo_kmo_handle* kmo);
    mervo_result (*kmo_addref)(mervo_kmo_handle kmo);
    mervo_result (*kmo_release)(mervo_kmo_handle kmo);
    /* The context name, borrowed. */
    mervo_result (*type_get)(mervo_kmo_handle kmo, const char** context);
    mervo_result (*value_count)(mervo_kmo_handle kmo, const char* key, uint32_t* count);
    /* The value, borrowed; `value` may be NULL to ask whether it exists. */
    mervo_result (*value_get)(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** value);
    void* reserved8;
    mervo_result (*child_count)(mervo_kmo_handle kmo, const char* key, uint32_t* count);
    /* A new handle of the child, which the caller releases. */
    mervo_result (*child_get)(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, uint8_t flags,
                              mervo_kmo_handle* child);
    mervo_result (*provider_object_get)(mervo_kmo_handle kmo, void** object);
    mervo_result (*flags_get)(mervo_kmo_handle kmo, uint32_t* flags);
    /* Replaces the locale (NULL: none) and tells the provider. */
    mervo_result (*locale_set)(mervo_kmo_handle kmo, mervo_locale_handle locale);
    /* The locale with a reference for the caller, or NULL. */
    mervo_result (*locale_get)(mervo_kmo_handle kmo, mervo_locale_handle* locale);
    /* XML by the object's context, or by `render_template` when one is given; freed with render_free. */
    mervo_result (*render)(mervo_kmo_handle kmo, uint32_t flags, const sdkmgr_kmo_render_entry* render_template,
                           const char** text);
    mervo_result (*render_free)(const char* text);
} mervo_kmo_interface;
MERVO_TABLE_SIZE(mervo_kmo_interface, 136);

MERVO_END_DECLARATIONS

#endif
