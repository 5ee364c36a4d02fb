// The two renderings of correlates from any store.
#pragma once

#include <cstdint>

#include "lists/correlates/correlates.h"

// The correlates document: a LIST of an ELEMENT for each item with a set, and in it a CORRELATE for each pair of
// weight not 0 and not below the minimum. A new text that the caller frees.
vorn_result vorn_correlates_render_xml(vorn_correlates_handle* handle, uint32_t minimum_weight, char** text);

// One record for each item with a set, in ascending order, then the header, framed by the sink's begin and commit.
// A begin that answers anything but 0 ends the writing with that answer. Given a store source and `made`, answers a
// handle on the stored copy after a good commit, whose context is the sink data.
vorn_result vorn_correlates_render_storage(vorn_correlates_handle* handle, uint32_t minimum_weight, void* sink_data,
                                           const sdkmgr_lists_sink* sink, const sdkmgr_lists_source* store_source,
                                           vorn_correlates_handle** made);
