/*
 * Turns one UTF-16 text into its normalised form through a chain of passes, each writing into a
 * growing buffer that the next one reads. The first character pass leaves punctuation alone, so
 * that elision prefixes can still be recognised; then come punctuation, numbers, joined letters
 * and plural endings, word replacement and repeated units. Two buffers trade places between
 * passes, and a failed allocation is remembered in its buffer and reported at the end of the run.
 * The entry point tries the caller's options, then a milder set if nothing is left, and at last
 * copies the input.
 */
#include <string_view>
#include <utility>

#include "lists/normaliser/characters.h"
#include "lists/normaliser/textcorr.h"
#include "lists/normaliser/word_tables.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"

VORN_SOURCE(text_correction, "vorn_textcorr_normalize");

namespace {

namespace normaliser = vorn::lists::normaliser;
namespace kind = normaliser::kind;
namespace action = normaliser::action;
namespace option = normaliser::option;
namespace words = normaliser::words;
using normaliser::Record;
using Text = std::u16string_view;

// Internal to the normaliser: the entry point answers it with the retry or with a copy of the
// input, so its caller does not see it.
constexpr vorn_result nothing_left = vorn::status(vorn::Package::text_correction, vorn::Message::nothing_to_do);
constexpr char16_t space = u' ';

// A growing text of units. Once memory has run out it takes nothing more, and `result` says so.
class Units {
public:
    void append(char16_t unit) { append(Text(&unit, 1)); }

    // The units must not lie in this same buffer, because growing may move it while they are still
    // being read.
    void append(Text units) {
        if (failed_ || units.empty()) return;
        if (units.size() > capacity_ - length_ && !grow(units.size())) return;
        for (const char16_t unit : units) data_.get()[length_++] = unit;
    }

    // Can only shorten; a length past the end changes nothing.
    void truncate(uint32_t length) { length_ = std::min(length_, length); }
    void pop_back() { truncate(length_ - (length_ != 0)); }
    void clear() { length_ = 0; }

    uint32_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    // Needs a text that is not empty.
    char16_t back() const { return data_.get()[length_ - 1]; }
    Text view() const { return {data_.get(), length_}; }

    vorn_result result() const { return failed_ ? VORN_FAIL(out_of_memory) : vorn::ok; }

    // A NUL-terminated copy for the caller.
    vorn_result detach(char16_t** text) {
        // The NUL goes through append() too, so a failure here or in an earlier append ends the
        // call before `*text` is written.
        append(u'\0');
        VORN_TRY(result());
        *text = data_.take();
        // The block has given its units away, so both counts return to zero and a later append
        // allocates anew.
        length_ = capacity_ = 0;
        return vorn::ok;
    }

private:
    // By what is needed and 64 units more, so that appends seldom reallocate.
    bool grow(size_t needed) {
        // Summed in 64 bits so that it does not wrap in 32: the first unit of an empty buffer asks
        // for 0 + 1 + 64 = 65. The limit below keeps the cast exact.
        const uint64_t capacity = uint64_t{length_} + needed + 64;
        if (capacity > UINT32_MAX / 2 || !vorn::resize(data_, capacity)) {
            failed_ = true;
            return false;
        }
        capacity_ = static_cast<uint32_t>(capacity);
        return true;
    }

    vorn::Block<char16_t> data_;
    uint32_t length_ = 0, capacity_ = 0;
    // Stays set through clear(), so a buffer that is reused after a failure still reports it.
    bool failed_ = false;
};

class Normaliser {
public:
    // `keep` is only viewed, so it must outlive this object; null means that no unit is kept.
    Normaliser(const char16_t* keep, uint64_t mode) : keep_(keep ? Text(keep) : Text()), mode_(mode) {}

