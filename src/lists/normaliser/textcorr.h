// The text normaliser: turns a text into the form in which different writings of one name meet. Lower case without
// diacritics, compatibility forms folded, punctuation turned into single spaces or dropped, articles and elision
// prefixes removed, numbers and roman numerals spelled out, plural endings and repeated letters reduced.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

namespace vorn::lists::normaliser::option {
inline constexpr uint32_t drop_words = 0x001;
inline constexpr uint32_t remove_elisions = 0x002;
inline constexpr uint32_t replace_phrases = 0x004;
inline constexpr uint32_t strip_plural = 0x008;
inline constexpr uint32_t join_letters = 0x010;
inline constexpr uint32_t numbers_to_words = 0x020;
inline constexpr uint32_t roman_to_words = 0x040;
inline constexpr uint32_t collapse_repeats = 0x080;
inline constexpr uint32_t punctuation = 0x100;
inline constexpr uint32_t all = 0xFFFFFFFF;
// What a text gets again when all that the mask asked for left nothing of it.
inline constexpr uint32_t retry = punctuation | join_letters;
}  // namespace vorn::lists::normaliser::option

// Normalises a NUL-terminated UTF-16 text into a new one that the caller frees with vorn_memory_free. `keep` is NULL or
// a NUL-terminated list of units that the character passes copy as they are; mode bit 0 keeps hiragana. A text of which
// nothing is left, even with the retry's options, comes back as a copy. 0x900B0001 for a NULL text or out, 0x900B0002
// when memory runs out.
vorn_result vorn_textcorr_normalize(const char16_t* text, char16_t** normalized, const char16_t* keep, uint32_t mask,
                                    uint64_t mode);

// Spells out a number in English words ("one thousand two hundred thirty four"; "zero" for only zeros) into `buffer`
// with a NUL. Answers the bytes written without the NUL, or -1 for a text that is empty or holds a non-digit, a number
// of more than 22 groups of three digits, or a buffer that it does not fit.
int32_t vorn_textcorr_number_to_words(const char* digits, char* buffer, uint32_t size);
