/*
 * Checks the normaliser through its UTF-8 entry point, through its UTF-16 entry point with a
 * chosen option mask, mode and keep set, and the number speller by itself. The steps feed one
 * another, so an expected text is often the outcome of several options and need not be a proper
 * word: numbers are spelled out first and doubled letters collapsed afterwards. The tests share
 * nothing beyond the memory and string steps that the fixture starts.
 */
#include <string>

#include "lists/normaliser/list_text.h"
#include "lists/normaliser/textcorr.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"
#include "support/fixture.h"

namespace {

namespace option = vorn::lists::normaliser::option;

struct Normaliser : support::Fixture {
    Normaliser() : Fixture({vorn::steps::memory, vorn::steps::string}) {}
};

std::u16string normalize(const std::u16string& text, uint32_t mask = option::all, uint64_t mode = 0,
                         const char16_t* keep = nullptr) {
    char16_t* out = nullptr;
    const vorn_result result = vorn_textcorr_normalize(text.c_str(), &out, keep, mask, mode);
    if (result != 0)
        return u"<result " + std::u16string(std::to_string(result).begin(), std::to_string(result).end()) + u">";
    std::u16string answer(out);
    vorn_memory_free(out);
    return answer;
}

// A failure is turned into text, so the result code appears in the mismatch of its table row.
std::string normalize_utf8(const char* text) {
    char* out = nullptr;
    const vorn_result result = vorn_lists_text_normalize(text, &out);
    return result == 0 ? support::take_text(out) : "<result " + std::to_string(result) + ">";
}

TEST_F(Normaliser, BringsWritingsOfOneNameTogether) {
    // Some rows show the order of the steps. In "Chapter III" the numeral becomes three and then
    // loses its doubled e; "3.14" loses its point before the number is read, so 314 is spelled.
    // The sharp s row is split into two literals because the e after it would be read as another
    // hex digit.
    const struct {
        const char *text, *normal;
    } cases[] = {
        {"The Walkers", "walker"},
        {"WALKERS!!", "walker"},
        {"UP/DOWN", "up down"},
        {"X.Y.Z.", "xyz"},
        {"1,000", "one thousand"},
        {"4ever", "4ever"},
        {"Chapter III", "chapter thre"},
        {"Cats & Dogs", "cat dog"},
        {"L'Amour", "amour"},
        {"d'l'Oro", "oro"},
        {"d'Or", "dor"},
        {"Bass", "bas"},
        {"Aaaah", "ah"},
        {"   Mixed \t  Spaces  ", "mixed space"},
        {"Beyonc\xC3\xA9", "beyonce"},
        {"\xC3\x89T\xC3\x89", "ete"},
        {"Stra\xC3\x9F"
         "e",
         "strase"},
        {"\xC3\x86on", "aeon"},
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1"},  // upper-case Greek
        {"100%", "one hundred percent"},
        {"AC$DC", "acsdc"},
        {"$5", "five"},
        {"R*B", "reb"},
        {"R * B", "rb"},
        {"3.14", "thre hundred fourten"},
        {"007", "seven"},
        {"Track 2000000", "track two milion"},
        {"A B C", "abc"},
        {"is it", "is it"},
        {"the the", "thethe"},
        {"s", "s"},
        {"Rock'n'Roll", "rocknrol"},
        {"Don\xE2\x80\x99t", "dont"},
        {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "abc"},           // fullwidth letters
        {"\xE3\x81\x82\xE3\x81\x8C", "\xE3\x82\xA2\xE3\x82\xAC"},  // hiragana to katakana
        {"\xE4\xB8\x80\xE4\xBA\x8C", "twelve"},                    // ideograph numerals
        {"\xE6\x9D\xB1\xE4\xBA\xAC", "\xE6\x9D\xB1\xE4\xBA\xAC"},  // other ideographs stay
        {"\xEF\xBD\xB6\xEF\xBE\x9E", "\xE3\x82\xAC"},              // a fold pair
        {"\xC2\xA9 2020", "copyright two thousand twenty"},
        {"", ""},
    };
    for (const auto& row : cases) EXPECT_EQ(normalize_utf8(row.text), row.normal) << row.text;
}

// Where nothing is left of a text, even with the retry's options, the text comes back as it was.
TEST_F(Normaliser, GivesBackATextOfWhichNothingIsLeft) {
    // "The" comes back as "the": the text given back has been through the lower-casing first pass.
    const struct {
        const char *text, *normal;
    } cases[] = {
        {"!!", "!!"}, {" ", " "}, {"?!.,", "?!.,"}, {"The", "the"}, {"a", "a"}, {"Los Las", "los las"},
    };
    for (const auto& row : cases) EXPECT_EQ(normalize_utf8(row.text), row.normal) << row.text;
}

TEST_F(Normaliser, AppliesOnlyTheOptionsAsked) {
    // Most rows set one option, which shows what it leaves alone. Stripping plurals keeps the
    // double s of "bass", which the full set turns into "bas" by collapsing repeats. Joining takes
    // only neighbouring single letters, so "a bc d e" becomes "a bc de".
    const struct {
        const char16_t* text;
        uint32_t mask;
        const char16_t* normal;
    } cases[] = {
        // Without options only the first pass and the trailing space rule work.
        {u"The Cats!", 0, u"the cats!"},
        {u"!!", 0, u"!!"},
        {u"The Cats!", option::punctuation, u"the cats"},
        {u"The Cats!", option::punctuation | option::strip_plural, u"the cat"},
        {u"The Cats", option::drop_words, u"cats"},
        {u"Bass", option::strip_plural, u"bass"},
        {u"Aaaah", option::collapse_repeats, u"ah"},
        {u"L'Amour", option::remove_elisions, u"amour"},
        {u"L'Amour", option::punctuation, u"lamour"},
        {u"12 Monkeys", option::numbers_to_words, u"twelve monkeys"},
        {u"XII", option::roman_to_words, u"twelve"},
        {u"xxi", option::roman_to_words, u"twenty one"},
        {u"a b c", option::join_letters, u"abc"},
        {u"a bc d e", option::join_letters, u"a bc de"},
    };
    // Cutting the 16-bit units to chars loses nothing in these ASCII texts, and the copy serves
    // the failure message only.
    for (const auto& row : cases) {
        EXPECT_EQ(normalize(row.text, row.mask), row.normal)
            << std::string(row.text, row.text + std::u16string_view(row.text).size());
    }
}

TEST_F(Normaliser, KeepsWhatTheKeepSetNamesAndHiraganaInTheSecondMode) {
    // With the full set alone a slash becomes a space, as in "UP/DOWN" above; named in the keep
    // set, it stays.
    EXPECT_EQ(normalize(u"AC/DC", option::all, 0, u"/"), u"ac/dc");
    EXPECT_EQ(normalize(u"\u3042\u304C"), u"\u30A2\u30AC");
    EXPECT_EQ(normalize(u"\u3042\u304C", option::all, 1), u"\u3042\u304C");
    // The second mode changes hiragana only.
    EXPECT_EQ(normalize(u"\u3000AB", option::all, 1), u"ab");
}

TEST_F(Normaliser, RefusesMissingArguments) {
    // The two entry points refuse a null argument with different codes, 0x900B0001 and 0x90170001.
    char16_t* out = nullptr;
    EXPECT_RESULT(vorn_textcorr_normalize(nullptr, &out, nullptr, option::all, 0), 0x900B0001);
    EXPECT_RESULT(vorn_textcorr_normalize(u"x", nullptr, nullptr, option::all, 0), 0x900B0001);
    char* text = nullptr;
    EXPECT_RESULT(vorn_lists_text_normalize(nullptr, &text), 0x90170001);
    // UTF-16 has no single unit for a character of four bytes.
    EXPECT_RESULT(vorn_lists_text_normalize("\xF0\x9F\x8E\xB5", &text), 0x900503A0);
}

TEST_F(Normaliser, FreesEverythingWhenMemoryRunsOut) {
    support::refuse_each_allocation([](const support::allocator::Refusal&) {
        char16_t* out = nullptr;
        // A refused allocation has to come back as the one code checked below, and out is read
        // only after success.
        const vorn_result result =
            vorn_textcorr_normalize(u"The 12 Walkers of L'Amour & Friends", &out, nullptr, option::all, 0);
        if (result != 0) {
            EXPECT_RESULT(result, 0x900B0002);
            return;
        }
        EXPECT_EQ(std::u16string(out), u"twelve walker amour friend");
        vorn_memory_free(out);
    });
}

TEST_F(Normaliser, SpellsNumbers) {
    const struct {
        std::string digits;
        const char* words;
    } cases[] = {
        {"1234", "one thousand two hundred thirty four"},
        {"1001", "one thousand one"},
        {"2000000", "two million"},
        {"007", "seven"},
        {"000", "zero"},
        {"0", "zero"},
        {"10", "ten"},
        {"19", "nineteen"},
        {"90", "ninety"},
        {"100", "one hundred"},
        {"115", "one hundred fifteen"},
        {"1" + std::string(62, '0') + "1", "one vigintillion one"},
    };
    for (const auto& row : cases) {
        char buffer[512];
        // The return value is the length without the terminator. Groups of three zeros are not
        // spoken: a 1, 62 zeros and a 1 make 64 digits, so the first stands for 10 to the power of
        // 63. Doubled letters stay, since collapsing them belongs to the normaliser.
        const int32_t written = vorn_textcorr_number_to_words(row.digits.c_str(), buffer, sizeof buffer);
        EXPECT_EQ(written, static_cast<int32_t>(std::string(row.words).size())) << row.digits;
        EXPECT_STREQ(buffer, row.words);
    }
    char buffer[8];
    EXPECT_EQ(vorn_textcorr_number_to_words("12a", buffer, sizeof buffer), -1);
    EXPECT_EQ(vorn_textcorr_number_to_words("", buffer, sizeof buffer), -1);
    EXPECT_EQ(vorn_textcorr_number_to_words("1", buffer, 0), -1);
    // The words for 1234 take 36 characters and a terminator, which 8 bytes cannot hold.
    EXPECT_EQ(vorn_textcorr_number_to_words("1234", buffer, sizeof buffer), -1);
    EXPECT_EQ(vorn_textcorr_number_to_words("1234", buffer, sizeof buffer), -1);
    // 66 digits would fill 22 groups of three, the topmost being the vigintillions; 67 digits need
    // a group above that.
    EXPECT_EQ(vorn_textcorr_number_to_words(std::string(67, '1').c_str(), buffer, sizeof buffer), -1);
}

}  // namespace
