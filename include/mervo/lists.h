/*
 * The service's lists and locales, for applications.
 *
 * A list is one of the service's lists of items (genres, moods, eras, ...) in a language, region and descriptor; its
 * elements are items, which may have children at the next level. A locale is the set of lists of one group (music,
 * video, epg, playlist) in one language, region and descriptor; data objects and look-ups translate list-based values
 * through it. Lists come from the local list store when the user's look-up mode allows it, else from the service.
 *
 * Every handle handed out is the caller's until its release. Texts read from a list or an element are borrowed from it
 * and live as long as it; rendered and serialized texts are the caller's, freed with mervo_manager_string_free. Each
 * function records its answer in the calling thread's error information, as the manager's functions do.
 *
 * Common answers: MERVO_ERR_INVALID_ARGUMENT (0x90800001) for a missing out, handle or required text (a release of
 * NULL answers 0), 0x90800320 for what is not a handle and 0x90800321 for a handle of another kind, 0x90800007 while
 * the library is not started.
 */
#ifndef MERVO_LISTS_H
#define MERVO_LISTS_H

#include <stdint.h>

#include "mervo/listmanager.h"
#include "mervo/manager.h"

MERVO_BEGIN_DECLARATIONS

typedef struct mervo_list_s* mervo_list_handle;
typedef struct mervo_list_element_s* mervo_list_element_handle;

/* ---- Lists ---- */

/*
 * The list of a public list type (mervo_list_type_...) in a language, and optionally a region and descriptor, for a
 * user (required, as in the update and the update check). The status callback, when given, is told begin (1), the
 * download's statuses and complete (3); setting its abort byte answers 0x108001A0 and hands out nothing. A list that
 * neither the store nor the service has: 0x108002D1.
 */
MERVO_API mervo_result mervo_manager_list_retrieve(const char* list_type, const char* language, const char* region,
                                                   const char* descriptor, mervo_user_handle user,
                                                   mervo_list_status_callback status, void* data,
                                                   mervo_list_handle* list);
/* A newer revision of the list, when the service has one; *updated is left as it was otherwise (and the answer is 0).
 */
MERVO_API mervo_result mervo_manager_list_update(mervo_list_handle list, mervo_user_handle user,
                                                 mervo_list_status_callback status, void* data,
                                                 mervo_list_handle* updated);
/* *available is 1 when the service holds a newer revision of the list. */
MERVO_API mervo_result mervo_manager_list_update_check(mervo_list_handle list, mervo_user_handle user,
                                                       mervo_list_status_callback status, void* data,
                                                       uint8_t* available);
/*
 * Told, with a list handle that it may update, when a data object is about to read a list again because an item was
 * missing from it. NULL switches the notification off. Always 0 once started.
 */
MERVO_API mervo_result mervo_manager_list_update_notify(void (*callback)(void* data, mervo_list_handle list),
                                                        void* data);

/* The list with its related lists at every level, as a serialized text. */
MERVO_API mervo_result mervo_manager_list_serialize(mervo_list_handle list, const char** text);
/* The first list of a serialized text; the others are registered as well. A text without list: 0x90800003. */
MERVO_API mervo_result mervo_manager_list_deserialize(const char* text, mervo_list_handle* list);
/* The list as list XML down to `levels` levels (0 is refused); flag bit 0 adds each element's submit id. */
MERVO_API mervo_result mervo_manager_list_render_to_xml(mervo_list_handle list, uint32_t levels, uint32_t flags,
                                                        const char** text);
/* NULL answers 0. */
MERVO_API mervo_result mervo_manager_list_release(mervo_list_handle list);

/* Its public list type, language, region, descriptor and revision; region and descriptor may be NULL. */
MERVO_API mervo_result mervo_manager_list_get_type(mervo_list_handle list, const char** list_type);
MERVO_API mervo_result mervo_manager_list_get_language(mervo_list_handle list, const char** language);
MERVO_API mervo_result mervo_manager_list_get_region(mervo_list_handle list, const char** region);
MERVO_API mervo_result mervo_manager_list_get_descriptor(mervo_list_handle list, const char** descriptor);
MERVO_API mervo_result mervo_manager_list_get_revision(mervo_list_handle list, const char** revision);
/* 0 when the list cannot count. */
MERVO_API mervo_result mervo_manager_list_get_level_count(mervo_list_handle list, uint32_t* count);
MERVO_API mervo_result mervo_manager_list_get_element_count(mervo_list_handle list, uint32_t level, uint32_t* count);

/* Elements by position at a level, by id, by a value in their range, by display text, and by a data object's id. */
MERVO_API mervo_result mervo_manager_list_get_element(mervo_list_handle list, uint32_t level, uint32_t index,
                                                      mervo_list_element_handle* element);
MERVO_API mervo_result mervo_manager_list_get_element_by_id(mervo_list_handle list, uint32_t id,
                                                            mervo_list_element_handle* element);
MERVO_API mervo_result mervo_manager_list_get_element_by_range(mervo_list_handle list, uint32_t value,
                                                               mervo_list_element_handle* element);
