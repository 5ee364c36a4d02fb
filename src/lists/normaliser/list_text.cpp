/*
 * Wraps the UTF-16 normaliser for UTF-8 callers: it widens the text, normalises it with every
 * option, no keep list and mode 0, and converts the result back to UTF-8.
 */
#include "lists/normaliser/list_text.h"

#include "lists/normaliser/textcorr.h"
#include "runtime/core/guards.h"
#include "runtime/text/utf.h"

VORN_SOURCE(lists, "vorn_lists_utils");

vorn_result vorn_lists_text_normalize(const char* text, char** normalized) {
    if (!text || !normalized) return VORN_FAIL(invalid_argument);
    vorn::Block<char16_t> wide, result;
    VORN_TRY(vorn_utf_to_wide_alloc(text, wide.out(), false));
    VORN_TRY(vorn_textcorr_normalize(wide.get(), result.out(), nullptr, vorn::lists::normaliser::option::all, 0));
    return vorn_utf_from_wide_alloc(result.get(), normalized, false);
}
