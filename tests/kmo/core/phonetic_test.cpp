#include "kmo/values/phonetic.h"

#include <string>

#include "kmo_fixture.h"
#include "runtime/core/memory.h"

namespace {

using Phonetic = support::Kmo;

// Katakana by name, to keep the cases readable.
const std::string A = "\xE3\x82\xA2", KA = "\xE3\x82\xAB", SA = "\xE3\x82\xB5", TA = "\xE3\x82\xBF",
                  NA = "\xE3\x83\x8A", BA = "\xE3\x83\x90", BI = "\xE3\x83\x93", BU = "\xE3\x83\x96",
                  JI = "\xE3\x82\xB8", DI = "\xE3\x83\x82", VU = "\xE3\x83\xB4", small_a = "\xE3\x82\xA1",
                  small_ya = "\xE3\x83\xA3", small_ka = "\xE3\x83\xB5", I = "\xE3\x82\xA4", CHI = "\xE3\x83\x81",
                  ZE = "\xE3\x82\xBC", RO = "\xE3\x83\xAD", WI = "\xE3\x83\xB0", solidus = "\xEF\xBC\x8F",
                  comma = "\xE3\x80\x81", at = "\xEF\xBC\xA0", hiragana_a = "\xE3\x81\x82", kanji = "\xE6\x9D\xB1",
                  fullwidth_one = "\xEF\xBC\x91";

std::string converted(const std::string& text, const char* mode) {
    char* out = nullptr;
    const vorn_result result = _sdkmgr_kmo_phonetic_convert(text.c_str(), mode, &out);
    if (result != 0) return "result " + std::to_string(result);
    if (!out) return "nothing";
    std::string copy(out);
    vorn_memory_free(out);
    return copy;
}

struct Case {
    std::string text;
    const char* mode;
    std::string expected;
};

TEST_F(Phonetic, ReadingsAndAlternativeNamesBecomePlainKatakana) {
    const char* yomi = "_sdkmgr_val_yomi";
    const char* primary = "_sdkmgr_val_betsumei-primary";
    const char* all = "_sdkmgr_val_betsumei-all";
    const Case cases[] = {
        {VU + small_ya + A, yomi, BI + small_ya + A},
        {VU + small_a + KA, yomi, BA + KA},
        {VU + KA + small_ka + DI + WI, yomi, BU + KA + KA + JI + I},
        {"10" + fullwidth_one, yomi, I + CHI + ZE + RO + I + CHI},
        {A + " " + hiragana_a + kanji + "x" + KA, yomi, A + KA},
        {A + solidus + KA, yomi, A},
        {solidus + KA, yomi, "nothing"},
        {at + A, yomi, "nothing"},
        {"#" + A, yomi, "nothing"},
        {"\xEF\xBC\x83" + A, yomi, "nothing"},
        {"", yomi, "nothing"},
        // Kinds 2, 2, 3 and 4; the mark of kind 4 is only filtered away.
        {A + comma + KA + solidus + SA + solidus + at + TA, primary, A + "|" + KA + "|" + SA + "|" + TA},
        {A + comma + KA + solidus + SA + solidus + at + TA, all, A + "|" + KA + "|" + SA + "|" + TA},
        // A marked name of kind 3 is kind 1, which comes after kind 2.
        {A + solidus + at + TA, primary, A + "|" + TA},
        {A + solidus + at + KA + solidus + SA, all, A + "|" + KA + "|" + SA},
        // Kind 7 is in the full form only; empty names leave no "|".
        {A + solidus + solidus + solidus + solidus + solidus + KA, primary, A},
        {A + solidus + solidus + solidus + solidus + solidus + KA, all, A + "|" + KA},
        {A + comma + kanji + comma + KA, all, A + "|" + KA},
        {kanji + solidus + hiragana_a, all, "nothing"},
        {A, "mervo_val_title", "result " + std::to_string(0x9080000B)},
    };
    for (const Case& test : cases) EXPECT_EQ(converted(test.text, test.mode), test.expected) << test.text;
}

TEST_F(Phonetic, TheValuesReadTheRawFieldsOfTheProvider) {
    fake::Object& artist = object();
    artist.values["_sdkmgr_val_aimyomi"] = {VU + small_a + solidus + KA, kanji};
    artist.values["_sdkmgr_val_aimbetsumei"] = {A + solidus + solidus + solidus + solidus + solidus + KA};
    const mervo_kmo_handle kmo = wrap(artist);

    EXPECT_EQ(value(kmo, "_sdkmgr_val_yomi"), BA);
    EXPECT_EQ(value(kmo, "_sdkmgr_val_yomi", 2), "result " + std::to_string(0x10800003)) << "it yields nothing";
    EXPECT_EQ(value(kmo, "_sdkmgr_val_yomi", 3), "result " + std::to_string(0x10800003));
    EXPECT_EQ(value(kmo, "_sdkmgr_val_aimyomi"), VU + small_a + solidus + KA);
    EXPECT_EQ(value(kmo, "_sdkmgr_val_betsumei-primary"), A);
    EXPECT_EQ(value(kmo, "_sdkmgr_val_betsumei-all"), A + "|" + KA);
    uint32_t count = 0;
    EXPECT_OK(mervo_manager_kmo_value_count(kmo, "_sdkmgr_val_yomi", &count));
    EXPECT_EQ(count, 2u);
}

}  // namespace
