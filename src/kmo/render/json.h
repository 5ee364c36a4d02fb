// The steps of rendering to JSON.
#pragma once

#include <cstdint>

#include "mervo/kmo.h"
#include "runtime/core/result.h"
#include "runtime/text/string_buffer.h"

// Appends the members that the rows render of the object at `ordinal`, indented by `level` tabs, then the pairs that
// the provider enumerates (unless the flags leave them out), and a line break when it wrote any.
vorn_result _sdkmgr_kmo_render_json_fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal,
                                           const sdkmgr_kmo_render_field* rows, uint32_t count,
                                           vorn_string_buffer* buffer, uint32_t level);
