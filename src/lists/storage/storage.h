// Lists as storage records: the writer that cuts a list into element groups for a sink, and the reader that builds a
// list from a header record and fetches its groups through the list's source.
#pragma once

#include <cstdint>

#include "lists/records/list.h"
#include "lists/sources/tables.h"

// Writes the list's groups, then its header, then commits. Level 0 writes every level, another only the levels up to
// it. With `stored` and `store_source`, a handle to the stored copy follows: a registered partial list that fetches
// its groups through `store_source` with the sink data. The sink's answer vorn::lists::sink_holds_revision to its
// begin is passed on; a failure after the begin never commits.
vorn_result vorn_lists_storage_write(vorn_list* list, void* context, uint32_t level, uint32_t flags, void* sink_data,
                                     const sdkmgr_lists_sink* sink, const sdkmgr_lists_source* store_source,
                                     vorn_list_handle** stored);

// Builds a list from a header record into the load context's model and appends it to `lists`. A model that holds
// every element gets every group now, through the context's source with `source_data`; a group that is absent or in
// another format is skipped. 0x10170003 for a header that lacks a required field, 0x90170001 for a level without
// elements; on a failure nothing is appended.
vorn_result vorn_lists_parser_storage_read(void* source_data, const void* data, uint64_t size,
                                           vorn::lists::Lists* lists, const vorn_lists_load_context* context);

// Fetches the group under `group_key` through the list's source and reads it; 0x9017000B for a group in another
// format than records. An absent group reads as none.
vorn_result vorn_lists_parser_storage_group_load(vorn_list* list, uint32_t group_kind, uint32_t group_key, uint8_t flag,
                                                 vorn_lists_element_callback on_element, void* callback_data,
                                                 void* source_data);

// Reads one group record into the list's model, from its last element to its first.
vorn_result vorn_lists_parser_storage_group_read(const void* data, uint64_t size, vorn_list* list,
                                                 vorn_lists_element_callback on_element, void* callback_data,
                                                 void* source_data);
