/*
 * Tests three kinds of identifiers: VXUIDs of sixteen hexadecimal digits, tag ids in a plain and a
 * lettered form, and device ids cut from a digest. The helpers turn the outs of each call into one
 * text, so a single comparison covers the result and all the fields. Where a call has pointer
 * outs, split and decode fill them with stale values first, which shows whether a failure clears
 * them.
 */
#include "runtime/codec/identifiers.h"

#include "runtime/codec/md5.h"
#include "runtime/core/small_packages.h"
#include "samples.h"

namespace {

using samples::fails;
using samples::gives;
using support::Output;
using support::take_text;

struct Identifiers : support::Fixture {
    Identifiers() : Fixture({vorn::steps::utils}) {}
};

// What an out holds before a reader has set it.
char stale[] = "stale";

// 17 is sixteen digits and the terminator. The buffer starts as zeros and its text is returned
// even on failure, so a refused call that wrote something would not equal fails().
Output render(uint32_t value, const char* prefix, uint32_t type, uint64_t size = 17) {
    std::vector<char> buffer(size, '\0');
    const vorn_result result = vorn_vxuid_render(value, prefix, type, buffer.data(), size);
    return {result, buffer.data()};
}

Output parse(const char* text) {
    uint32_t value = 0;
    uint32_t type = 0;
    if (const vorn_result result = vorn_vxuid_parse(text, &value, &type)) return fails(result);
    return gives(std::to_string(value) + " " + std::to_string(type));
}

Output split(const char* text) {
    uint32_t number = 99;
    char* second = stale;
    char* third = stale;
    // The call takes the out for the last field ahead of the one for the middle field; swapping
    // them would exchange the two texts.
    const vorn_result result = vorn_tagid_split(text, &number, &third, &second);
    // A failure becomes a plain fails() only if all three outs were reset. Otherwise the leftovers
    // go into the text and the comparison shows them.
    if (result != 0 && number == 0 && !second && !third) return fails(result);
    return {result, std::to_string(number) + "|" + take_text(second) + "|" + take_text(third)};
}

Output decode(const std::string& text) {
    char* first = stale;
    char* second = stale;
    const vorn_result result = vorn_tagid_decode(text.c_str(), &first, &second);
    if (result != 0 && !first && !second) return fails(result);
    return {result, take_text(first) + "|" + take_text(second)};
}

Output encode(const std::string& first, const std::string& second) {
    char* text = nullptr;
    const vorn_result result = vorn_tagid_encode(first.c_str(), second.c_str(), &text);
    return {result, text ? take_text(text) : ""};
}

TEST_F(Identifiers, VxuidPacksTypeTagAndValue) {
    // Type 10 gives 0A, the first six digits of the prefix follow in upper case, and 258 gives
    // 00000102. Further characters of the prefix are ignored, even a dash. Type 64 is still taken
    // but written as 00; 65 is refused.
    EXPECT_EQ(render(258, "a1b2c3d4", 10), gives("0AA1B2C300000102"));
    EXPECT_EQ(render(0xFFFFFFFF, "00000F-", 63), gives("3F00000FFFFFFFFF"));
    EXPECT_EQ(render(1, "abcdef", 64), gives("00ABCDEF00000001"));

    EXPECT_EQ(render(1, "abcdef", 65), fails(0x900F0001));
    EXPECT_EQ(render(1, nullptr, 1), fails(0x900F0001));
    EXPECT_EQ(render(1, "abcdef", 1, 16), fails(0x900F0008));
    EXPECT_EQ(render(1, "abcde", 1), fails(0x900F0009));
    EXPECT_EQ(render(1, "abcdeg", 1), fails(0x900F0009));
}

TEST_F(Identifiers, VxuidIsReadFromItsFirstSixteenDigits) {
    EXPECT_EQ(parse("0AA1B2C300000102"), gives("258 10"));
    // Only the low six bits of the first byte are the type: BF gives 63 and 80 gives 0. With both
    // upper bits set, as in C0, the text is refused.
    EXPECT_EQ(parse("bfa1b2c3fffffffe and more"), gives("4294967294 63"));
    EXPECT_EQ(parse("80A1B2C300000102"), gives("258 0"));
    EXPECT_OK(vorn_vxuid_parse("0AA1B2C300000102", nullptr, nullptr));

    for (const char* text : {"C0A1B2C300000102", "0AA1BxC300000102", "0AA1B2C30000010", "0AA1", ""}) {
        EXPECT_EQ(parse(text), fails(0x900F0009)) << text;
    }
    EXPECT_EQ(parse(nullptr), fails(0x900F0001));
}

TEST_F(Identifiers, PlainTagIdIsSplitAtItsFirstTwoPluses) {
    EXPECT_EQ(split("7+ABCD+12345"), gives("7|ABCD|12345"));
    // A first field that is no number reads as 0, the middle field may be empty, and pluses after
    // the second stay in the last field.
    EXPECT_EQ(split("x++1+2"), gives("0||1+2"));
    EXPECT_EQ(split("7+ABCD"), fails(0x900F0009));
    EXPECT_EQ(split("7"), fails(0x900F0009));
    EXPECT_EQ(split(""), fails(0x900F0001));
    EXPECT_OK(vorn_tagid_split("7+ABCD+12345", nullptr, nullptr, nullptr));
}

// The texts were worked out apart from the library.
TEST_F(Identifiers, LetteredTagIdHasFillersThatItsFieldsDetermine) {
    const struct {
        std::string first, second, text;
    } cases[] = {
        {"123", "ABCD", "3CD3M107W123U27TABCDP0"},
        {"4294967295", "0123456789abcdef0123456789ABCDEF", "3CD3N35P4294967295U2480123456789abcdef0123456789ABCDEFP1"},
        // The range of the second filler would be 0 for these two, and that of the third for the last.
        {"668", "F", "3CD3O0W668V6WFP1"},
        {"314", "F", "3CD3N65W314U34WFP2"},
        {"123", "ABCDEF", "3CD3M107W123U27RABCDEFP3"},
    };
    // Each length letter lies as far below a base letter as its field is long. For 123 that is W,
    // three below Z; for ABCD it is T, four below X. The fillers count from P and W, so M107 has
    // three digits and U27 two. For 32 characters the letter becomes the digit 8.
    for (const auto& [first, second, text] : cases) {
        EXPECT_EQ(encode(first, second), gives(text));
        EXPECT_EQ(decode(text), gives((first + "|").append(second)));
    }
}

TEST_F(Identifiers, LetteredTagIdIsReadOnlyWhenItsFieldsFit) {
    // Case does not matter in the prefix, the older form carries an extra field (Wxy here), and
    // what follows the last needed field is not looked at.
    for (const char* text : {"3cd3M107W123U27TABCDP0", "31z1WxyO1W123V2TABCD", "3CD3PW123WTABCDanything"}) {
        EXPECT_EQ(decode(text), gives("123|ABCD")) << text;
    }
    // Fillers may be empty: P and W are the base letters themselves and stand for length 0.
    EXPECT_EQ(decode("3CD3PY1WWFP"), gives("1|F"));

    for (const char* text : {
             "3CD3PY1WWF",               // Too short.
             "4CD3M107W123U27TABCDP0",   // The prefix has another length,
             "3CD4M107W123U27TABCDP0",   // or other characters.
             "31Z1M107W123U27TABCDP0",   // The older form lacks its extra field.
             "3CD3M107[123U27TABCDP0",   // A letter above its base,
             "3CD3M107\327123U27TABCD",  // also beyond ASCII.
             "3CD3M107W123U27TABC",      // Cut inside the last field,
             "3CD3M107W123U27",          // or in front of it.
             "3CD3M107W123U27TABCGP0",   // A TAG that is not hexadecimal.
         }) {
        EXPECT_EQ(decode(text), fails(0x900F0009)) << text;
    }
    EXPECT_EQ(decode(""), fails(0x900F0001));
}

TEST_F(Identifiers, FieldsWithoutALengthLetterAreRefused) {
    // Z is 90 and X is 88 in ASCII, so 89 and 87 characters give the letter 1. One more would give
    // 0, which ends a C string.
    const std::string first(89, '1');
    const std::string second(87, 'A');
    EXPECT_EQ(decode(encode(first, second).bytes), gives(first + "|" + second));
    EXPECT_EQ(encode(first + "1", second), fails(0x900F0001));
    EXPECT_EQ(encode(first, second + "A"), fails(0x900F0001));
    EXPECT_EQ(encode("", "A"), fails(0x900F0001));
    EXPECT_EQ(encode("1", ""), fails(0x900F0001));
}

TEST_F(Identifiers, TagIdsWithoutMemoryGiveNothing) {
    samples::expect_whole_or_out_of_memory("7|AB|1", [] { return split("7+AB+1"); });
    samples::expect_whole_or_out_of_memory("668|F", [] { return decode("3CD3O0W668V6WFP1"); });

    const support::allocator::Refusal refusal;
    EXPECT_EQ(encode("668", "F"), fails(0x900F0002));
}

TEST_F(Identifiers, UtilityPackageStartsMd5AndIsNeededToEncode) {
    // Only the utility step was asked for, yet MD5 can be shut down, so that step started it.
    // Starting it again restores the state before all packages stop.
    EXPECT_OK(vorn_md5_shutdown());
    EXPECT_OK(vorn_md5_initialize());
    stop_packages();
    EXPECT_RESULT(vorn_md5_shutdown(), 7);
    EXPECT_EQ(encode("123", "ABCD"), fails(0x900F0007));
}

// The digits are those of the default salt, worked out apart from the library.
TEST_F(Identifiers, DeviceIdIsASaltedDigestCutToTheBuffer) {
    char id[20];
    // At most 16 digits are written, though 19 would fit here. A buffer of 10 holds 9 digits and
    // the terminator.
    EXPECT_OK(vorn_deviceid_generate("device-42", 9, id, sizeof id));
    EXPECT_STREQ(id, "b30e3b26b563c0ab");
    EXPECT_OK(vorn_deviceid_generate(nullptr, 0, id, 10));
    EXPECT_STREQ(id, "a69a7aec5");

    // Null data is fine with length 0 but not with 1, and that refusal carries the same code as a
    // null update in MD5.
    EXPECT_RESULT(vorn_deviceid_generate(nullptr, 1, id, sizeof id), 0x90060001);
    EXPECT_RESULT(vorn_deviceid_generate("a", 1, id, 0), 0x900F0001);
}

}  // namespace
