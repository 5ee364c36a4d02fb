/*
 * Looks up the record that tells a character pass what to do with a UTF-16 unit, or with two units
 * that fold into one. The caller tries the pair first and falls back on the single unit when the
 * pair gives null.
 */
#include "lists/normaliser/characters.h"

#include "lists/normaliser/character_table.h"
#include "lists/normaliser/word_tables.h"

namespace vorn::lists::normaliser {

const Record& character_record(char16_t unit, uint64_t mode) {
    static constexpr Record absent = table::other;
    const uint32_t page = unit >> 8, low = unit & 0xFF;
    if ((mode & mode_keep_hiragana) && page == 0x30) {
        const Record& alternate = table::alternate_page_30[low];
        if (alternate.action != action::not_overridden) return alternate;
    }
    const Record* records = table::main_pages[page];
    // A null page means that its 256 units share the one `absent` record.
    return records ? records[low] : absent;
}

const Record* fold_pair_record(char16_t first, char16_t second) {
    // The pairs all begin in the halfwidth katakana.
    if (first < 0xFF76 || first > 0xFF8E) return nullptr;
    for (const FoldPair& pair : words::fold_pairs) {
        if (pair.first == first && pair.second == second) return &pair.record;
    }
    return nullptr;
}

}  // namespace vorn::lists::normaliser
