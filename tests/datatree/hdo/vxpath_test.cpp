/*
 * Runs path queries against small trees read from XML and compares the text, node, value or count
 * that comes back with the expected one. The table tests funnel through two fixture helpers, one
 * of which turns a failed result into text, so that answers and error codes share a column. Later
 * tests build documents of thousands of nodes to reach the bound on a run's steps and to measure
 * the memory a run keeps. The last ones query while another thread adds values and while
 * allocations are refused.
 */
#include <string>
#include <vector>

#include "runtime/core/memory.h"
#include "trees.h"

namespace {

using support::new_node;
using support::Node;
using support::read_xml;
using support::Value;

// Both helpers take the start node raw, so the caller's holder must outlive the call.
struct HdoPath : support::Trees {
    // The text at `path`, or the code in hex.
    static std::string text_at(vorn_hdo_node* node, const char* path, uint32_t ordinal = 0,
                               vorn_hdo_node* variables = nullptr) {
        // Null from the start, so a call that succeeds without handing over a text shows as
        // "<NULL>".
        const char* text = nullptr;
        const vorn_result result = vorn_hdo_vxpath_get_string(node, path, variables, ordinal, &text);
        if (result != 0) {
            // "0x", eight digits and the terminator take 11 of the 16 bytes.
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", result);
            return code;
        }
        return text ? text : "<NULL>";
    }

    static uint32_t count_of(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables = nullptr) {
        // None of the counts expected here is 99, so a call that succeeds without writing its
        // answer fails the comparison.
        uint32_t count = 99;
        EXPECT_OK(vorn_hdo_vxpath_count(node, path, variables, &count)) << path;
        return count;
    }
};

// The outer element becomes the node the queries start on, so paths begin at its children: "TUI"
// answers, while "ALBUM/TUI/ID" finds nothing. Names repeat with differing attributes, and some
// lack the attribute altogether, to separate predicates that demand a value from those that accept
// its absence. The edge cases are at the end: an empty attribute on N and a number on NUM.
constexpr const char* album = R"(<ALBUM>
    <TUI TYPE="album">A1</TUI>
    <NAME>Unnamed</NAME><NAME TYPE="Official">The Name</NAME><NAME TYPE="other">Other</NAME>
    <GENRE VERSION="2" PRIMARY="Y">g1</GENRE><GENRE VERSION="1" PRIMARY="N">g2</GENRE><GENRE PRIMARY="Y">g3</GENRE>
    <TRACK_MATCHED>1</TRACK_MATCHED><TRACK_MATCHED>3</TRACK_MATCHED>
    <TRACK><ORD>1</ORD><TUI>t1</TUI><MEDIA_OBJECT TYPE="audio_work"><TUI><ID>m1</ID></TUI></MEDIA_OBJECT></TRACK>
    <TRACK><ORD>2</ORD><TUI>t2</TUI></TRACK>
    <TRACK><ORD>3</ORD><TUI>t3</TUI><MEDIA_OBJECT TYPE="VIDEO"><TUI><ID>m3</ID></TUI></MEDIA_OBJECT></TRACK>
    <CREDIT><PARTICIPATION ID="p1"><ROLE ID="r1"/></PARTICIPATION><NAME>c1</NAME></CREDIT>
    <CREDIT><ROLE ID="r2"/><NAME>c2</NAME></CREDIT>
    <CERT><CERT_CODE ID="x1"/></CERT><CERT><CERT_CODE ID="x2"/></CERT>
    <REQUEST IDENT="a"><V>first</V></REQUEST><REQUEST IDENT="B"><V>second</V></REQUEST>
    <N k="">empty</N><NUM n="7">seven</NUM>
  </ALBUM>)";