    // Into `out`; `nothing_left` when the passes leave no unit.
    vorn_result run(Text text, uint32_t mask, uint32_t caller_mask, Units& out) {
        Units first, second;
        // Comes first because the word tables hold folded lower case. Punctuation has to survive
        // it, since the elision prefixes end in an apostrophe.
        character_pass(first, text, Pass::all_but_punctuation);
        if (mask & option::remove_elisions)
            remove_elisions(second, first.view());
        else
            std::swap(first, second);
        // Both branches above leave the live text in `second`, so the chain can start from there.
        Units* current = &second;
        Units* other = &first;
        other->clear();
        const auto next = [&] {
            std::swap(current, other);
            // Clearing resets the length but keeps the allocation for the next pass.
            other->clear();
        };
        if (mask & option::punctuation) {
            character_pass(*other, current->view(), Pass::punctuation_only);
            next();
        }
        if (mask & option::numbers_to_words) {
            spell_numbers(*other, current->view());
            next();
        }
        // Joining runs before word replacement, so that single letters are not taken for articles
        // or numerals one by one: "x x" becomes "xx" and then "twenty", and "a b c" becomes "abc"
        // with its a still there.
        if (mask & (option::join_letters | option::strip_plural)) {
            join_and_strip(*other, current->view(), mask);
            next();
        }
        replace_words(*other, current->view(), mask);
        next();
        // Asks the caller's mask and not the current one, so that the retry also collapses repeats
        // if the caller wanted that.
        if (caller_mask & option::collapse_repeats) {
            collapse(*other, current->view());
            next();
        }
        // Either buffer may have failed in an earlier pass and been swapped out since, so both are
        // asked.
        VORN_TRY(current->result());
        VORN_TRY(other->result());
        // A dropped word at the end leaves its space behind: "cat the" arrives here as "cat ".
        if (!current->empty() && kind_of(current->back()) == kind::separator) current->pop_back();
        if (current->empty()) return nothing_left;
        std::swap(out, *current);
        return vorn::ok;
    }

private:
    enum class Pass { all_but_punctuation, punctuation_only };

    uint8_t kind_of(char16_t unit) const { return normaliser::character_record(unit, mode_).kind; }

    // The kind of the unit at `position`, or none past either end.
    static constexpr uint8_t none = 0xFF;
    // `none` equals no kind, so callers may look beyond the end without a bounds test, and loops
    // over one kind stop there by themselves.
    uint8_t kind_at(Text text, size_t position) const {
        return position < text.size() ? kind_of(text[position]) : none;
    }

    bool kept(char16_t unit) const { return keep_.find(unit) != Text::npos; }

    // Only a plain space opens a word, while matches() lets any unit of the separator kind close
    // one.
    static bool at_word_start(Text text, size_t position) { return position == 0 || text[position - 1] == space; }

    // A pattern at `position` that a separator or the end follows.
    bool matches(Text text, size_t position, Text pattern) const {
        // Near the end substr() gives fewer units than the pattern has, which then compare
        // unequal.
        if (text.substr(position, pattern.size()) != pattern) return false;
        const uint8_t after = kind_at(text, position + pattern.size());
        return after == none || after == kind::separator;
    }

    // Each unit or folding pair acts in one of the two passes, chosen by its record's kind, and is
    // copied in the other. `boundary` starts true and becomes true again after a separator; while
    // it holds, no further space is written, which prevents leading and double spaces.
    void character_pass(Units& out, Text text, Pass pass) const {
        bool boundary = true;
        for (size_t position = 0; position < text.size();) {
            const char16_t unit = text[position];
            const Record* record =
                position + 1 < text.size() ? normaliser::fold_pair_record(unit, text[position + 1]) : nullptr;
            const size_t width = record ? 2 : 1;
            if (!record) record = &normaliser::character_record(unit, mode_);
            const Text units = text.substr(position, width);
            // The neighbours come from the input and not from the output, so a unit that was
            // replaced or dropped still counts with its own kind.
            const uint8_t before = position == 0 ? none : kind_of(text[position - 1]);
            const uint8_t after = kind_at(text, position + width);
            position += width;

            // For a pair the first unit decides, and both are copied unfolded.
            if (kept(unit)) {
                out.append(units);
                boundary = record->kind == kind::separator;
                continue;
            }
            const bool acts = (record->kind == kind::punctuation) == (pass == Pass::punctuation_only);
            if (!acts) {
                // If the dash in "a - b" has the action `separate`, the space before it has
                // already set the boundary, so neither the dash nor the space after it adds
                // another, and "a b" remains.
                if (boundary && unit == space) continue;
                out.append(units);
                boundary = unit == space;
                continue;
            }
            const auto separate = [&] {
                if (!boundary) out.append(space);
                boundary = true;
            };
            const auto replace = [&] {
                out.append(record->replacement());
                // An empty replacement writes nothing, so the boundary must stay as it was.
                if (record->length != 0) boundary = false;
            };
            switch (record->action) {
                case action::keep:
                    out.append(units);
                    boundary = record->kind == kind::separator;
                    break;
                case action::drop: break;
                case action::separate: separate(); break;
                // separate() has set the boundary and the closing space keeps it true, so a space
                // that follows in the text is skipped.
                case action::word:
                    separate();
                    out.append(record->replacement());
                    out.append(space);
                    break;
                case action::letter_bound:
                    if (!boundary && (before == kind::letter || after == kind::letter)) replace();
                    break;
                case action::inner:
                    if (boundary) break;
                    if (before == kind::letter && after == kind::letter)
                        replace();
                    else
                        separate();
                    break;
                // Between two digits the unit vanishes and the run stays whole, which lets
                // spell_numbers() read it as one number.
                case action::digit_bound:
                    if (!boundary && !(before == kind::digit && after == kind::digit)) separate();
                    break;
                default: replace(); break;
            }
        }
        // The one space that may end the output.
        if (boundary) out.pop_back();
    }

