// The reader of the service's list XML: one or more lists, read into new lists of the load context's model.
//
// A text or a stream may hold several documents one after another; each LIST in them becomes a list, which is
// appended to `lists` once its catalog row is known and its model finished. A list whose name the catalog does not
// hold is dropped and the reading goes on. On a failure nothing that this read added stays in `lists`. A LIST that
// was opened and never closed fails with 0x900C0122.
#pragma once

#include <cstdint>

#include "lists/records/list.h"

struct vorn_stream_record;

// `size` bytes of `text` are read; a size of 0 reads up to its NUL.
vorn_result vorn_lists_parser_xml_read_text(void* source_data, const char* text, uint64_t size,
                                            vorn::lists::Lists* lists, const vorn_lists_load_context* context);
vorn_result vorn_lists_parser_xml_read_stream(void* source_data, vorn_stream_record* stream, vorn::lists::Lists* lists,
                                              const vorn_lists_load_context* context);
