/*
 * Spells a string of decimal digits as English words in a buffer of fixed size. The number is cut
 * into groups of three digits, and each group that is not zero adds its words and its scale. The
 * output remembers the first piece that did not fit, so the steps need no checks of their own and
 * the final answer is -1.
 */
#include <string_view>

#include "lists/normaliser/textcorr.h"
#include "lists/normaliser/word_tables.h"

namespace {

// Appends while there is room for the text and a NUL.
class Output {
public:
    Output(char* buffer, uint32_t size) : buffer_(buffer), size_(size) {}

    void add(std::string_view text) {
        // One byte always stays free for the NUL: "one" needs a size of 4.
        if (!fits_ || text.size() >= size_ - length_) {
            fits_ = false;
            return;
        }
        for (const char c : text) buffer_[length_++] = c;
        buffer_[length_] = '\0';
    }

    // A space before every part but the first.
    void add_part(std::string_view text) {
        if (length_ != 0) add(" ");
        add(text);
    }

    int32_t answer() const { return fits_ ? static_cast<int32_t>(length_) : -1; }

private:
    char* buffer_;
    uint32_t size_, length_ = 0;
    bool fits_ = true;
};

// Takes 1 to 999: 234 with "thousand" adds "two hundred thirty four thousand".
void add_group(Output& output, uint32_t group, std::string_view scale) {
    namespace words = vorn::lists::normaliser::words;
    const uint32_t hundreds = group / 100, tens = group / 10 % 10, units = group % 10;
    if (hundreds != 0) {
        output.add_part(words::units[hundreds]);
        output.add(" hundred");
    }
    if (tens == 1) {
        output.add_part(words::teens[units]);
    } else {
        if (tens != 0) output.add_part(words::tens[tens]);
        if (units != 0) output.add_part(words::units[units]);
    }
    if (!scale.empty()) output.add_part(scale);
}

}  // namespace

int32_t vorn_textcorr_number_to_words(const char* digits, char* buffer, uint32_t size) {
    namespace words = vorn::lists::normaliser::words;
    if (!digits || !*digits || !buffer || size == 0) return -1;
    std::string_view number(digits);
    for (const char c : number) {
        if (c < '0' || c > '9') return -1;
    }
    // With only zeros the search finds nothing, and the minimum removes the whole text.
    number.remove_prefix(std::min(number.find_first_not_of('0'), number.size()));

    Output output(buffer, size);
    if (number.empty()) {
        output.add("zero");
        return output.answer();
    }
    // Rounds up: 1234 has (4 + 2) / 3 = 2 groups, the first of width 4 - 3 = 1.
    const size_t groups = (number.size() + 2) / 3;
    if (groups > std::size(words::scales)) return -1;

    // The first group holds the digits that are left over from the threes.
    size_t position = 0, width = number.size() - (groups - 1) * 3;
    for (size_t group = groups; group-- > 0; position += width, width = 3) {
        uint32_t value = 0;
        for (const char c : number.substr(position, width)) value = value * 10 + static_cast<uint32_t>(c - '0');
        // A zero group adds not even its scale, so 1000000 is "one million".
        if (value != 0) add_group(output, value, words::scales[group]);
    }
    return output.answer();
}