    // Tests the end of the output and not of the input, so prefixes in a row all go: "d'l'eau"
    // becomes "eau".
    static void remove_elisions(Units& out, Text text) {
        for (size_t position = 0; position < text.size();) {
            if (out.empty() || out.back() == space) {
                const Text rest = text.substr(position);
                if (rest.starts_with(words::elisions[0]) || rest.starts_with(words::elisions[1])) {
                    // Both prefixes are two units long.
                    position += 2;
                    continue;
                }
            }
            out.append(text[position++]);
        }
    }

    // A run of digits from a word start to a separator or the end becomes words.
    void spell_numbers(Units& out, Text text) const {
        for (size_t position = 0; position < text.size();) {
            if (!at_word_start(text, position) || kind_at(text, position) != kind::digit) {
                out.append(text[position++]);
                continue;
            }
            size_t end = position;
            while (kind_at(text, end) == kind::digit) ++end;
            const uint8_t after = kind_at(text, end);
            // spell() writes nothing when it refuses, so the run can be copied here without
            // doubling. In "4ever" a letter follows the digit, and the 4 is copied too.
            if ((after != none && after != kind::separator) || !spell(out, text, position, end)) {
                out.append(text.substr(position, end - position));
            }
            position = end;
        }
    }

    static bool spell(Units& out, Text text, size_t from, size_t to) {
        // No more than 22 groups of three digits convert, so a longer run needs no room.
        char digits[67], spelled[1024];
        // Leading zeros do not count, so a long run of them still converts.
        while (to - from >= sizeof digits && text[from] == u'0') ++from;
        // The array holds 66 digits and the NUL, so 67 digits or more that remain after the zeros
        // are refused.
        if (to - from >= sizeof digits) return false;
        size_t length = 0;
        for (size_t position = from; position < to; ++position) {
            const char16_t unit = text[position];
            // A unit of the digit kind outside 0 to 9 becomes a question mark, which the converter
            // refuses, so the run keeps its own units.
            digits[length++] = unit >= u'0' && unit <= u'9' ? static_cast<char>(unit) : '?';
        }
        digits[length] = '\0';
        // A group takes at most 27 characters; 22 of them with their scale words and spaces stay
        // below 900, so `spelled` has room.
        const int32_t written = vorn_textcorr_number_to_words(digits, spelled, sizeof spelled);
        if (written < 0) return false;
        for (int32_t i = 0; i < written; ++i) out.append(static_cast<char16_t>(spelled[i]));
        return true;
    }

