/*
 * Exercises the tree's nodes directly: who holds whom, how children are grouped, where values are
 * stored and which calls are refused. Several tests look at node fields such as the parent or the
 * value's buffer, because the rules they check do not show in the written form. The later ones
 * repeat attaching and setting under refused allocations and on several threads, and the last
 * builds a chain of 200,000 nodes.
 */
#include "tree.h"

#include <atomic>
#include <string>

#include "support/fixture.h"
#include "support/reports.h"

namespace {

using namespace support;

using Tree = Hdo2;

TEST_F(Tree, ParentHoldsItsChildrenAndTheCallerKeepsItsOwn) {
    Node parent = make_node("P");
    Node kept = make_node("K", "k");
    {
        // The caller's reference to D ends with this block. The outline afterwards still shows D,
        // so the parent holds one of its own.
        Node dropped = make_node("D", "d");
        ASSERT_OK(vorn_hdo2_child_add(parent.get(), kept.get()));
        ASSERT_OK(vorn_hdo2_child_add(parent.get(), dropped.get()));
    }
    EXPECT_EQ(outline(parent.get()), "P(K=k,D=d)");
    EXPECT_EQ(kept->parent, parent.get());

    parent.reset();
    // The child does not hold its parent. The back pointer has to be cleared when the parent goes,
    // or it would point to freed memory.
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_EQ(outline(kept.get()), "K=k");
}

TEST_F(Tree, ChildrenOfANameStayTogetherInTheOrderTheyCame) {
    Node parent = make_node("P");
    for (const char* name : {"A", "b", "a", "C", "B"}) {
        // The temporary holder is gone after this statement, so the parent alone keeps the node.
        ASSERT_OK(vorn_hdo2_child_add(parent.get(), make_node(name, name).get()));
    }
    // Groups stand in the order of their first member and ignore case: "a" moves up behind "A",
    // and "B" behind "b".
    EXPECT_EQ(outline(parent.get()), "P(A=A,a=a,b=b,B=B,C=C)");

    vorn_hdo2_node* child = nullptr;
    EXPECT_EQ(vorn::hdo2::child_count(parent.get(), "B"), 2U);
    EXPECT_EQ(vorn::hdo2::child_count(parent.get()), 5U);
    ASSERT_OK(vorn::hdo2::child_by_name(parent.get(), "B", 1, &child));
    EXPECT_STREQ(vorn::hdo2::string_value(child, false), "B");
    EXPECT_RESULT(vorn::hdo2::child_by_name(parent.get(), "B", 2, &child), absent_in_table);
    EXPECT_RESULT(vorn::hdo2::child_by_name(parent.get(), "Z", 0, &child), absent_in_table);
    EXPECT_RESULT(vorn::hdo2::child_at(parent.get(), 5, &child), absent_in_table);
    // A node without children gives a different code from an index past the last child.
    EXPECT_RESULT(vorn::hdo2::child_at(make_node("E").get(), 0, &child), not_found);
}

TEST_F(Tree, ANodeUnderTwoParentsKeepsTheFirst) {
    Node first = make_node("P1"), second = make_node("P2"), shared = make_node("S", "s");
    ASSERT_OK(vorn_hdo2_child_add(first.get(), shared.get()));
    ASSERT_OK(vorn_hdo2_child_add(second.get(), shared.get()));
    // Attaching to a second parent succeeds and adds a holder but leaves the back pointer as it
    // is.
    EXPECT_EQ(shared->parent, first.get());

    vorn_hdo2_node* found = nullptr;
    ASSERT_OK(vorn::hdo2::child_by_name(second.get(), "s", 0, &found));
    EXPECT_EQ(found, shared.get());

    // The first parent's end leaves the node to the second.
    first.reset();
    // With the first parent and the caller's reference gone, the second parent's reference is the
    // last.
    shared.reset();
    EXPECT_EQ(outline(second.get()), "P2(S=s)");
}

TEST_F(Tree, AttachingRefusesCyclesAndWhatIsNoNode) {
    Node top = make_node("T"), middle = make_node("M"), bottom = make_node("B");
    ASSERT_OK(vorn_hdo2_child_add(top.get(), middle.get()));
    ASSERT_OK(vorn_hdo2_child_add(middle.get(), bottom.get()));
    // Shared below twice: walked once.
    ASSERT_OK(vorn_hdo2_child_add(top.get(), bottom.get()));

    support::Reports reports;
    // The tree is T over M over B, so putting T under B would close a ring, and nodes that hold
    // each other would not be freed. M under B and T under itself are the shorter forms of the
    // same ring.
    EXPECT_RESULT(vorn_hdo2_child_add(bottom.get(), top.get()), invalid_argument);
    EXPECT_THAT(reports.take(), testing::ElementsAre("vorn_hdo2_child.cpp: 0x90110001"));
    EXPECT_RESULT(vorn_hdo2_child_add(bottom.get(), middle.get()), invalid_argument);
    EXPECT_RESULT(vorn_hdo2_child_add(top.get(), top.get()), invalid_argument);
    EXPECT_RESULT(vorn_hdo2_child_add(top.get(), nullptr), invalid_argument);
    // The refused calls have left no child behind.
    EXPECT_EQ(outline(bottom.get()), "B");

    // The first word is not that of a node, and the array's 128 bytes give the check real memory
    // to read.
    uint32_t not_a_node[32] = {0x12345678};
    EXPECT_RESULT(vorn_hdo2_child_add(top.get(), reinterpret_cast<vorn_hdo2_node*>(not_a_node)), wrong_magic);
    EXPECT_RESULT(vorn_hdo2_release(reinterpret_cast<vorn_hdo2_node*>(not_a_node)), wrong_magic);
    EXPECT_OK(vorn_hdo2_release(nullptr));
}

TEST_F(Tree, ASmallValueLivesInlineAndALargerOneOnTheHeap) {
    vorn_hdo2_node* raw = nullptr;
    // Asks for 4 bytes inside the node. "abc" with its terminator fills them exactly, "abcdef"
    // needs 7 and goes to the heap, and "xy" fits inside again, after which the heap block must be
    // gone.
    ASSERT_OK(vorn::hdo2::allocate("N", 4, &raw));
    Node node(raw);
    ASSERT_OK(vorn_hdo2_value_set_string(node.get(), "abc"));
    EXPECT_EQ(node->value_data, node->inline_buffer());
    EXPECT_EQ(node->value_size, 4U);

    ASSERT_OK(vorn_hdo2_value_set_string(node.get(), "abcdef"));
    EXPECT_NE(node->value_data, node->inline_buffer());
    EXPECT_STREQ(vorn::hdo2::string_value(node.get(), false), "abcdef");

    ASSERT_OK(vorn_hdo2_value_set_string(node.get(), "xy"));
    EXPECT_EQ(node->value_data, node->inline_buffer());
    EXPECT_EQ(node->heap, nullptr);

    // An empty text and a null pointer both clear the value, so reading gives null and not an
    // empty string.
    for (const char* none : {"", static_cast<const char*>(nullptr)}) {
        ASSERT_OK(vorn_hdo2_value_set_string(node.get(), "x"));
        ASSERT_OK(vorn_hdo2_value_set_string(node.get(), none));
        EXPECT_EQ(node->value_type, vorn::hdo2::ValueType::none);
        EXPECT_EQ(node->value_size, 0U);
        EXPECT_EQ(vorn::hdo2::string_value(node.get(), false), nullptr);
    }
}

TEST_F(Tree, ATextThatWasHandedOutStaysWhereItIs) {
    vorn_hdo2_node* raw = nullptr;
    ASSERT_OK(vorn::hdo2::allocate("N", 8, &raw));
    Node node(raw);
    ASSERT_OK(vorn_hdo2_value_set_string(node.get(), "inline"));
    // Passing true marks the text as handed out; the test above passes false and sees its heap
    // block released. From here on neither the inline bytes nor the heap block may be reused or
    // freed while the node lives.
    const char* inline_text = vorn::hdo2::string_value(node.get(), true);
    ASSERT_OK(vorn_hdo2_value_set_string(node.get(), "on the heap"));
    const char* heap_text = vorn::hdo2::string_value(node.get(), true);
    ASSERT_OK(vorn_hdo2_value_set_string(node.get(), "short"));
    ASSERT_OK(vorn_hdo2_attr_set(node.get(), "k", "first"));
    const char* attribute = nullptr;
    ASSERT_OK(vorn_hdo2_attr_get(node.get(), "K", &attribute));
    // Replacing an attribute must likewise leave the earlier text alone, although the caller made
    // no copy.
    ASSERT_OK(vorn_hdo2_attr_set(node.get(), "k", "second"));

    EXPECT_STREQ(inline_text, "inline");
    EXPECT_STREQ(heap_text, "on the heap");
    EXPECT_STREQ(attribute, "first");
    EXPECT_STREQ(vorn::hdo2::string_value(node.get(), false), "short");
    ASSERT_OK(vorn_hdo2_attr_get(node.get(), "k", &attribute));
    EXPECT_STREQ(attribute, "second");
}

TEST_F(Tree, AttributesKeepTheirPlaceWhenReplaced) {
    Node node = make_node("N");
    // Without a place for the text the call still tells whether the attribute exists. This node
    // has no attributes yet, hence a code other than the one for "c" below.
    EXPECT_RESULT(vorn_hdo2_attr_get(node.get(), "a", nullptr), not_found);
    ASSERT_OK(vorn_hdo2_attr_set(node.get(), "a", "1"));
    ASSERT_OK(vorn_hdo2_attr_set(node.get(), "b", "2"));
    ASSERT_OK(vorn_hdo2_attr_set(node.get(), "A", "3"));
    EXPECT_EQ(outline(node.get()), "N{a=3,b=2}");
    EXPECT_RESULT(vorn_hdo2_attr_get(node.get(), "c", nullptr), absent_in_table);
    EXPECT_RESULT(vorn_hdo2_attr_set(node.get(), "", "x"), invalid_argument);
    EXPECT_RESULT(vorn_hdo2_attr_set(nullptr, "a", "x"), invalid_argument);
}

TEST_F(Tree, AReferenceToANodeOnItsWayOutIsRefused) {
    vorn_hdo2_node* node = nullptr;
    ASSERT_OK(vorn::hdo2::allocate("N", 0, &node));
    // Dropping the last reference returns true and leaves the node's memory to the caller. That is
    // the state a node is in just before it is destroyed, and a new reference must then be
    // refused.
    ASSERT_TRUE(node->references.drop());
    EXPECT_RESULT(vorn::hdo2::add_reference(node), late_update);
    // The references were dropped by hand, so the destructor and the free are due by hand too.
    node->~vorn_hdo2_node();
    vorn_memory_free(node);
}

TEST_F(Tree, NothingIsMadeWhileThePackageIsStopped) {
    stop_packages();
    vorn_hdo2_node* node = nullptr;
    EXPECT_RESULT(vorn_hdo2_create("N", &node), not_running);
    EXPECT_RESULT(vorn_hdo2_from_xml("<a/>", 4, &node), not_running);
    // Even freeing nothing is refused once the package is stopped.
    EXPECT_RESULT(vorn_hdo2_free(nullptr), not_running);
    EXPECT_EQ(vorn_hdo2_shutdown(), 7U);
}

TEST_F(Tree, EachRefusedAllocationLeavesTheTreeWhole) {
    refuse_each_allocation([&](const allocator::Refusal&) {
        vorn_hdo2_node *parent = nullptr, *child = nullptr;
        if (vorn_hdo2_create("P", &parent) != 0) return;
        // Takes over the raw node at once, so the early returns below do not leak it.
        const Node parent_held(parent);
        if (vorn_hdo2_create("C", &child) != 0) return;
        const Node child_held(child);

        const vorn_result added = vorn_hdo2_child_add(parent, child);
        EXPECT_TRUE(added == 0 || added == no_memory);
        // The child is either attached completely or not at all.
        EXPECT_EQ(vorn::hdo2::child_count(parent), added == 0 ? 1U : 0U);
        const vorn_result set = vorn_hdo2_attr_set(child, "k", "a value");
        EXPECT_TRUE(set == 0 || set == no_memory);
        // After a refusal the node answers as if it had no attributes, so no half-made table is
        // left.
        EXPECT_EQ(vorn_hdo2_attr_get(child, "k", nullptr), set == 0 ? 0 : not_found);
    });
}

// Values are set and read, and children added, on many threads at once.
TEST_F(Tree, ThreadsReadWhileOthersSetValues) {
    Node root = make_node("R");
    Node shared = make_node("S", "start");
    ASSERT_OK(vorn_hdo2_child_add(root.get(), shared.get()));
    std::atomic<int> texts_seen{0};
    run_on_threads(6, [&](int index) {
        for (int i = 0; i < 300; ++i) {
            // Threads 0, 2 and 4 write, the other three read. Each writer adds 300 children C,
            // which gives the 900 counted at the end.
            if (index % 2 == 0) {
                const std::string text = "value " + std::to_string(i) + std::string(i % 40, 'x');
                EXPECT_OK(vorn_hdo2_value_set_string(shared.get(), text.c_str()));
                EXPECT_OK(vorn_hdo2_attr_set(shared.get(), "i", text.c_str()));
                EXPECT_OK(vorn_hdo2_child_add(root.get(), make_node("C", "c").get()));
            } else {
                vorn_hdo2_node* child = nullptr;
                if (vorn::hdo2::child_by_name(root.get(), "S", 0, &child) != 0) continue;
                // Fetched as handed out, so it stays readable while a writer replaces the value.
                const char* text = vorn::hdo2::string_value(child, true);
                const char* attribute = nullptr;
                vorn_hdo2_attr_get(child, "i", &attribute);
                // The text is read before the attribute, so a writer may set both in between and
                // "start" be seen together with an attribute. Such a read is not counted and not
                // treated as a failure.
                if (text && std::string(text).starts_with(attribute ? "value" : "")) ++texts_seen;
                EXPECT_GE(vorn::hdo2::child_count(root.get(), "c"), 0U);
            }
        }
    });
    EXPECT_GT(texts_seen.load(), 0);
    EXPECT_EQ(vorn::hdo2::child_count(root.get(), "C"), 900U);
}

// Whichever parent a node joins first stays its parent until that parent goes, whatever other threads attach it to.
TEST_F(Tree, ThreadsAttachOneNodeToParentsThatComeAndGo) {
    Node shared = make_node("S", "s");
    run_on_threads(4, [&](int) {
        for (int i = 0; i < 300; ++i) {
            // Ends with each round, while other threads may be attaching the same node to parents
            // of their own.
            Node parent = make_node("P");
            EXPECT_OK(vorn_hdo2_child_add(parent.get(), shared.get()));
            vorn_hdo2_node* child = nullptr;
            EXPECT_OK(vorn::hdo2::child_by_name(parent.get(), "S", 0, &child));
            EXPECT_EQ(child, shared.get());
        }
    });
    // The parent pointer is read under the node's lock. All parents have ended by now, so none may
    // be left in it.
    const vorn::hdo2::Locked locked(shared.get());
    EXPECT_EQ(shared->parent, nullptr);
}

// Attaching has no depth limit, so writing and freeing must not recurse.
TEST_F(Tree, AVeryDeepTreeIsWrittenAndFreedWithoutRecursion) {
    constexpr int levels = 200'000;
    Node top = make_node("D");
    // A raw pointer suffices: the holder in the loop ends each round, but the parent above keeps
    // the node, up to the top, which the test holds.
    vorn_hdo2_node* bottom = top.get();
    for (int level = 1; level < levels; ++level) {
        Node next = make_node("D");
        ASSERT_OK(vorn_hdo2_child_add(bottom, next.get()));
        bottom = next.get();
    }
    ASSERT_OK(vorn_hdo2_value_set_string(bottom, "end"));

    const std::string written = render(top.get());
    // Each level writes the 7 bytes of "<D></D>" and the deepest adds "end": 200,000 times 7 plus
    // 3 is 1,400,003.
    EXPECT_EQ(written.size(), levels * std::string("<D></D>").size() + 3);
    EXPECT_TRUE(written.starts_with("<D><D>"));
    EXPECT_NE(written.find("<D>end</D></D>"), written.npos);
    top.reset();
}

}  // namespace
