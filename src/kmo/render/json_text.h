// Texts on their way into JSON.
#pragma once

#include "runtime/core/result.h"
#include "runtime/text/string_buffer.h"

// Appends the text as a JSON string, between double quotes. The double quote, the slash and the backslash get a
// backslash; control bytes are written as \n, \r, \t or \u00XX; every other well-formed character is copied but
// U+FFFE and U+FFFF, which become U+FFFD as they do in XML. So does each ill-formed sequence (a stray continuation
// byte, an overlong form, a surrogate, a code point beyond 0x10FFFF or a cut sequence), and the text goes on behind
// it. A NULL or empty text is "". A failure leaves the buffer as it was.
vorn_result _sdkmgr_kmo_render_json_string(vorn_string_buffer* buffer, const char* text);
