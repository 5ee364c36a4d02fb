// Texts on their way into JSON.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/core/result.h"
#include "runtime/text/string_buffer.h"

namespace sdkmgr::render {

// The bytes of the well-formed UTF-8 character at the start of `bytes`, one to four; 0 when it is not one (a stray
// continuation byte, an overlong form, a surrogate, a code point beyond 0x10FFFF or a cut sequence).
uint64_t well_formed_length(std::string_view bytes);

}  // namespace sdkmgr::render

// Appends the text as a JSON string, between double quotes. The double quote, the slash and the backslash get a
// backslash; control bytes are written as \n, \r, \t or \u00XX; every other well-formed character is copied. A NULL or
// empty text is "", and the text ends at its first byte that begins no well-formed character. A failure leaves the
// buffer as it was.
vorn_result _sdkmgr_kmo_render_json_string(vorn_string_buffer* buffer, const char* text);
