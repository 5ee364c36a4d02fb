// The content cache: downloaded content by its kind, identifier, origin, sizes and type, in the store "vx_cachc.vxdb".
// While one request downloads a piece of content, others that ask for it wait for that download and read its record.
#pragma once

#include <cstdint>

#include "lookup/content/request.h"

// Made and dropped by the content provider's start and stop; between them the cache opens at its first use and lends
// its store to the store maintenance.
vorn_result _sdkmgr_content_cache_init();
void _sdkmgr_content_cache_shutdown();

// Replaces the folder of the store with a copy (NULL path: 0x90A50002). Takes effect at the next opening.
vorn_result _sdkmgr_content_cache_location_set(const char* path);

// Opens the store once; later calls answer 0. An absent folder answers a code whose low 16 bits are 0x0500.
vorn_result _sdkmgr_content_cache_open();
void _sdkmgr_content_cache_close();

// 0 with a new copy of the content, to free with vorn_cds_free_buffer; 0x10800003 when the request must download it,
// and then holds the key until _sdkmgr_content_cache_inflight_release; or a failure. Waits while another request
// downloads the same content.
vorn_result _sdkmgr_content_cache_read(sdkmgr_content_request* request, uint8_t decode, void** data, uint64_t* size);

// Stores the bytes as received. Nothing is stored while the cache is closed or the user's expiration is 0. A full store
// answers a code whose low 16 bits are 0x0048.
vorn_result _sdkmgr_content_cache_write(sdkmgr_content_request* request, const void* data, uint64_t size);

// Lets the requests that wait for the request's key go on.
vorn_result _sdkmgr_content_cache_inflight_release(sdkmgr_content_request* request);

// A copy of the current folder (NULL for the provider's default), to free with vorn_memory_free.
vorn_result _sdkmgr_content_cache_location_copy(char** folder);