TEST_F(HdoPath, AnswersTheTextsOfItsMatches) {
    Node root = read_xml(album);
    // Strings of this node are what "%NAME" in a path stands for. IDENT is "b" while the document
    // has "B", so the REQUEST row also shows that compared values ignore case.
    Node variables = new_node();
    ASSERT_OK(vorn_hdo_value_add_string(variables.get(), "IDENT", "b", 0, nullptr));
    ASSERT_OK(vorn_hdo_value_add_string(variables.get(), "ORD", "2", 0, nullptr));
    ASSERT_OK(vorn_hdo_value_add_string(variables.get(), "STAR", "*", 0, nullptr));
    // The ordinal counts matches from 0, a position in parentheses counts from 1: "TRACK/TUI" at 2
    // is t3, while CERT(2) is x2. In "TRACK[$ORD=/$TRACK_MATCHED(%ORD)]/$TUI" the variable gives
    // 2, the second TRACK_MATCHED is 3, and the TRACK whose ORD is 3 answers t3. In the GENRE row
    // g1 fails on its version and g2 on PRIMARY; g3 passes because it has no VERSION.
    const struct {
        const char* path;
        uint32_t ordinal;
        const char* text;
    } cases[] = {
        {"TUI", 0, "A1"},
        {"$TUI", 0, "A1"},
        {"TUI/@TYPE", 0, "album"},
        {"TRACK/TUI", 2, "t3"},
        {"TRACK/$ORD", 1, "2"},
        {"TRACK/MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]/TUI/$ID", 0, "m1"},
        {"TRACK/MEDIA_OBJECT[@TYPE=\"AUDIO_WORK\"]/TUI/$ID", 1, "0x100D0003"},
        {"NAME[[!@TYPE]|[@TYPE=\"official\"]]", 0, "Unnamed"},
        {"NAME[[!@TYPE]|[@TYPE=\"official\"]]", 1, "The Name"},
        {"NAME[[!@TYPE]|[@TYPE=\"official\"]]", 2, "0x100D0003"},
        {"GENRE[[!@VERSION]|[@VERSION=\"1\"]][@PRIMARY=\"Y\"]", 0, "g3"},
        {"REQUEST[@IDENT=%IDENT]/$V", 0, "second"},
        {"TRACK[$ORD=/$TRACK_MATCHED(%ORD)]/$TUI", 0, "t3"},
        {"CERT(%ORD)/CERT_CODE/@ID", 0, "x2"},
        {"CERT(2)/CERT_CODE/@ID", 0, "x2"},
        {"CERT(3)/CERT_CODE/@ID", 0, "0x100D0003"},
        {"CREDIT[!PARTICIPATION]/$NAME", 0, "c2"},
        {"CREDIT/PARTICIPATION|ROLE/@ID", 0, "p1"},
        {"CREDIT/PARTICIPATION|ROLE/@ID", 1, "r2"},
        {"NAME(2)", 0, "The Name"},
        {"NAME(2)", 1, "0x10110003"},
        {"%IDENT", 0, "b"},
        // A wildcard is a quoted text or a variable, and takes a missing left side too; unquoted, "*" is a name,
        // which a value cannot have.
        {"NAME[@TYPE=\"*\"]", 0, "Unnamed"},
        {"NAME[@TYPE=%STAR]", 1, "The Name"},
        {"NAME[@TYPE=*]", 0, "0x90110366"},
        {"NAME[@TYPE=\"!\"]", 0, "Unnamed"},
        {"NAME[@TYPE=\"!\"]", 1, "0x100D0003"},
        {"TRACK[TUI=*]/$ORD", 0, "0x100D0003"},
        {"TRACK[TUI=\"*\"]/$ORD", 2, "3"},
        {"NUM[@n=7]", 0, "seven"},
        {"NUM[@n=007]", 0, "seven"},
        {"NUM[@n=\"7\"]", 0, "seven"},
        // A leading "/" goes back to the node the query started on.
        {"/TUI", 0, "A1"},
        {"TRACK[/TUI=\"A1\"]/$TUI", 0, "t1"},
        // Names ignore case; values of a name come after the children of that name.
        {"track/tui", 0, "t1"},
        // Literals and nodes carry no text of their own.
        {"7", 0, "0x10110003"},
        {"TRACK", 0, "0x10110003"},
        {"ALBUM/TUI/ID", 0, "0x100D0003"},
    };
    for (const auto& [path, ordinal, text] : cases) {
        // The variables go along with every row, also with those that name none of them.
        EXPECT_EQ(text_at(root.get(), path, ordinal, variables.get()), text) << path << " at " << ordinal;
    }
}

