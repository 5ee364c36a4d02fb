/*
 * Sends path queries to a small tree that is built anew for each test, and checks the text or node
 * found, the result code, or both. Helpers on the fixture compare the code with the expected one
 * and hand back what was found, so a test line states query and answer together. The later tests
 * cover refused paths, texts that outlive a change of their value, refused allocations and queries
 * that run while values are set.
 */
#include <string>

#include "tree.h"

namespace {

using namespace support;

constexpr vorn_result invalid_path = 0x90110366;

struct Path : Hdo2 {
    // Initialised after the base class, so the packages are set up before the tree is read, and
    // destroyed before the base is torn down. The names N7 and 7 check that a path "7" finds the
    // child of that name.
    Node root = read(R"(<R><A k="1"><B>x</B></A><A><B>y</B><B/></A><N7>seven</N7><7>number</7></R>)");

    std::string value(const char* path, uint32_t ordinal = 0, const vorn_stringmap_record* variables = nullptr,
                      vorn_result expected = 0) {
        const char* text = nullptr;
        EXPECT_RESULT(vorn_hdo2_xpath_get_value(root.get(), path, variables, ordinal, &text), expected) << path;
        return text ? text : "<none>";
    }

    Node node(const char* path, uint32_t ordinal = 0, vorn_result expected = 0) {
        // Stays empty on failure, so a caller can test it with EXPECT_FALSE.
        Node found;
        EXPECT_RESULT(vorn_hdo2_xpath_get_node(root.get(), path, nullptr, ordinal, found.out()), expected) << path;
        return found;
    }
};

TEST_F(Path, FindsTheWantedMatchAcrossParents) {
    // "A/B" runs through both parents as one list: x, y and the B without text. Ordinal 2 is
    // therefore a match without a text, ordinal 3 is no match, and the two give different codes.
    EXPECT_EQ(value("A/B", 0), "x");
    EXPECT_EQ(value("A/B", 1), "y");
    EXPECT_EQ(value(" A / B ", 1), "y");
    EXPECT_EQ(value("a/$b", 1), "y");
    EXPECT_EQ(value("A(2)/B"), "y");
    EXPECT_EQ(value("A/@k"), "1");
    EXPECT_EQ(value("7"), "number");
    EXPECT_EQ(value("A/B", 3, nullptr, absent_in_table), "<none>");
    // A match that has no text of its own gives none, not the text of an earlier match.
    EXPECT_EQ(value("A/B", 2, nullptr, not_found), "<none>");
    EXPECT_EQ(value("\"literal\"", 0, nullptr, not_found), "<none>");

    EXPECT_EQ(outline(node("A(2)").get()), "A(B=y,B)");
    // With a leading "/" the first name is that of the root itself, so "/R/A" equals "A" and
    // "/Q/A" fails at once.
    EXPECT_EQ(node("/R/A").get(), node("A").get());
    EXPECT_EQ(node("/r").get(), root.get());
    EXPECT_FALSE(node("/Q/A", 0, not_found));
    EXPECT_FALSE(node("Z", 0, absent_in_table));
    // The attribute exists but is not a node.
    EXPECT_FALSE(node("A/@k", 0, invalid_path));
}

TEST_F(Path, AMissedOrdinalAddsNothing) {
    // The first P has no third A. That miss must not count as a match, so "3" under the second P
    // stands at ordinal 0 and nothing stands at 1.
    root = read("<R><P><A>1</A></P><P><A>1</A><A>2</A><A>3</A></P></R>");
    EXPECT_EQ(value("P/A(3)"), "3");
    EXPECT_EQ(value("P/A(3)", 1, nullptr, absent_in_table), "<none>");
}

TEST_F(Path, PredicatesCompareTextsAndTakeWildcards) {
    vorn::StringMap variables;
    ASSERT_OK(variables.insert("v", "y"));
    EXPECT_EQ(value("A[B=%v]/B", 0, variables.record()), "y");
    // The tree has "y" and the path "Y": compared texts ignore case.
    EXPECT_EQ(outline(node("A[B=\"Y\"]").get()), "A(B=y,B)");

    // The first A has k and a B of "x"; the second has no k and a B of "y". "&" needs both sides
    // on one node, so B=\"y\" together with k=\"1\" matches nothing, although each holds
    // somewhere. A node picked by position and then rejected gives not_found, a name whose nodes
    // are all rejected gives absent_in_table.
    const struct {
        const char* path;
        vorn_result answer;
    } cases[] = {
        // A node without the attribute: "*" and "!" as written decide.
        {"A(2)[@k=*]", 0},
        {"A(2)[@k=\"!\"]", 0},
        {"A(2)[@k=x]", not_found},
        // A node with it: an unquoted "*" is a child's name, a quoted one takes any text.
        {"A(1)[@k=*]", not_found},
        {"A(1)[@k=\"*\"]", 0},
        {"A[@k=%v]", absent_in_table},
        {"A[B=%v]", 0},
        // A right side that fails is no match.
        {"A[@k=%none]", absent_in_table},
        // A right side that holds without a match is compared once.
        {"A[@k=!Z]", absent_in_table},
        {"A[!C]", 0},
        {"A[[!@k]|[@k=\"2\"]]", 0},
        {"A[[B=\"x\"]&[@k=\"1\"]]", 0},
        {"A[[B=\"y\"]&[@k=\"1\"]]", absent_in_table},
    };
    for (const auto& [path, answer] : cases) {
        Node found;
        EXPECT_RESULT(vorn_hdo2_xpath_get_node(root.get(), path, variables.record(), 0, found.out()), answer) << path;
    }
}

TEST_F(Path, RefusesWhatItCannotRead) {
    const std::string deep_negation(300, '!');
    const std::string deep_brackets = std::string(300, '[') + "A" + std::string(300, ']');
    for (const std::string& path : {deep_negation + "A", deep_brackets, std::string("/"), std::string("A]B[")}) {
        Node found;
        const vorn_result answer = vorn_hdo2_xpath_get_node(root.get(), path.c_str(), nullptr, 0, found.out());
        // Either a refusal or "not found" will do, as long as no node is handed out.
        EXPECT_TRUE(answer == invalid_path || vorn_not_found(answer)) << path << std::hex << answer;
        EXPECT_FALSE(found);
    }
    // The same path gives invalid_path further down when a place for the node is passed: the
    // missing argument is reported before the path is judged.
    EXPECT_RESULT(vorn_hdo2_xpath_get_node(root.get(), (deep_negation + "A").c_str(), nullptr, 0, nullptr),
                  invalid_argument);
    EXPECT_RESULT(vorn_hdo2_xpath_get_node(root.get(), deep_negation.c_str(), nullptr, 0, nullptr), invalid_argument);
    Node found;
    EXPECT_RESULT(vorn_hdo2_xpath_get_node(root.get(), (deep_negation + "A").c_str(), nullptr, 0, found.out()),
                  invalid_path);
    EXPECT_RESULT(vorn_hdo2_xpath_get_node(nullptr, "A", nullptr, 0, found.out()), invalid_argument);
    const char* text = nullptr;
    EXPECT_RESULT(vorn_hdo2_xpath_get_value(root.get(), nullptr, nullptr, 0, &text), invalid_argument);
}

TEST_F(Path, AHandedOutTextOutlivesItsValue) {
    const char* text = nullptr;
    ASSERT_OK(vorn_hdo2_xpath_get_value(root.get(), "N7", nullptr, 0, &text));
    // Holds the node whose value is replaced while the earlier text is still in use. That text
    // must stay as it was, and a new query must see the new one.
    Node holder = node("N7");
    ASSERT_OK(vorn_hdo2_value_set_string(holder.get(), "a longer text than before"));
    EXPECT_STREQ(text, "seven");
    EXPECT_EQ(value("N7"), "a longer text than before");
}

TEST_F(Path, AQueryLeavesNothingWhenRefusedMemory) {
    // No B has a child with this name of 400 letters, so the negation holds and the first B
    // answers "x" whenever memory suffices.
    const std::string long_path = "A/B[!" + std::string(400, 'q') + "]";
    refuse_each_allocation([&](const allocator::Refusal&) {
        const char* text = nullptr;
        const vorn_result answer = vorn_hdo2_xpath_get_value(root.get(), long_path.c_str(), nullptr, 0, &text);
        if (answer == 0) {
            EXPECT_STREQ(text, "x");
        } else {
            EXPECT_RESULT(answer, no_memory);
        }
    });
}

TEST_F(Path, QueriesRunWhileValuesAreSet) {
    run_on_threads(4, [&](int index) {
        for (int i = 0; i < 300; ++i) {
            if (index == 0) {
                // The writer changes just the second B, and sets an empty text whenever i is a
                // multiple of 50.
                Node b = node("A/B", 1);
                EXPECT_OK(vorn_hdo2_value_set_string(b.get(), std::string(i % 50, 'y').c_str()));
            } else {
                const char* text = nullptr;
                // The matching A holds the B that is not written to, so "x" is the right answer at
                // every moment.
                const vorn_result answer = vorn_hdo2_xpath_get_value(root.get(), "A[B=\"x\"]/B", nullptr, 0, &text);
                EXPECT_OK(answer);
                if (answer == 0) {
                    EXPECT_STREQ(text, "x");
                }
                Node found;
                // No result is checked: the point is to fetch the very node whose value is being
                // changed.
                vorn_hdo2_xpath_get_node(root.get(), "A/B", nullptr, 1, found.out());
            }
        }
    });
}

}  // namespace
