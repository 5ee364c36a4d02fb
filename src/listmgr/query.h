// The list query: lists and correlates fetched from the service as one look-up with a request per name, their answers
// handed on as one stream of list XML; in check mode, whether the service holds newer revisions.
#pragma once

#include <cstdint>

#include "listmgr/context.h"
#include "mervo/iostream.h"

struct sdkmgr_list;

// `names` and `revisions` are blank-separated; the n-th revision goes with the n-th name, "0" for a missing one. The
// stream reads "<RESPONSES>" and then each request's RESPONSE in the order of the names, with no closing tag. A
// RESPONSE whose CODE is of class 3 or 4 fails the query with the result that the code stands for.
vorn_result _sdkmgr_lists_query(const char* names, const char* revisions, const char* language, uint8_t check,
                                sdkmgr_list_status_record* status, mervo_iostream_handle* stream);
vorn_result _sdkmgr_lists_fetch(const char* names, const char* revision, const char* language,
                                sdkmgr_list_status_record* status, mervo_iostream_handle* stream);
// `newer` is 1 when any request's own CODE is 10000.
vorn_result _sdkmgr_lists_query_check(const char* names, const char* revisions, const char* language,
                                      sdkmgr_list_status_record* status, uint8_t* newer);
// Whether the service holds a newer revision of the held list; the user's mode does not stop the check.
vorn_result _sdkmgr_lists_update_check(const sdkmgr_list* list, mervo_user_handle user,
                                       mervo_list_status_callback callback, void* data, uint8_t* newer);

// The status callback given to the look-up: the provider's progress as list statuses.
vorn_result _sdkmgr_lists_query_status(void* status, const void* lookup_status, uint8_t* abort);
// The status callback that the retrieve and update exports put into the load context.
void _sdkmgr_lists_progress_status(void* status, uint32_t event, uint32_t percent, uint64_t sent, uint64_t received,
                                   uint8_t* abort);