TEST_F(HdoPath, ChildrenComeBeforeValuesOfTheName) {
    // Elements with text become values, the others nodes. The order for "A" is therefore the nodes
    // holding X and Y at 0 and 1, then the texts 1, 2 and 3 at 2 to 4, although the document mixes
    // them. "$A" leaves the nodes out and starts at the text 1.
    Node root = read_xml("<R><A><X/></A><A>1</A><A><Y/></A><A>2</A><A>3</A></R>");
    EXPECT_EQ(count_of(root.get(), "A"), 5U);
    EXPECT_EQ(count_of(root.get(), "$A"), 3U);
    EXPECT_EQ(text_at(root.get(), "A", 3), "2");
    EXPECT_EQ(text_at(root.get(), "$A", 0), "1");
    EXPECT_EQ(text_at(root.get(), "A", 5), "0x100D0003");
    Node node;
    // Ordinal 1 has to be the second node, which the child Y identifies, and not the value that
    // stands between the two nodes in the document.
    ASSERT_OK(vorn_hdo_vxpath_get_node(root.get(), "A", nullptr, 1, node.out()));
    uint32_t children = 0;
    ASSERT_OK(vorn_hdo_child_count(node.get(), "Y", &children));
    EXPECT_EQ(children, 1U);
    // Ordinal 2 exists but is a value, so asking for a node is refused; a name that is missing
    // altogether gives the other code.
    EXPECT_RESULT(vorn_hdo_vxpath_get_node(root.get(), "A", nullptr, 2, node.out()), 0x90110366);
    EXPECT_RESULT(vorn_hdo_vxpath_get_node(root.get(), "B", nullptr, 0, node.out()), 0x100D0003);
    Value value;
    // Ordinal 4 is the last of the three values. Ordinal 0 is a node, so asking for its value is
    // refused in the same way.
    ASSERT_OK(vorn_hdo_vxpath_get_value(root.get(), "A", nullptr, 4, value.out()));
    EXPECT_EQ(support::string_of(value.get()), "3");
    EXPECT_RESULT(vorn_hdo_vxpath_get_value(root.get(), "A", nullptr, 0, value.out()), 0x90110366);
}

TEST_F(HdoPath, AMatchOnANodeHandsOutNoEarlierText) {
    // The first B is a value and the second a node. Ordinal 1 is reached by passing the match with
    // the text "x", which must not be left over as the answer.
    Node root = read_xml("<R><A><B>x</B></A><A><B/></A></R>");
    EXPECT_EQ(text_at(root.get(), "A/B", 0), "x");
    EXPECT_EQ(text_at(root.get(), "A/B", 1), "0x10110003");
}

TEST_F(HdoPath, CountsEveryMatch) {
    // A path without matches is a successful count of 0, because count_of also demands a good
    // result. The position form "NAME(2)" counts 0 as well, although ordinal 0 of that path
    // answers a text in the table above. Two of the three TRACK elements have a MEDIA_OBJECT,
    // hence the 2.
    Node root = read_xml(album);
    EXPECT_EQ(count_of(root.get(), "TRACK/TUI"), 3U);
    EXPECT_EQ(count_of(root.get(), "TRACK/MEDIA_OBJECT/TUI/$ID"), 2U);
    EXPECT_EQ(count_of(root.get(), "NAME[@TYPE]"), 2U);
    EXPECT_EQ(count_of(root.get(), "NAME(2)"), 0U);
    EXPECT_EQ(count_of(root.get(), "MISSING/X"), 0U);
    EXPECT_EQ(count_of(root.get(), "TUI/@TYPE"), 1U);
}

TEST_F(HdoPath, RefusesMalformedPathsWhereTheyAreReached) {
    Node root = read_xml(album);
    // Its one value B is binary, so "%B" names a variable that exists but has no string to give.
    Node no_strings = new_node();
    ASSERT_OK(vorn_hdo_value_add_binary(no_strings.get(), "B", "x", 1, 0, nullptr));
    // 300 levels of negation or brackets have to come back as an error instead of exhausting the
    // stack.
    const std::string deep_negation = std::string(300, '!') + "TUI";
    const std::string deep_brackets = std::string(300, '[') + "TUI" + std::string(300, ']');
    // Paths are judged as they are walked. "TRACK[ORD] |x" is refused because TRACK exists, but
    // the same tail behind MISSING is not reached, and the answer is that nothing was found. The
    // code depends on the kind of mistake: "TUI/X/NAME" and "TUI/$X/NAME" differ.
    const struct {
        std::string path;
        const char* text;
    } cases[] = {
        {"/", "0x90110366"},
        {"///", "0x90110366"},
        {"", "0x90110366"},
        {"N[@k=\"x\"]", "0x90110366"},  // an empty left text is refused
        {"TUI/7/x", "0x90110366"},
        {"TUI/@TYPE(1)", "0x90110366"},
        {"%NOTHING", "0x90110366"},
        {"TUI/X/NAME", "0x90110366"},
        {"TUI/$X/NAME", "0x90110001"},
        {"TRACK[ORD] |x", "0x90110366"},
        // Not reached: nothing precedes it.
        {"MISSING/[ORD] |x", "0x100D0003"},
        {deep_negation, "0x90110366"},
        {deep_brackets, "0x90110366"},
        {"CERT(TUI)", "0x90110003"},
    };
    for (const auto& [path, text] : cases) EXPECT_EQ(text_at(root.get(), path.c_str()), text) << path;
    // The same node serves as the start of the query and as its variables.
    EXPECT_EQ(text_at(no_strings.get(), "%B", 0, no_strings.get()), "0x90110366");
}

