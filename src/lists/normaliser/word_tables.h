// The word tables of the normaliser. Patterns match only at the start of a word, and, but for the elision prefixes,
// only where a separator (or the end) follows them.
#pragma once

#include <iterator>
#include <string_view>

#include "lists/normaliser/characters.h"

namespace vorn::lists::normaliser {

// Two units that a character pass consumes together, with the record that it then applies to them
// as if they were one.
struct FoldPair {
    char16_t first;
    char16_t second;
    Record record;
};

// One row of a word table. The pattern is compared unit by unit with text that the character
// passes have already folded, so it has to be written in lower case, and it may contain a space.
// It must begin with a unit of the letter kind, because replace_words() looks only at word starts
// of that kind.
struct Replacement {
    std::u16string_view pattern;
    std::u16string_view replacement;
};

namespace words {

// The letter kind makes the pair act in the first character pass, before any words are compared.
// The record points at the literal itself, which lives as long as the program.
constexpr FoldPair fold(char16_t first, char16_t second, const char16_t* folded) {
    return {first, second, with_text(kind::letter, action::replace, folded)};
}

// A halfwidth katakana and a halfwidth sound mark read as one voiced katakana.
inline constexpr FoldPair fold_pairs[] = {
    fold(0xFF76, 0xFF9E, u"\u30AC"), fold(0xFF77, 0xFF9E, u"\u30AE"), fold(0xFF78, 0xFF9E, u"\u30B0"),
    fold(0xFF79, 0xFF9E, u"\u30B2"), fold(0xFF7A, 0xFF9E, u"\u30B4"), fold(0xFF7B, 0xFF9E, u"\u30B6"),
    fold(0xFF7C, 0xFF9E, u"\u30B8"), fold(0xFF7D, 0xFF9E, u"\u30BA"), fold(0xFF7E, 0xFF9E, u"\u30BC"),
    fold(0xFF7F, 0xFF9E, u"\u30BE"), fold(0xFF80, 0xFF9E, u"\u30C0"), fold(0xFF81, 0xFF9E, u"\u30C2"),
    fold(0xFF82, 0xFF9E, u"\u30C5"), fold(0xFF83, 0xFF9E, u"\u30C7"), fold(0xFF84, 0xFF9E, u"\u30C9"),
    fold(0xFF8A, 0xFF9E, u"\u30D0"), fold(0xFF8B, 0xFF9E, u"\u30D3"), fold(0xFF8C, 0xFF9E, u"\u30D6"),
    fold(0xFF8D, 0xFF9E, u"\u30D9"), fold(0xFF8E, 0xFF9E, u"\u30DC"), fold(0xFF8A, 0xFF9F, u"\u30D1"),
    fold(0xFF8B, 0xFF9F, u"\u30D4"), fold(0xFF8C, 0xFF9F, u"\u30D7"), fold(0xFF8D, 0xFF9F, u"\u30DA"),
    fold(0xFF8E, 0xFF9F, u"\u30DD"),
};
// 20 pairs with the mark 0xFF9E and 5 with 0xFF9F. A new pair must also begin within the range
// that fold_pair_record() tests first, or it is not found.
static_assert(std::size(fold_pairs) == 25);

// Whole words only, so "the" leaves "theatre" alone and the order of the entries does not matter.
// Plural endings are stripped earlier: "los", "las", "les" and "das" survive that because it
// spares words of fewer than four units, whereas a longer entry with a single s at its end would
// no longer match when both options are on.
inline constexpr std::u16string_view dropped[] = {
    u"a",  u"an", u"and", u"of",    u"or",    u"the",   u"de",    u"el",    u"en",    u"la",  u"las", u"los",
    u"o",  u"un", u"y",   u"agli",  u"da",    u"dagli", u"dallo", u"degli", u"delle", u"di",  u"e",   u"gli",
    u"il", u"le", u"les", u"negli", u"sugli", u"sulla", u"sullo", u"das",   u"het",   u"und",
};
static_assert(std::size(dropped) == 34);

// No separator has to follow these, so "l'eau" becomes "eau". remove_elisions() reads exactly
// these two entries and skips two units for either, so another entry or length needs a change
// there.
inline constexpr std::u16string_view elisions[] = {u"d'", u"l'"};

// Gives the same words as the digits do, so "part ii" and "part 2" both end as "part two"; the
// compound numbers therefore take a space and no hyphen, as in "twenty one". A single "i", "v" or
// "x" standing as a word counts as a numeral too.
inline constexpr Replacement roman_numerals[] = {
    {u"i", u"one"},
    {u"ii", u"two"},
    {u"iii", u"three"},
    {u"iv", u"four"},
    {u"v", u"five"},
    {u"vi", u"six"},
    {u"vii", u"seven"},
    {u"viii", u"eight"},
    {u"ix", u"nine"},
    {u"x", u"ten"},
    {u"xi", u"eleven"},
    {u"xii", u"twelve"},
    {u"xiii", u"thirteen"},
    {u"xiv", u"fourteen"},
    {u"xv", u"fifteen"},
    {u"xvi", u"sixteen"},
    {u"xvii", u"seventeen"},
    {u"xviii", u"eighteen"},
    {u"xix", u"nineteen"},
    {u"xx", u"twenty"},
    {u"xxi", u"twenty one"},
    {u"xxii", u"twenty two"},
    {u"xxiii", u"twenty three"},
    {u"xxiv", u"twenty four"},
    {u"xxv", u"twenty five"},
    {u"xxvi", u"twenty six"},
    {u"xxvii", u"twenty seven"},
    {u"xxviii", u"twenty eight"},
    {u"xxix", u"twenty nine"},
    {u"xxx", u"thirty"},
};
// One row for each number from 1 to 30; a higher numeral such as "xxxi" stays as it is.
static_assert(std::size(roman_numerals) == 30);

// A katakana and a sound mark, halfwidth or combining, read as the voiced katakana.
inline constexpr Replacement phrases[] = {
    {u"the the", u"thethe"},
    {u"\u30AB\uFF9E", u"\u30AC"},
    {u"\u30AB\u3099", u"\u30AC"},
    {u"\u30AD\uFF9E", u"\u30AE"},
    {u"\u30AD\u3099", u"\u30AE"},
    {u"\u30AF\uFF9E", u"\u30B0"},
    {u"\u30AF\u3099", u"\u30B0"},
    {u"\u30B1\uFF9E", u"\u30B2"},
    {u"\u30B1\u3099", u"\u30B2"},
    {u"\u30B3\uFF9E", u"\u30B4"},
    {u"\u30B3\u3099", u"\u30B4"},
    {u"\u30B5\uFF9E", u"\u30B6"},
    {u"\u30B5\u3099", u"\u30B6"},
    {u"\u30B7\uFF9E", u"\u30B8"},
    {u"\u30B7\u3099", u"\u30B8"},
    {u"\u30B9\uFF9E", u"\u30BA"},
    {u"\u30B9\u3099", u"\u30BA"},
    {u"\u30BB\uFF9E", u"\u30BC"},
    {u"\u30BB\u3099", u"\u30BC"},
    {u"\u30BD\uFF9E", u"\u30BE"},
    {u"\u30BD\u3099", u"\u30BE"},
    {u"\u30BF\uFF9E", u"\u30C0"},
    {u"\u30BF\u3099", u"\u30C0"},
    {u"\u30C1\uFF9E", u"\u30C2"},
    {u"\u30C1\u3099", u"\u30C2"},
    {u"\u30C4\uFF9E", u"\u30C5"},
    {u"\u30C4\u3099", u"\u30C5"},
    {u"\u30C6\uFF9E", u"\u30C7"},
    {u"\u30C6\u3099", u"\u30C7"},
    {u"\u30C8\uFF9E", u"\u30C9"},
    {u"\u30C8\u3099", u"\u30C9"},
    {u"\u30CF\uFF9E", u"\u30D0"},
    {u"\u30CF\u3099", u"\u30D0"},
    {u"\u30D2\uFF9E", u"\u30D3"},
    {u"\u30D2\u3099", u"\u30D3"},
    {u"\u30D5\uFF9E", u"\u30D6"},
    {u"\u30D5\u3099", u"\u30D6"},
    {u"\u30D8\uFF9E", u"\u30D9"},
    {u"\u30D8\u3099", u"\u30D9"},
    {u"\u30DB\uFF9E", u"\u30DC"},
    {u"\u30DB\u3099", u"\u30DC"},
    {u"\u30A6\uFF9E", u"\u30D6"},
    {u"\u30A6\u3099", u"\u30F4"},
    {u"\u30EF\uFF9E", u"\u30F7"},
    {u"\u30EF\u3099", u"\u30F7"},
    {u"\u30F0\uFF9E", u"\u30F8"},
    {u"\u30F0\u3099", u"\u30F8"},
    {u"\u30F1\uFF9E", u"\u30F9"},
    {u"\u30F1\u3099", u"\u30F9"},
    {u"\u30F2\uFF9E", u"\u30FA"},
    {u"\u30F2\u3099", u"\u30FA"},
    {u"\u30CF\uFF9F", u"\u30D1"},
    {u"\u30CF\u309A", u"\u30D1"},
    {u"\u30D2\uFF9F", u"\u30D4"},
    {u"\u30D2\u309A", u"\u30D4"},
    {u"\u30D5\uFF9F", u"\u30D7"},
    {u"\u30D5\u309A", u"\u30D7"},
    {u"\u30D8\uFF9F", u"\u30DA"},
    {u"\u30D8\u309A", u"\u30DA"},
    {u"\u30DB\uFF9F", u"\u30DD"},
    {u"\u30DB\u309A", u"\u30DD"},
    {u"\u30B9\u309D", u"\u30B9\u30B9"},
    {u"\u30B9\u309E", u"\u30B9\u30BA"},
    {u"\u30B9\u30FD", u"\u30B9\u30B9"},
    {u"\u30B9\u30FE", u"\u30B9\u30BA"},
};

// Indexed by the digit itself. The empty entry only holds the place of zero, which add_group()
// skips.
inline constexpr std::string_view units[] = {"",     "one", "two",   "three", "four",
                                             "five", "six", "seven", "eight", "nine"};
// Indexed by the last digit when the tens digit is 1: 13 reads entry 3, "thirteen".
inline constexpr std::string_view teens[] = {"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Entries 0 and 1 are placeholders: a tens digit of 0 adds no word, and 1 is served by the teens.
inline constexpr std::string_view tens[] = {"",      "",      "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety"};

// By group of three digits, from the last.
inline constexpr std::string_view scales[] = {
    "",
    "thousand",
    "million",
    "billion",
    "trillion",
    "quadrillion",
    "quintillion",
    "sextillion",
    "septillion",
    "octillion",
    "nonillion",
    "decillion",
    "undecillion",
    "duodecillion",
    "tredecillion",
    "quattuordecillion",
    "quindecillion",
    "sexdecillion",
    "septendecillion",
    "octodecillion",
    "novemdecillion",
    "vigintillion",
};
// 22 groups are 66 digits, the most that the digit array in the normaliser's spell() holds beside
// its NUL. The two sizes have to change together.
static_assert(std::size(scales) == 22);

}  // namespace words

}  // namespace vorn::lists::normaliser
