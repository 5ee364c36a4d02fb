// How alike two texts are: the Dice coefficient over their pairs of neighbouring characters.
#pragma once

#include <cstdint>

#include "runtime/core/result.h"

// From 0 (nothing shared) to 100 (the same pairs), without regard to the case of ASCII letters. With `skip_space`,
// blanks and control characters separate words; otherwise a text is one word. A text counts up to its first invalid
// character. The shares (may be NULL) take the percentage of each text's pairs that were matched. They stay as they
// are, and the score is 0, when a text has no pairs or memory runs out; texts under 200 bytes need none.
uint32_t vorn_string_similarity(const char* a, const char* b, bool skip_space, uint32_t* share_a, uint32_t* share_b);

// An entry is (next << 16) | previous. The first and the last character of a word each give one more, on their own.
struct vorn_similarity_pairs {
    uint32_t count;
    uint32_t* entries;
};

// An empty list for a text of `length` bytes (0 to measure `text`), in one block that the caller frees.
vorn_result vorn_similarity_pairs_new(const char* text, uint64_t length, vorn_similarity_pairs** pairs);

// The list must have room for one entry more than the text has bytes.
void vorn_similarity_pairs_build(const char* text, vorn_similarity_pairs* pairs, bool skip_space);

// How many entries of one list have an equal one of their own in the other. It reorders both.
uint32_t vorn_similarity_common_pairs(vorn_similarity_pairs* a, vorn_similarity_pairs* b);
