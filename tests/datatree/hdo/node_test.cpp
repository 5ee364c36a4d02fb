/*
 * Tests of what the node calls do to a tree and to the references that keep it alive. A test
 * builds a tree with new_node or read_xml, changes it through the C interface and mostly checks
 * the XML that written returns. written calls the top R whichever node it gets, so a child that
 * was attached as C prints as R once it is looked at by itself. The Node handles give up their
 * reference on reset or at the end of their scope, so the order of reset, take and release is part
 * of what a test checks.
 */
#include <string>
#include <vector>

#include "support/reports.h"
#include "trees.h"

namespace {

using support::new_node;
using support::Node;
using support::read_xml;
using support::written;

// Gives these tests a suite name of their own over the shared fixture, which is set up for the hdo
// and stream steps.
struct HdoNode : support::Trees {};

TEST_F(HdoNode, ATreeLivesWhileAnyOfItsNodesIsHeld) {
    Node root = new_node(), child = new_node();
    ASSERT_OK(vorn_hdo_child_add(root.get(), "C", child.get(), 0));
    ASSERT_OK(vorn_hdo_value_add_string(child.get(), "V", "x", 0, nullptr));
    // take gives the reference to the raw pointer, so no handle releases it any more; the release
    // at the end of the test has to.
    vorn_hdo_node* kept = child.take();
    // From here on the child is the only node held, yet its parent must still be reachable and
    // complete.
    root.reset();
    EXPECT_OK(vorn_hdo_value_add_string(kept, "W", "y", 0, nullptr));
    Node parent;
    ASSERT_OK(vorn_hdo_get_parent(kept, parent.out()));
    EXPECT_EQ(written(parent.get()), "<R><C><V>x</V><W>y</W></C></R>");
    // The parent's handle has to go first, or the release below would not be the last one.
    parent.reset();
    // The last reference takes the whole tree; the fixture sees any block left.
    EXPECT_OK(vorn_hdo_release(kept));
}

TEST_F(HdoNode, ANodeWithAParentIsAttachedAsACopy) {
    Node first = new_node(), second = new_node(), child = new_node();
    ASSERT_OK(vorn_hdo_child_add(first.get(), "C", child.get(), 0));
    // The child already belongs to first, so second gets a copy of it as it is now, still empty.
    // The value added afterwards therefore shows under C but not under D.
    ASSERT_OK(vorn_hdo_child_add(second.get(), "D", child.get(), 0));
    ASSERT_OK(vorn_hdo_value_add_string(child.get(), "V", "only in the first", 0, nullptr));
    EXPECT_EQ(written(first.get()), "<R><C><V>only in the first</V></C></R>");
    EXPECT_EQ(written(second.get()), "<R><D/></R>");
    Node parent;
    ASSERT_OK(vorn_hdo_get_parent(child.get(), parent.out()));
    // Attaching the copy leaves the original where it was.
    EXPECT_EQ(parent.get(), first.get());
}

TEST_F(HdoNode, ATreeCannotHoldItsOwnTop) {
    Node root = new_node(), child = new_node(), grandchild = new_node();
    ASSERT_OK(vorn_hdo_child_add(root.get(), "C", child.get(), 0));
    ASSERT_OK(vorn_hdo_child_add(child.get(), "G", grandchild.get(), 0));
    // The top has no parent, so it would go in itself and not as a copy, and the tree would
    // contain itself. This is refused both directly under the top and two levels further down.
    EXPECT_RESULT(vorn_hdo_child_add(root.get(), "X", root.get(), 0), 0x90110001);
    EXPECT_RESULT(vorn_hdo_child_add(grandchild.get(), "X", root.get(), 0), 0x90110001);
    // An ancestor that has a parent goes in as a copy, which ends the chain.
    ASSERT_OK(vorn_hdo_child_add(grandchild.get(), "X", child.get(), 0));
    // The copy of C was taken before X was there, so its G is empty and the output ends at C, G,
    // X, G.
    EXPECT_EQ(written(root.get()), "<R><C><G><X><G/></X></G></C></R>");
}

TEST_F(HdoNode, ReplaceTakesTheFirstChildOfTheName) {
    Node root = read_xml("<R><A><i>1</i></A><A><i>2</i></A></R>");
    Node added = new_node();
    ASSERT_OK(vorn_hdo_value_add_string(added.get(), "i", "3", 0, nullptr));
    // The name a matches A, so the first A, which holds 1, goes. The new child does not take its
    // place but comes after the A that is left, and it is written with the name it was given.
    ASSERT_OK(vorn_hdo_child_add(root.get(), "a", added.get(), vorn::hdo::replace));
    EXPECT_EQ(written(root.get()), "<R><A><i>2</i></A><a><i>3</i></a></R>");

    // A tree held only through the child that is replaced lives on through the new one.
    Node top = new_node(), first = new_node(), second = new_node();
    ASSERT_OK(vorn_hdo_child_add(top.get(), "A", first.get(), 0));
    vorn_hdo_node* held_through_child = top.take();
    // This gives up the last outside reference to the top; the pointer stays valid only because
    // first is held and is still its child.
    ASSERT_OK(vorn_hdo_release(held_through_child));
    // Replacing first cuts the tie that kept the top alive. The held second has to take over that
    // role within the call, or the top would go while it is being changed.
    ASSERT_OK(vorn_hdo_child_add(held_through_child, "A", second.get(), vorn::hdo::replace));
    Node parent;
    ASSERT_OK(vorn_hdo_get_parent(second.get(), parent.out()));
    EXPECT_EQ(parent.get(), held_through_child);
    // The replaced child is left without a parent, which gives the same code as asking a top for
    // its parent.
    EXPECT_RESULT(vorn_hdo_get_parent(first.get(), parent.out()), 0x10110003);
}

TEST_F(HdoNode, EntriesOfOneNameStayTogetherInTheOrderTheyCame) {
    Node root = new_node();
    // The third name matches the first, so it joins the first one's group ahead of B: A, B, a is
    // listed as A, a, B.
    for (const char* name : {"A", "B", "a"}) {
        Node child = new_node();
        ASSERT_OK(vorn_hdo_child_add(root.get(), name, child.get(), 0));
    }
    std::vector<std::string> names;
    const char* name = nullptr;
    // The first index past the end gives a nonzero result and ends the loop. The node itself is
    // not wanted, so its place is null.
    for (uint32_t i = 0; vorn_hdo_child_get_by_index(root.get(), i, &name, nullptr) == 0; ++i) names.push_back(name);
    EXPECT_THAT(names, testing::ElementsAre("A", "a", "B"));
    uint32_t count = 0;
    ASSERT_OK(vorn_hdo_child_count(root.get(), "a", &count));
    EXPECT_EQ(count, 2U);
}

TEST_F(HdoNode, HiddenChildrenAreFoundByNameOnly) {
    Node root = new_node();
    // Only the first entry spells out std::pair, from which the element type is deduced; the
    // braces after it convert to that type.
    for (const auto& [name, flags] : {std::pair{"A", vorn::hdo::hidden}, {"B", 0U}, {"C", 0U}}) {
        Node child = new_node();
        ASSERT_OK(vorn_hdo_child_add(root.get(), name, child.get(), flags));
    }
    uint32_t count = 0;
    // Without a name the count leaves the hidden child out; with its name it is counted.
    ASSERT_OK(vorn_hdo_child_count(root.get(), nullptr, &count));
    EXPECT_EQ(count, 2U);
    ASSERT_OK(vorn_hdo_child_count(root.get(), "A", &count));
    EXPECT_EQ(count, 1U);
    const char* name = nullptr;
    // Indexes pass over hidden children as well: B has index 0 although A was added before it, and
    // 2 is already past the end.
    ASSERT_OK(vorn_hdo_child_get_by_index(root.get(), 0, &name, nullptr));
    EXPECT_STREQ(name, "B");
    ASSERT_OK(vorn_hdo_child_get_by_index(root.get(), 1, &name, nullptr));
    EXPECT_STREQ(name, "C");
    EXPECT_RESULT(vorn_hdo_child_get_by_index(root.get(), 2, &name, nullptr), 0x10110003);
    EXPECT_EQ(written(root.get()), "<R><B/><C/></R>");

    Node hidden;
    ASSERT_OK(vorn_hdo_child_get(root.get(), "a", 0, hidden.out()));
    // The lookup by name hands out the hidden child, but it cannot be detached through that
    // handle.
    EXPECT_RESULT(vorn_hdo_detach(hidden.get()), 0x90110003);
}

TEST_F(HdoNode, LookUpsTellANodeWithoutChildrenFromAMissingName) {
    Node root = new_node();
    Node child;
    // A node with no children at all answers 0x10110003. Once it has one, a name or an index that
    // matches nothing answers 0x100D0003.
    EXPECT_RESULT(vorn_hdo_child_get(root.get(), "A", 0, child.out()), 0x10110003);
    EXPECT_RESULT(vorn_hdo_child_remove(root.get(), "A", 0, nullptr), 0x10110003);
    Node a = new_node();
    ASSERT_OK(vorn_hdo_child_add(root.get(), "A", a.get(), 0));
    EXPECT_RESULT(vorn_hdo_child_get(root.get(), "B", 0, child.out()), 0x100D0003);
    EXPECT_RESULT(vorn_hdo_child_get(root.get(), "A", 1, child.out()), 0x100D0003);
    EXPECT_RESULT(vorn_hdo_get_parent(root.get(), child.out()), 0x10110003);
    // Detaching a node that has no parent is a success and not an error.
    EXPECT_OK(vorn_hdo_detach(root.get()));
}

TEST_F(HdoNode, ARemovedChildIsATreeOfItsOwn) {
    Node root = read_xml("<R><A><B><C>1</C></B></A><A/></R>");
    Node removed;
    ASSERT_OK(vorn_hdo_child_remove(root.get(), "A", 0, removed.out()));
    EXPECT_EQ(written(root.get()), "<R><A/></R>");
    // The removed subtree must not depend on the tree it came from, so the old top goes before the
    // subtree is written.
    root.reset();
    EXPECT_EQ(written(removed.get()), "<R><B><C>1</C></B></R>");
    // Removed without being asked for, and held by nobody: gone at once.
    Node other = read_xml("<R><A><C>1</C></A></R>");
    ASSERT_OK(vorn_hdo_child_remove(other.get(), "A", 0, nullptr));
    EXPECT_EQ(written(other.get()), "<R/>");
}

TEST_F(HdoNode, DetachingTheLastHeldNodeFreesTheRestOfItsTree) {
    Node root = read_xml("<R><A><B>1</B></A><C>2</C></R>");
    Node a;
    ASSERT_OK(vorn_hdo_child_get(root.get(), "A", 0, a.out()));
    // Now the handle on A alone keeps the top and C alive.
    root.reset();
    // Cutting A loose leaves the old top and C without a holder, so they must be freed within this
    // call, while A stays usable.
    ASSERT_OK(vorn_hdo_detach(a.get()));
    EXPECT_EQ(written(a.get()), "<R><B>1</B></R>");
}

TEST_F(HdoNode, CopiesAreShallowOrDeep) {
    Node root = read_xml(R"(<R k="v"><V>1</V><A><B>2</B></A><W>3</W></R>)");
    Node hidden = new_node();
    ASSERT_OK(vorn_hdo_child_add(root.get(), "H", hidden.get(), vorn::hdo::hidden));
    Node shallow, deep;
    ASSERT_OK(vorn_hdo_copy(root.get(), shallow.out(), 0));
    ASSERT_OK(vorn_hdo_copy(root.get(), deep.out(), 1));
    // The shallow copy takes the values but neither the children nor the node's own attribute k.
    // Hidden H shows in neither text, as written leaves hidden children out.
    EXPECT_EQ(written(shallow.get()), "<R><V>1</V><W>3</W></R>");
    // Values are written before children, so W comes ahead of A although the document had it last.
    EXPECT_EQ(written(deep.get()), R"(<R k="v"><V>1</V><W>3</W><A><B>2</B></A></R>)");
    EXPECT_OK(vorn_hdo_copy(nullptr, deep.out(), 1));
}

TEST_F(HdoNode, NamesIgnoreAsciiCase) {
    Node root = new_node();
    ASSERT_OK(vorn_hdo_attr_set(root.get(), "Key", "1"));
    // The name matches Key, so this changes the one attribute and adds no second.
    ASSERT_OK(vorn_hdo_attr_set(root.get(), "KEY", "2"));
    const char* text = nullptr;
    ASSERT_OK(vorn_hdo_attr_get(root.get(), "key", &text));
    EXPECT_STREQ(text, "2");
    EXPECT_RESULT(vorn_hdo_attr_get(root.get(), "other", &text), 0x100D0003);
    ASSERT_OK(vorn_hdo_attr_remove(root.get(), "kEy"));
    // One removal leaves no attribute at all, which shows that Key and KEY were a single entry.
    // The code differs from the one above, where another attribute was still present.
    EXPECT_RESULT(vorn_hdo_attr_get(root.get(), "key", &text), 0x10110003);
    Node child = new_node();
    ASSERT_OK(vorn_hdo_child_add(root.get(), "Track", child.get(), 0));
    Node found;
    ASSERT_OK(vorn_hdo_child_get(root.get(), "TRACK", 0, found.out()));
    EXPECT_EQ(found.get(), child.get());
}

TEST_F(HdoNode, ClearKeepsWhatOthersHold) {
    Node root = read_xml("<R><V>1</V><A><B>2</B></A><C><D>3</D></C></R>");
    Node held;
    ASSERT_OK(vorn_hdo_child_get(root.get(), "C", 0, held.out()));
    ASSERT_OK(vorn_hdo_clear(root.get()));
    EXPECT_EQ(written(root.get()), "<R/>");
    // The cleared node lets go of C, but the handle keeps it with everything below it, now as a
    // tree of its own.
    EXPECT_EQ(written(held.get()), "<R><D>3</D></R>");
    EXPECT_OK(vorn_hdo_clear(nullptr));

    // A tree held through the child alone goes once the child has left it.
    Node child;
    Node other = read_xml("<R><C><D>3</D></C></R>");
    ASSERT_OK(vorn_hdo_child_get(other.get(), "C", 0, child.out()));
    vorn_hdo_node* top = other.take();
    // The raw pointer stays usable after this release only because child is held and still belongs
    // to the top.
    ASSERT_OK(vorn_hdo_release(top));
    // The call takes away the child that kept the top alive, so top must not be used after it.
    ASSERT_OK(vorn_hdo_clear(top));
    EXPECT_EQ(written(child.get()), "<R><D>3</D></R>");
}

TEST_F(HdoNode, RefusesWhatIsNotANode) {
    // The 128 bytes give the check real memory to read, so the refusal comes from what is in it. A
    // null pointer gets a different code from the count, and release and addref accept it.
    uint32_t not_a_node[32] = {1};
    auto* fake = reinterpret_cast<vorn_hdo_node*>(not_a_node);
    uint32_t count = 0;
    EXPECT_RESULT(vorn_hdo_child_count(fake, nullptr, &count), 0x90110321);
    EXPECT_RESULT(vorn_hdo_release(fake), 0x90110321);
    EXPECT_RESULT(vorn_hdo_child_count(nullptr, nullptr, &count), 0x90110001);
    EXPECT_OK(vorn_hdo_release(nullptr));
    EXPECT_OK(vorn_hdo_addref(nullptr));
}

TEST_F(HdoNode, AnswersNotRunningAfterTheStop) {
    // The fixture's packages are stopped before the test ends, so both a create and a further
    // shutdown must answer with a code.
    stop_packages();
    vorn_hdo_node* node = nullptr;
    EXPECT_RESULT(vorn_hdo_create(&node), 0x90110007);
    EXPECT_RESULT(vorn_hdo_shutdown(), vorn::not_running);
}

// Twice as deep as the parser reads: every walk goes without recursion.
TEST_F(HdoNode, DeepTreesAreWalkedWithoutRecursion) {
    Node root = new_node();
    vorn_hdo_node* bottom = root.get();
    for (int depth = 0; depth < 100'000; ++depth) {
        Node child = new_node();
        ASSERT_OK(vorn_hdo_child_add(bottom, "N", child.get(), 0));
        // The handle goes at the end of each round; the tree alone keeps the node that bottom
        // points to.
        bottom = child.get();
    }
    ASSERT_OK(vorn_hdo_value_add_string(bottom, "V", "deep", 0, nullptr));
    Node copy;
    ASSERT_OK(vorn_hdo_copy(root.get(), copy.out(), 1));
    char* text = nullptr;
    uint64_t length = 0;
    ASSERT_OK(vorn_hdo_render_xml_len(copy.get(), "R", 0, 0, &text, &length));
    const std::string xml = support::take_text(text);
    EXPECT_EQ(length, xml.size());
    // The value sits on the lowest node, so finding it shows that both the copy and the writer got
    // all the way down.
    EXPECT_NE(xml.find("<V>deep</V>"), std::string::npos);
    Node middle;
    ASSERT_OK(vorn_hdo_child_get(root.get(), "N", 0, middle.out()));
    // This splits off a chain of 100,000 nodes, so freeing it from its new top is a deep walk too.
    ASSERT_OK(vorn_hdo_detach(middle.get()));
}

TEST_F(HdoNode, AFailedCopyLeavesNothing) {
    Node root = read_xml(R"(<R k="v"><V a="1">1</V><A><B>2</B><C/></A></R>)");
    // Every failure is reported; those of the copy itself under its own name.
    bool reported_by_copy = false;
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        // The handle and the reports belong to one round, so nothing from one refusal carries over
        // into the next.
        Node copy;
        support::Reports reports;
        const vorn_result result = vorn_hdo_copy(root.get(), copy.out(), 1);
        if (result != 0) {
            EXPECT_RESULT(result, 0x90110002);
            const std::vector<std::string> lines = reports.take();
            EXPECT_FALSE(lines.empty());
            // The flag gathers over all rounds: a refusal may be reported under another name, so
            // it is enough that some round has the line of the copy itself.
            for (const std::string& line : lines) reported_by_copy |= line == "vorn_hdo_copy.cpp: 0x90110002";
        }
    });
    EXPECT_TRUE(reported_by_copy);
}

}  // namespace
