// The query cache: the service's answers to look-up requests, by a digest of the request, in the store
// "vx_cachq.vxdb". It opens at the first look-up that reads or writes it and closes when the look-up provider stops.
// While one context fetches a request, others that ask the same wait for its answer and then read the store.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

struct vorn_hdo_node;
struct sdkmgr_lookup_yelt_context;

// Lends the store to the store maintenance, so that the exported storage family reaches it. At the provider's start.
vorn_result _sdkmgr_lookup_yelt_cache_init();

// Replaces the folder of the store with a copy (NULL: 0x90A50002, and the provider's default). Takes effect at the
// next opening.
vorn_result _sdkmgr_lookup_yelt_cache_location_set(const char* path);

// Opens the store once; later calls answer 0. An absent folder answers a code whose low 16 bits are 0x0500.
vorn_result _sdkmgr_lookup_yelt_cache_open();
// Closes the store, joins its maintenance and takes the store back from the maintenance. Always 0.
vorn_result _sdkmgr_lookup_yelt_cache_release();

// Answers the context's pending requests from the store where it can (they leave the transaction), waits for requests
// that another context fetches, and resolves chained requests. Before sending.
vorn_result _sdkmgr_lookup_yelt_cache_check(sdkmgr_lookup_yelt_context* context);
// Stores the transaction's answers. After sending; no result of it changes the send's.
vorn_result _sdkmgr_lookup_yelt_cache_write(sdkmgr_lookup_yelt_context* context);
// Stores one answer as if the service had given it to `request`.
vorn_result _sdkmgr_lookup_yelt_cache_write_response(sdkmgr_lookup_yelt_context* context, uint32_t type_code,
                                                     vorn_hdo_node* request, vorn_hdo_node* response,
                                                     const char* language);
// Lets the contexts that wait for this context's requests go on. After every send, whether it worked or not.
vorn_result _sdkmgr_lookup_yelt_cache_inflight_release(sdkmgr_lookup_yelt_context* context);
