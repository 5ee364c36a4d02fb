/*
 * The list manager's table, registered under "_mervo_listmanager_interface": lists, their elements, correlates and
 * locales for the library's own parts and for sibling libraries.
 *
 * Lists, elements, correlates and correlate sets are the list manager's records; locales are locale handles. What a
 * slot hands out is the caller's until the matching release slot; texts are borrowed from the record they come from
 * and live as long as it.
 */
#ifndef MERVO_LISTMANAGER_H
#define MERVO_LISTMANAGER_H

#include <stdint.h>

#include "mervo/interfaces.h"

MERVO_BEGIN_DECLARATIONS

#define MERVO_LISTMANAGER_INTERFACE "_mervo_listmanager_interface"

/*
 * Told of the progress of a list download: `status` is one of MERVO_LIST_STATUS_..., with the percent done and the
 * bytes sent and received so far. Setting *abort to 1 asks the list manager to stop; the operation then answers that
 * it was aborted.
 */
typedef void (*mervo_list_status_callback)(void* data, uint32_t status, uint32_t percent, uint64_t bytes_sent,
                                           uint64_t bytes_received, uint8_t* abort);

#define MERVO_LIST_STATUS_BEGIN 1u
#define MERVO_LIST_STATUS_PROGRESS 2u
#define MERVO_LIST_STATUS_COMPLETE 3u
#define MERVO_LIST_STATUS_ERROR 4u
#define MERVO_LIST_STATUS_CONNECTING 5u
#define MERVO_LIST_STATUS_SENDING 6u
#define MERVO_LIST_STATUS_RECEIVING 7u
#define MERVO_LIST_STATUS_DISCONNECTED 8u

typedef struct mervo_listmanager_interface {
    mervo_interface_release release;

    /*
     * Lists. list_retrieve takes public keys and answers the list from the local store when the user's look-up mode
     * lets it, else from the service, whose list is written back. Without a user only a list that is loaded already is
     * found. Nothing found anywhere: the status 0x108002D1; a status callback that aborted: 0x108001A0; a failed
     * write-back fails the retrieve. list_update sets *updated only when the service had a newer revision; otherwise it
     * answers 0 and leaves it. A user that may not go online: 0x908002D1; an abort: 0x908001A0. The list given stays
     * valid either way. A record that the table did not hand out is not detected: pass only lists from list_retrieve or
     * list_update.
     */
    mervo_result (*list_retrieve)(const char* list_type, const char* language, const char* region,
                                  const char* descriptor, mervo_user_handle user, mervo_list_status_callback status,
                                  void* data, void** list);
    mervo_result (*list_release)(void* list);
    mervo_result (*list_update)(void* list, mervo_user_handle user, mervo_list_status_callback status, void* data,
                                void** updated);
    /* Type, region and descriptor as public keys, the language as its code; a list without region or descriptor
     * answers a not-found status (code index 3). */
    mervo_result (*list_type_get)(void* list, const char** list_type);
    mervo_result (*list_language_get)(void* list, const char** language);
    mervo_result (*list_region_get)(void* list, const char** region);
    mervo_result (*list_descriptor_get)(void* list, const char** descriptor);
    void* reserved8;
    /* Levels count from 1. A count that the list cannot give answers 0 and leaves *count as it was. */
    mervo_result (*list_level_count_get)(void* list, uint32_t* count);
    mervo_result (*list_element_count_get)(void* list, uint32_t level, uint32_t* count);
    /* The list as list XML, in a new block of the library's heap that the caller frees. */
    mervo_result (*list_render)(void* list, uint32_t levels, uint32_t flags, char** text);

    /*
     * Elements: each comes with one reference, which element_release gives back (element_addref adds one). A NULL
     * element answers 0x90800001 (release: 0), a record that is no element 0x90800321. Display texts and values live as
     * long as the element; a value that the element lacks is a not-found status. element_get takes the index within the
     * level before the level.
     */
    mervo_result (*element_get_by_id)(void* list, uint32_t id, uint32_t level, void** element);
    mervo_result (*element_get_by_range)(void* list, uint32_t value, uint32_t level, void** element);
    mervo_result (*element_get_by_string)(void* list, const char* text, uint32_t level, void** element);
    mervo_result (*element_get)(void* list, uint32_t index, uint32_t level, void** element);
    mervo_result (*element_release)(void* element);
    mervo_result (*element_list_type_get)(void* element, const char** list_type);
    mervo_result (*element_id_get)(void* element, uint32_t* id);
    mervo_result (*element_submit_id_get)(void* element, uint32_t* id);
    mervo_result (*element_display_get)(void* element, const char** display);
    mervo_result (*element_level_get)(void* element, uint32_t* level);
    mervo_result (*element_range_get)(void* element, uint32_t* low, uint32_t* high);
    mervo_result (*element_value_get)(void* element, const char* key, const char** value);
    mervo_result (*element_child_count_get)(void* element, uint32_t* count);
    mervo_result (*element_child_get)(void* element, uint32_t index, void** child);
    mervo_result (*element_parent_get)(void* element, void** parent);
    mervo_result (*element_list_type_get_again)(void* element, const char** list_type);
    mervo_result (*element_addref)(void* element);

    /* Language codes: a code that the language map lacks is the status 0x10170003 for find and a failure for get. */
    mervo_result (*language_code_find)(const char* language, const char** code);
    mervo_result (*language_code_get)(const char* language, const char** code);

    /* Correlates */
    mervo_result (*correlates_retrieve)(const char* name, mervo_user_handle user, mervo_list_status_callback status,
                                        void* data, void** correlates);
    mervo_result (*correlates_release)(void* correlates);
    mervo_result (*correlates_revision_get)(void* correlates, uint32_t* revision);
    mervo_result (*correlates_item_render)(void* correlates, uint32_t item, void** text);
    mervo_result (*correlate_set_open)(void* correlates, uint32_t item, void** set);
    mervo_result (*correlate_set_weight_get)(void* set, uint32_t id, uint32_t* weight);
    mervo_result (*correlate_set_size_get)(void* set, uint32_t* size);
    mervo_result (*correlate_set_pair_get)(void* set, uint32_t index, uint32_t* id, uint32_t* weight);
    mervo_result (*correlate_set_release)(void* set);

    /* Locales */
    mervo_result (*locale_group_default_get)(const char* group, mervo_locale_handle* locale);
    mervo_result (*locale_info_get)(mervo_locale_handle locale, const char** group, const char** language,
                                    const char** region, const char** descriptor, const char** revision);
    mervo_result (*locale_addref)(mervo_locale_handle locale);
    mervo_result (*locale_release)(mervo_locale_handle locale);
} mervo_listmanager_interface;
MERVO_TABLE_SIZE(mervo_listmanager_interface, 352);

MERVO_END_DECLARATIONS

#endif
