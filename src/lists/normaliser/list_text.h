// The list engine's way into the normaliser: UTF-8 in, UTF-8 out, with all options.
#pragma once

#include "runtime/core/result.h"

// The caller frees the new text with vorn_memory_free. A text with a character that UTF-16 has no single unit for
// fails with the string package's 0x900503A0.
vorn_result vorn_lists_text_normalize(const char* text, char** normalized);
