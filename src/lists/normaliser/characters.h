// What the normaliser knows of a UTF-16 code unit: its class and the action that a character pass takes on it.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn::lists::normaliser {

namespace kind {
inline constexpr uint8_t separator = 0;
inline constexpr uint8_t letter = 1;
inline constexpr uint8_t digit = 2;
inline constexpr uint8_t punctuation = 3;
inline constexpr uint8_t control = 4;
inline constexpr uint8_t other = 5;  // ideographs, and every unit of a page that the table does not hold
}  // namespace kind

namespace action {
inline constexpr uint8_t keep = 0;
inline constexpr uint8_t drop = 1;
inline constexpr uint8_t separate = 2;        // one space, unless the output is at a boundary
inline constexpr uint8_t replace = 3;         // the replacement text
inline constexpr uint8_t word = 4;            // the replacement as a word of its own
inline constexpr uint8_t letter_bound = 5;    // the replacement beside a letter, else nothing
inline constexpr uint8_t inner = 6;           // the replacement between letters, else a space
inline constexpr uint8_t digit_bound = 7;     // nothing between digits, else a space
inline constexpr uint8_t not_overridden = 9;  // the alternate table only: the main table's record holds
}  // namespace action

struct Record {
    uint8_t kind = kind::other;
    uint8_t action = action::keep;
    const char16_t* text = nullptr;
    uint8_t length = 0;  // of the replacement, in code units

    constexpr std::u16string_view replacement() const { return {text ? text : u"", length}; }
};

constexpr Record with_text(uint8_t kind, uint8_t action, const char16_t* text) {
    return {kind, action, text, static_cast<uint8_t>(std::u16string_view(text).size())};
}

// Mode bit 0 chooses the alternate table, in which hiragana stays hiragana.
inline constexpr uint64_t mode_keep_hiragana = 0x1;

const Record& character_record(char16_t unit, uint64_t mode);

// The record of two units that fold into one, such as a halfwidth katakana and its voiced sound mark; NULL for others.
const Record* fold_pair_record(char16_t first, char16_t second);

}  // namespace vorn::lists::normaliser