    void join_and_strip(Units& out, Text text, uint32_t mask) const {
        const auto single_letter_follows = [&](size_t position) {
            const uint8_t last = kind_at(text, position + 3);
            return kind_at(text, position) == kind::letter && kind_at(text, position + 1) == kind::separator &&
                   kind_at(text, position + 2) == kind::letter && (last == none || last == kind::separator);
        };
        for (size_t position = 0; position < text.size();) {
            if (!at_word_start(text, position) || kind_at(text, position) != kind::letter) {
                out.append(text[position++]);
                continue;
            }
            const uint32_t start = out.size();
            if (mask & option::join_letters) {
                // In "r e m live" the r and the e are copied without their spaces. After m comes a
                // longer word, so this loop stops and the next one copies m, which gives "rem
                // live".
                for (; single_letter_follows(position); position += 2) out.append(text[position]);
            }
            for (; position < text.size() && kind_at(text, position) != kind::separator; ++position) {
                out.append(text[position]);
            }
            if (mask & option::strip_plural) strip_plural(out, start);
        }
    }

    // Looks only at the word that was written from `start` on. A lone "s" goes entirely and "cars"
    // becomes "car", but "boss" keeps its double s and "bus" is too short.
    static void strip_plural(Units& out, uint32_t start) {
        const Text word = out.view().substr(start);
        if (word == u"s")
            out.truncate(start);
        else if (word.size() >= 4 && word.ends_with(u's') && word[word.size() - 2] != u's')
            out.pop_back();
    }

    // Roman numerals, phrases and the dropped words at word starts; runs of spaces become one.
    void replace_words(Units& out, Text text, uint32_t mask) const {
        bool boundary = true;
        for (size_t position = 0; position < text.size();) {
            if (at_word_start(text, position) && kind_at(text, position) == kind::letter) {
                // Asked before the dropped words, so that "the the" becomes "thethe" instead of
                // vanishing.
                if (const Replacement* found = replacement_at(text, position, mask)) {
                    out.append(found->replacement);
                    position += found->pattern.size();
                    boundary = false;
                    continue;
                }
                if (const size_t length = dropped_at(text, position, mask)) {
                    // The boundary stays as it was, so the space after the dropped word is
                    // skipped: "the cat" gives "cat".
                    position += length;
                    continue;
                }
            }
            const char16_t unit = text[position++];
            if (unit == space && boundary) continue;
            out.append(unit);
            boundary = unit == space;
        }
    }

    using Replacement = normaliser::Replacement;

    const Replacement* replacement_at(Text text, size_t position, uint32_t mask) const {
        if (mask & option::roman_to_words) {
            for (const Replacement& numeral : words::roman_numerals) {
                if (matches(text, position, numeral.pattern)) return &numeral;
            }
        }
        if (mask & option::replace_phrases) {
            for (const Replacement& phrase : words::phrases) {
                if (matches(text, position, phrase.pattern)) return &phrase;
            }
        }
        return nullptr;
    }

    size_t dropped_at(Text text, size_t position, uint32_t mask) const {
        if (!(mask & option::drop_words)) return 0;
        for (const Text word : words::dropped) {
            if (matches(text, position, word)) return word.size();
        }
        return 0;
    }

    // Of each run of equal units only one stays.
    static void collapse(Units& out, Text text) {
        for (size_t position = 0; position < text.size(); ++position) {
            // The last unit of a run is the one written: "aabba" gives "aba".
            if (position + 1 == text.size() || text[position + 1] != text[position]) out.append(text[position]);
        }
    }

    Text keep_;
    uint64_t mode_;
};

}  // namespace

vorn_result vorn_textcorr_normalize(const char16_t* text, char16_t** normalized, const char16_t* keep, uint32_t mask,
                                    uint64_t mode) {
    if (!text || !normalized) return VORN_FAIL(invalid_argument);
    const Text input(text);
    Normaliser normaliser(keep, mode);
    Units out;
    vorn_result result = normaliser.run(input, mask, mask, out);
    // "the" is dropped by the first run and comes back from the second, whose mask does not drop
    // words. A mask with nothing beyond the retry's own options skips this. `out` is still empty
    // here, since run() fills it only on success.
    if (result == nothing_left && (mask & ~option::retry) != 0)
        result = normaliser.run(input, option::retry, mask, out);
    if (result == nothing_left) {
        out.clear();
        // Should this copy run out of memory, detach() reports it.
        out.append(input);
        result = vorn::ok;
    }
    VORN_TRY(result);
    return out.detach(normalized);
}
