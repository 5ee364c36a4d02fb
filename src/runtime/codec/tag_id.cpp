// The lettered form is a prefix and five fields. In front of each stands a letter that lies as far below the field's
// base letter as the field is long. The fillers are decimal numbers that no reader looks at.
//
//   prefix   filler 1   TUI     filler 2   TAG      filler 3
//   3CD3     M 107      W 123   U 27       T ABCD   P 0
#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "runtime/codec/identifiers.h"
#include "runtime/core/guards.h"
#include "runtime/core/random.h"
#include "runtime/core/small_packages.h"
#include "runtime/text/format.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(utility, "vorn_tagid");

namespace {

constexpr char plain_separator = '+';

// The first digit counts the characters that follow it.
constexpr std::string_view current_prefix = "3CD3";
constexpr std::string_view older_prefix = "31Z1";
constexpr size_t shortest_lettered = 11;

// The base letters, in the order of their fields.
namespace base {
constexpr uint8_t older_extra = 'Y';
constexpr uint8_t filler_1 = 'P';
constexpr uint8_t first = 'Z';
constexpr uint8_t filler_2 = 'W';
constexpr uint8_t second = 'X';
constexpr uint8_t filler_3 = 'Q';
}  // namespace base

// The fillers are remainders. An object must always get the same text, so these never change.
constexpr uint32_t filler_1_range = 111;
constexpr uint32_t filler_2_range = 65;
constexpr uint32_t filler_2_fallback = 57;
constexpr uint32_t filler_3_range = 11;

constexpr uint32_t remainder_or(uint64_t value, uint32_t range, uint32_t in_place_of_0) {
    const auto remainder = static_cast<uint32_t>(value % range);
    return remainder != 0 ? remainder : in_place_of_0;
}

void append_field(vorn::TextBuilder<>& text, uint8_t base_letter, std::string_view field) {
    text.append(static_cast<char>(base_letter - field.size()));
    text.append(field);
}

void append_filler(vorn::TextBuilder<>& text, uint8_t base_letter, uint32_t filler) {
    char digits[vorn::number_text_size];
    append_field(text, base_letter, vorn_string_from_uint(filler, digits, sizeof digits));
}

// Takes a field and its letter off the front of `rest`.
std::optional<std::string_view> take_field(std::string_view& rest, uint8_t base_letter) {
    if (rest.empty()) return std::nullopt;
    const auto letter = static_cast<uint8_t>(rest.front());
    if (letter > base_letter) return std::nullopt;
    const size_t length = size_t{base_letter} - letter;
    if (length >= rest.size()) return std::nullopt;

    const std::string_view field = rest.substr(1, length);
    rest.remove_prefix(1 + length);
    return field;
}

bool take_prefix(std::string_view& rest, std::string_view prefix) {
    constexpr auto folded = vorn::to_lower_ascii<char>;
    if (!std::ranges::equal(rest.substr(0, prefix.size()), prefix, {}, folded, folded)) return false;
    rest.remove_prefix(prefix.size());
    return true;
}

vorn_result copy_field(std::string_view field, vorn::Block<char>& copy) {
    copy = vorn::allocate<char>(field.size() + 1);
    if (!copy) return VORN_FAIL(out_of_memory);
    vorn::copy_terminated(copy.get(), field);
    return vorn::ok;
}

// Gives copies of the fields that are wanted: all of them, or none.
vorn_result hand_out(std::string_view one, char** one_out, std::string_view other, char** other_out) {
    vorn::Block<char> one_copy;
    vorn::Block<char> other_copy;
    if (one_out) VORN_TRY(copy_field(one, one_copy));
    if (other_out) VORN_TRY(copy_field(other, other_copy));
    vorn::set_if_wanted(one_out, one_copy.take());
    vorn::set_if_wanted(other_out, other_copy.take());
    return vorn::ok;
}

}  // namespace

vorn_result vorn_tagid_split(const char* text, uint32_t* number, char** third, char** second) {
    vorn::set_if_wanted(number, 0);
    vorn::set_if_wanted(third, nullptr);
    vorn::set_if_wanted(second, nullptr);
    if (vorn_string_is_empty(text)) return VORN_FAIL(invalid_argument);

    const char* before_second = std::strchr(text, plain_separator);
    const char* before_third = before_second ? std::strchr(before_second + 1, plain_separator) : nullptr;
    if (!before_third) return VORN_FAIL(invalid_format);

    VORN_TRY(hand_out({before_second + 1, before_third}, second, before_third + 1, third));
    vorn::set_if_wanted(number, vorn_string_to_uint(text));
    return vorn::ok;
}

vorn_result vorn_tagid_decode(const char* text, char** first, char** second) {
    vorn::set_if_wanted(first, nullptr);
    vorn::set_if_wanted(second, nullptr);
    if (vorn_string_is_empty(text)) return VORN_FAIL(invalid_argument);

    std::string_view rest = text;
    if (rest.size() < shortest_lettered) return VORN_FAIL(invalid_format);
    const bool known_form =
        take_prefix(rest, current_prefix) || (take_prefix(rest, older_prefix) && take_field(rest, base::older_extra));
    if (!known_form) return VORN_FAIL(invalid_format);

    const auto filler_1 = take_field(rest, base::filler_1);
    const auto tui = take_field(rest, base::first);
    const auto filler_2 = take_field(rest, base::filler_2);
    const auto tag = take_field(rest, base::second);
    if (!filler_1 || !tui || !filler_2 || !tag) return VORN_FAIL(invalid_format);
    if (!std::ranges::all_of(*tag, vorn_string_is_xdigit)) return VORN_FAIL(invalid_format);
    return hand_out(*tui, first, *tag, second);
}

vorn_result vorn_tagid_encode(const char* first, const char* second, char** text) {
    if (!vorn_utils_running()) return VORN_FAIL(not_initialized);
    if (vorn_string_is_empty(first) || vorn_string_is_empty(second) || !text) return VORN_FAIL(invalid_argument);
    // The letter of a longer field would be a NUL, or lie below it.
    if (vorn_string_length(first) >= base::first || vorn_string_length(second) >= base::second) {
        return VORN_FAIL(invalid_argument);
    }

    uint32_t state = vorn_string_to_uint(first);
    const uint32_t filler_1 = vorn_random_next(&state) % filler_1_range;
    const uint32_t filler_2 = vorn_random_next(&state) % remainder_or(filler_1, filler_2_range, filler_2_fallback);
    vorn_random_next(&state);
    const uint32_t last_draw = vorn_random_next(&state);

    vorn::TextBuilder lettered;
    lettered.append(current_prefix);
    append_filler(lettered, base::filler_1, filler_1);
    append_field(lettered, base::first, first);
    append_filler(lettered, base::filler_2, filler_2);
    append_field(lettered, base::second, second);
    append_filler(lettered, base::filler_3,
                  last_draw % remainder_or(lettered.view().size(), filler_3_range, filler_3_range));
    return lettered.detach(text) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
}