TEST_F(HdoPath, ASideWithoutAMatchIsComparedOnce) {
    // Neither A has a Z, so "!Z" holds on both but yields no match whose text could be compared
    // with k. On the right side that leaves a count of 0; on the left side the path is refused.
    Node root = read_xml(R"(<R><A k="1"><X/></A><A><X/></A></R>)");
    EXPECT_EQ(text_at(root.get(), "A[@k=!Z]"), "0x10110003");
    EXPECT_EQ(text_at(root.get(), "A[!Z=@k]"), "0x90110366");
    EXPECT_EQ(count_of(root.get(), "A[@k=!Z]"), 0U);
}

TEST_F(HdoPath, TheLastOfManyIsFoundDirectly) {
    std::string document = "<R>";
    // Each text equals its ordinal, so a lookup that is off by one answers "1998" for 1999.
    for (int i = 0; i < 2000; ++i) document += "<T><N>" + std::to_string(i) + "</N></T>";
    document += "</R>";
    Node root = read_xml(document.c_str());
    EXPECT_EQ(text_at(root.get(), "T/N", 1999), "1999");
    EXPECT_EQ(count_of(root.get(), "T"), 2000U);
}

// `size` X and `size` Y under R, each with a T; X and Y meet only at the last X and the first Y.
std::string crossing(int size) {
    std::string document = "<R>";
    for (int i = 0; i < size; ++i) {
        // For size 3 the X texts are 0, 1, 2 and the Y texts 2, 3, 4, so "2" is the one text both
        // have. A search that goes through X and then Y in order meets it late.
        document += "<X><T>" + std::to_string(i) + "</T></X><Y><T>" + std::to_string(i + size - 1) + "</T></Y>";
    }
    return document + "</R>";
}

TEST_F(HdoPath, NestedPredicatesFromTheStartAnswerAtEveryNode) {
    // Each predicate begins with "/", so it gives the same answer at every X: all 120 pass, though
    // just the last X shares a text with a Y. Worked out afresh at each node, the nesting would
    // multiply to 120 times 120 times up to 14,400 pairs of texts. In the last query no T holds a
    // Q, so the innermost comparison fails and nothing passes.
    Node root = read_xml(crossing(120).c_str());
    EXPECT_EQ(count_of(root.get(), "X[/X[/X/T=/Y/T]/T=/Y/T]"), 120U);
    EXPECT_EQ(text_at(root.get(), "X[/X[/X/T=/Y/T]/T=/Y/T]/T", 119), "119");
    EXPECT_EQ(count_of(root.get(), "X[/X[/X/T=/Y/T/Q]/T=/Y/T]"), 0U);
}

// Comparing every match of one side with every match of the other takes more steps than a run may.
TEST_F(HdoPath, ARunStopsAtItsBoundOfSteps) {
    // No Y has an attribute Q, so no pair can end the search early, and 3000 X against 3000 Y make
    // 9,000,000 combinations. The plain walk to the last X/T stays within the bound on the same
    // tree.
    Node root = read_xml(crossing(3000).c_str());
    uint32_t count = 0;
    EXPECT_RESULT(vorn_hdo_vxpath_count(root.get(), "[X/T=Y/@Q]", nullptr, &count), 0x90110366);
    EXPECT_EQ(text_at(root.get(), "X[T=/Y/@Q]"), "0x90110366");
    EXPECT_EQ(text_at(root.get(), "X/T", 2999), "2999");
}

