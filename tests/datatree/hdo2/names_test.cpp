/*
 * Builds a document with many child and attribute names together with the form it should be
 * written in, then reads, writes and looks up. Names differing just in case must share a group,
 * and a repeated attribute must replace the earlier one in place. Forty of each make the lookups
 * work on well-filled tables.
 */
#include <string>

#include "tree.h"

namespace {

using namespace support;

using Names = Hdo2;

// Example: label("a", 7) gives "a7".
std::string label(const char* prefix, uint32_t n) { return std::string(prefix).append(std::to_string(n)); }

// Forty names in two rounds, the second spelt in lower case, and forty attributes of which every third comes again.
TEST_F(Names, ManyNamesReadIntoTheirGroupsAndAreFoundByName) {
    std::string document = "<R>", grouped = "<R>";
    std::string attributes, kept;
    for (uint32_t n = 0; n < 40; ++n) {
        attributes.append(" ").append(label("a", n)).append("=\"").append(std::to_string(n)).append("\"");
    }
    // Comes again for 0, 3, 6 and so on up to 39, in upper case, which makes 14 repeats.
    for (uint32_t n = 0; n < 40; n += 3) attributes.append(" ").append(label("A", n)).append("=\"again\"");
    for (uint32_t n = 0; n < 40; ++n) {
        // A remainder of 0 marks a repeated name: a0 expects "again", a1 keeps "1". The first
        // spelling and place stay.
        kept.append(" ").append(label("a", n)).append("=\"").append(n % 3 ? std::to_string(n) : "again").append("\"");
    }
    document.append("<E").append(attributes).append("/>");
    grouped.append("<E").append(kept).append("/>");
    // All of N0 to N39 come before n0 to n39, so each pair stands forty elements apart in the
    // document and must be adjacent when written.
    for (const char* round : {"N", "n"}) {
        for (uint32_t n = 0; n < 40; ++n)
            document.append("<")
                .append(label(round, n))
                .append(">")
                .append(round)
                .append("</")
                .append(label(round, n))
                .append(">");
    }
    for (uint32_t n = 0; n < 40; ++n) {
        grouped.append("<").append(label("N", n)).append(">N</").append(label("N", n)).append(">");
        grouped.append("<").append(label("n", n)).append(">n</").append(label("n", n)).append(">");
    }
    grouped.append("</R>");
    document.append("</R>");

    Node root = read(document);
    EXPECT_EQ(render(root.get()), grouped);
    for (uint32_t n = 0; n < 40; ++n) {
        EXPECT_EQ(vorn::hdo2::child_count(root.get(), label("n", n)), 2U) << n;
        // Ordinal 1 is the element of the second round even when asked for in upper case; its text
        // "n" proves it.
        vorn_hdo2_node* second = nullptr;
        ASSERT_OK(vorn::hdo2::child_by_name(root.get(), label("N", n), 1, &second));
        EXPECT_STREQ(vorn::hdo2::string_value(second, false), "n");
    }
    vorn_hdo2_node* element = nullptr;
    ASSERT_OK(vorn::hdo2::child_by_name(root.get(), "e", 0, &element));
    for (uint32_t n = 0; n < 40; ++n) {
        const char* text = nullptr;
        ASSERT_OK(vorn_hdo2_attr_get(element, label("A", n).c_str(), &text)) << n;
        EXPECT_EQ(text, n % 3 ? std::to_string(n) : "again");
    }
    // The highest attribute is a39, so this name is missing from a table that does exist.
    EXPECT_RESULT(vorn_hdo2_attr_get(element, "a40", nullptr), absent_in_table);
}

}  // namespace
