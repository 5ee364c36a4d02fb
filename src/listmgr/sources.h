// The list manager's sources and sinks for the list engine: the service, a text and the local store as sources; the
// local store and a text capture as sinks. The service and store instances take a load context as their data.
#pragma once

#include <cstdint>

#include "listmgr/context.h"
#include "listmgr/query.h"
#include "lists/sources/tables.h"
#include "mervo/iostream.h"

extern const sdkmgr_lists_source sdkmgr_lists_online_source;
extern const sdkmgr_lists_source sdkmgr_lists_text_source;
extern const sdkmgr_lists_source sdkmgr_lists_store_source;
extern const sdkmgr_lists_sink sdkmgr_lists_store_sink;
// Its data is a `char*` that receives the rendered text, which the caller frees.
extern const sdkmgr_lists_sink sdkmgr_lists_capture_sink;

// The text source's data: the caller sets the text, open sets the rest.
struct sdkmgr_list_text_source_data {
    const char* text = nullptr;
    const char* cursor = nullptr;
    uint64_t size = 0;
};

// How the service source fetches: list XML for blank-separated names in one exchange, reporting through the status
// record and sending for its user. The stream is the caller's. The list query is the fetcher; tests stand in for it.
using sdkmgr_lists_fetcher = vorn_result (*)(const char* names, const char* revision, const char* language,
                                             sdkmgr_list_status_record* status, mervo_iostream_handle* stream);
// NULL puts the list query back.
void _sdkmgr_lists_fetcher_set(sdkmgr_lists_fetcher fetcher);

// Lets stored lists hold the load context they fetch through (the engine's keeper of source data).
void _sdkmgr_lists_sources_keep_contexts();