// Each comparison of two texts counts against the bound, the more the longer the texts: a side's last step hands over
// all its matches at once. And a predicate that the bound cut short lets through no match.
TEST_F(HdoPath, ComparisonsCountAgainstTheBoundAndWhatItCutsIsNoMatch) {
    std::string short_texts = "<R>", long_texts = "<R>", meeting = "<R>";
    // The short document pairs 0 to 2999 with 3000 to 5999: no text is equal and 9,000,000 pairs
    // are left to compare. The long one has just 160,000 pairs, but each shares 1000 leading
    // letters that must be read before the difference shows. In the third document every X has its
    // equal Y.
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        short_texts += "<X>" + n + "</X><Y>" + std::to_string(i + 3000) + "</Y>";
        if (i < 400) {
            const std::string prefix(1000, 'a');
            long_texts += support::joined("<X>", prefix, n, "</X><Y>", prefix, std::to_string(i + 400), "</Y>");
        }
        meeting += support::joined("<X><T>", n, "</T></X><Y><T>", n, "</T></Y>");
    }
    for (std::string* document : {&short_texts, &long_texts, &meeting}) document->append("</R>");
    for (const std::string& document : {short_texts, long_texts}) {
        Node root = read_xml(document.c_str());
        uint32_t count = 0;
        EXPECT_RESULT(vorn_hdo_vxpath_count(root.get(), "[X=Y]", nullptr, &count), 0x90110366) << document.size();
    }
    // Every X has a T that some Y has, so "!" holds at none of them.
    Node root = read_xml(meeting.c_str());
    Node found;
    // A comparison that the bound cuts short has found no equal pair yet, and "!" would turn that
    // into a match. The query must report the bound and leave the holder empty.
    EXPECT_RESULT(vorn_hdo_vxpath_get_node(root.get(), "X[![T=/Y/T]]", nullptr, 0, found.out()), 0x90110366);
    EXPECT_FALSE(found);
}

// A path with a join keeps what its steps did; a run up to its bound keeps some megabytes of it at most.
TEST_F(HdoPath, ARunUpToItsBoundKeepsLittle) {
    Node root = read_xml(crossing(2000).c_str());
    // Taken after the tree is built, so that the tree's own bytes stay out of the difference. The
    // limit of 8 << 20 is 8,388,608 bytes.
    const uint64_t before = vorn_memory_stats_current_bytes();
    vorn_memory_stats_peak_bytes(true);
    uint32_t count = 0;
    EXPECT_RESULT(vorn_hdo_vxpath_count(root.get(), "X[T=/Y/T|/Y/@Q]", nullptr, &count), 0x90110366);
    EXPECT_LT(vorn_memory_stats_peak_bytes(false) - before, uint64_t{8} << 20);
}

TEST_F(HdoPath, ReadsWhileAnotherThreadAdds) {
    Node root = read_xml("<R><V>0</V></R>");
    std::vector<const char*> first_texts(4, nullptr);
    // Thread 0 appends values behind the first one while the other four query. A first text
    // fetched early must stay readable as the list grows under it.
    support::run_on_threads(5, [&](int index) {
        if (index == 0) {
            for (int i = 1; i < 2000; ++i) {
                ASSERT_OK(vorn_hdo_value_add_string(root.get(), "V", std::to_string(i).c_str(), 0, nullptr));
            }
            return;
        }
        const char* first = nullptr;
        ASSERT_OK(vorn_hdo_vxpath_get_string(root.get(), "V", nullptr, 0, &first));
        for (int i = 0; i < 500; ++i) {
            uint32_t count = 0;
            ASSERT_OK(vorn_hdo_vxpath_count(root.get(), "V", nullptr, &count));
            const char* text = nullptr;
            // Values are added and not removed here, so the last ordinal of a count taken a moment
            // ago still exists.
            ASSERT_OK(vorn_hdo_vxpath_get_string(root.get(), "V", nullptr, count - 1, &text));
            EXPECT_STREQ(first, "0");
        }
        // Reader 1 fills slot 0, and so on. Each thread writes its own element of a vector whose
        // size is fixed, so no lock is needed.
        first_texts[static_cast<size_t>(index - 1)] = first;
    });
    // The texts are read once more after the threads have ended. A slot that no reader filled is
    // null and fails here too.
    for (const char* text : first_texts) EXPECT_STREQ(text, "0");
    // The one value from the document plus the 1999 added.
    EXPECT_EQ(count_of(root.get(), "V"), 2000U);
}

TEST_F(HdoPath, AFailedQueryLeavesNothing) {
    Node root = read_xml(album);
    // Names of 200 and 300 letters and thirty further steps give the query much to hold, so a
    // refusal can strike at many stages.
    std::string long_path = "TRACK[" + std::string(200, 'X') + "|TUI=\"t2\"]/" + std::string(300, 'Y');
    for (int i = 0; i < 30; ++i) long_path += "/[Z|TUI]";
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        const char* text = nullptr;
        const vorn_result result = vorn_hdo_vxpath_get_string(root.get(), long_path.c_str(), nullptr, 0, &text);
        // No element has the long name of Y letters, so success is not among the answers: refused
        // memory, a refused path or nothing found.
        EXPECT_TRUE(result == 0x90110002 || result == 0x90110366 || vorn_not_found(result)) << std::hex << result;
    });
}

}  // namespace