MERVO_API mervo_result mervo_manager_list_get_element_by_string(mervo_list_handle list, const char* text,
                                                                mervo_list_element_handle* element);
/* The element whose id the data object holds at `ordinal` under the value key of the list's type. */
MERVO_API mervo_result mervo_manager_list_get_element_by_kmo(mervo_list_handle list, mervo_kmo_handle kmo,
                                                             uint32_t ordinal, uint32_t level,
                                                             mervo_list_element_handle* element);

/* ---- Elements ---- */

MERVO_API mervo_result mervo_manager_list_element_get_child(mervo_list_element_handle element, uint32_t index,
                                                            mervo_list_element_handle* child);
MERVO_API mervo_result mervo_manager_list_element_get_child_count(mervo_list_element_handle element, uint32_t* count);
MERVO_API mervo_result mervo_manager_list_element_get_parent(mervo_list_element_handle element,
                                                             mervo_list_element_handle* parent);
MERVO_API mervo_result mervo_manager_list_element_get_display_string(mervo_list_element_handle element,
                                                                     const char** display);
MERVO_API mervo_result mervo_manager_list_element_get_id(mervo_list_element_handle element, uint32_t* id);
MERVO_API mervo_result mervo_manager_list_element_get_id_for_submit(mervo_list_element_handle element, uint32_t* id);
MERVO_API mervo_result mervo_manager_list_element_get_level(mervo_list_element_handle element, uint32_t* level);
/* A value of the element by its key (mervo_list_key_... or the service's name). */
MERVO_API mervo_result mervo_manager_list_element_get_value(mervo_list_element_handle element, const char* key,
                                                            const char** value);
/* NULL answers 0. */
MERVO_API mervo_result mervo_manager_list_element_release(mervo_list_element_handle element);

/* ---- Locales ---- */

/* The locale groups. */
#define mervo_locale_music "mervo_locale_music"
#define mervo_locale_video "mervo_locale_video"
#define mervo_locale_epg "mervo_locale_epg"
#define mervo_locale_playlist "mervo_locale_playlist"

/* The locales that the local store holds whole; the index counts from 1, and each out may be NULL. */
MERVO_API mervo_result mervo_manager_locale_available_count(uint32_t* count);
MERVO_API mervo_result mervo_manager_locale_available_get(uint32_t index, const char** group, const char** language,
                                                          const char** region, const char** descriptor);

/*
 * Loads every list of a group (mervo_locale_music, _video, _epg or _playlist) in a language. A list that is
 * unavailable is passed over; none at all: 0x908002D1. A locale without region or descriptor takes them from its
 * lists. The callback is told begin, the progress of each list and complete; an abort at the begin answers 0x108001A0.
 */
MERVO_API mervo_result mervo_manager_locale_load(const char* group, const char* language, const char* region,
                                                 const char* descriptor, mervo_user_handle user,
                                                 mervo_list_status_callback status, void* data,
                                                 mervo_locale_handle* locale);
/* NULL answers 0. */
MERVO_API mervo_result mervo_manager_locale_release(mervo_locale_handle locale);
/*
 * The locale's keys, borrowed from it; each out may be NULL. The revision text ("eng;77:3;...": the language, then
 * each list's id and revision) is made anew when asked for, so the locale must then not be in use on another thread.
 */
MERVO_API mervo_result mervo_manager_locale_info(mervo_locale_handle locale, const char** group, const char** language,
                                                 const char** region, const char** descriptor, const char** revision);
/* The locale and its lists as a serialized text, and a new locale from one (0x90800009 for a text it cannot read). */
MERVO_API mervo_result mervo_manager_locale_serialize(mervo_locale_handle locale, const char** text);
MERVO_API mervo_result mervo_manager_locale_deserialize(const char* text, mervo_locale_handle* locale);
/* The locale becomes its group's default, with a reference of its own; unset leaves the group without one. */
MERVO_API mervo_result mervo_manager_locale_set_group_default(mervo_locale_handle locale);
MERVO_API mervo_result mervo_manager_locale_unset_group_default(const char* group);
/*
 * Updates each list of the locale in place. Every list is tried and the first failure answered. An abort at the begin
 * answers 0x108001A0; a later one stops at once (0x908001A0). *updated, 1 when a list was replaced, is written after a
 * failure too.
 */
MERVO_API mervo_result mervo_manager_locale_update(mervo_locale_handle locale, mervo_user_handle user,
                                                   mervo_list_status_callback status, void* data, uint8_t* updated);
/* *available is 1 when the service holds a newer revision of any list of the locale. */
MERVO_API mervo_result mervo_manager_locale_update_check(mervo_locale_handle locale, mervo_user_handle user,
                                                         mervo_list_status_callback status, void* data,
                                                         uint8_t* available);
/* Told, with the locale, when a data object is about to read its lists again. NULL clears it. Always 0. */
MERVO_API mervo_result mervo_manager_locale_update_notify(void (*callback)(void* data, mervo_locale_handle locale),
                                                          void* data);

MERVO_END_DECLARATIONS

#endif
