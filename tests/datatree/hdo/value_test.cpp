/*
 * Tests of the values in a node: adding and replacing them, their types and attributes, and above
 * all who holds them. Copies of a node and attached values share one record, and setting the text
 * through one side gives that side a record of its own. The tests therefore change one holder and
 * then read the other. The later ones check what lies behind this: texts lent to the caller,
 * several threads at once, a memory warning in the middle of a call, and refused allocations.
 */
#include <string>
#include <vector>

#include "support/reports.h"
#include "trees.h"

namespace {

using support::new_node;
using support::Node;
using support::read_xml;
using support::string_of;
using support::Value;
using support::written;

// Names the suite of the value tests; the fixture is the one that the node tests use.
struct HdoValue : support::Trees {};

TEST_F(HdoValue, ReplaceModeTakesThePlaceOfTheFirstValue) {
    Node node = new_node();
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "A", "x", 0, nullptr));
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "B", "b", 0, nullptr));
    // The name a matches A, so y takes the place of x and stays ahead of B.
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "a", "y", vorn::hdo::replace, nullptr));
    // The value keeps the name it was added with.
    EXPECT_EQ(written(node.get()), "<R><a>y</a><B>b</B></R>");
    // Without the replace flag the value is added to the group of its name, after a and before B.
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "A", "z", 0, nullptr));
    EXPECT_EQ(written(node.get()), "<R><a>y</a><A>z</A><B>b</B></R>");
    Value value;
    // With a name, the index counts within that name: 0 is y and 1 is z. With a null name it
    // counts over all values, y, z, b, so 2 is b.
    ASSERT_OK(vorn_hdo_value_get(node.get(), "A", 1, value.out()));
    EXPECT_EQ(string_of(value.get()), "z");
    ASSERT_OK(vorn_hdo_value_get(node.get(), nullptr, 2, value.out()));
    EXPECT_EQ(string_of(value.get()), "b");
    // Three misses have three codes: an index past the end without a name, a name that is not
    // among the values, and a node that has no values.
    EXPECT_RESULT(vorn_hdo_value_get(node.get(), nullptr, 3, value.out()), 0x100D0361);
    EXPECT_RESULT(vorn_hdo_value_get(node.get(), "C", 0, value.out()), 0x100D0003);
    Node empty = new_node();
    EXPECT_RESULT(vorn_hdo_value_get(empty.get(), "C", 0, value.out()), 0x10110003);
}

TEST_F(HdoValue, AttachFlagsOfTheNodeGovernItsValues) {
    Node root = new_node(), unique = new_node(), locked = new_node();
    // The flags are given when a child is attached, but they act on later changes to the values of
    // that child.
    ASSERT_OK(vorn_hdo_child_add(root.get(), "U", unique.get(), vorn::hdo::unique_names));
    ASSERT_OK(vorn_hdo_child_add(root.get(), "L", locked.get(), vorn::hdo::read_only));
    ASSERT_OK(vorn_hdo_value_add_string(unique.get(), "A", "1", 0, nullptr));
    // Under this flag the replace mode is refused while a plain add still goes through, so the
    // node ends up with both 1 and 3.
    EXPECT_RESULT(vorn_hdo_value_add_string(unique.get(), "A", "2", vorn::hdo::replace, nullptr), 0x90110005);
    EXPECT_OK(vorn_hdo_value_add_string(unique.get(), "A", "3", 0, nullptr));
    // Under read_only even a plain add is refused, and L stays empty.
    EXPECT_RESULT(vorn_hdo_value_add_string(locked.get(), "A", "1", 0, nullptr), 0x90110005);
    EXPECT_EQ(written(root.get()), "<R><U><A>1</A><A>3</A></U><L/></R>");
}

TEST_F(HdoValue, CopiesShareValuesUntilOneSideChangesThem) {
    support::Reports reports;
    Node source = read_xml(R"(<R><A k="1">old</A></R>)");
    Node copy;
    // Even a shallow copy takes the values, and it takes them by sharing the records.
    ASSERT_OK(vorn_hdo_copy(source.get(), copy.out(), 0));
    Value value;
    ASSERT_OK(vorn_hdo_value_get(copy.get(), "A", 0, value.out()));
    // The record is shared, so this setting moves the copy to a new record. The attribute k has to
    // come along, and the source must keep old.
    ASSERT_OK(vorn_hdo_value_set_string(value.get(), "new"));
    EXPECT_EQ(written(copy.get()), R"(<R><A k="1">new</A></R>)");
    EXPECT_EQ(written(source.get()), R"(<R><A k="1">old</A></R>)");
    // The three references are those of the source, the copy and the handle.
    EXPECT_THAT(reports.take(), testing::Contains("vorn_hdo_value.cpp: HDO value refcount=3. Creating new ref value."));
    // The copy's record is its own now: set in place.
    ASSERT_OK(vorn_hdo_value_set_string(value.get(), "newer"));
    EXPECT_EQ(string_of(value.get()), "newer");
}

TEST_F(HdoValue, AValueRemovedFromACopyIsStillShared) {
    Node source = read_xml(R"(<R><A k="kept">kept</A></R>)");
    Node copy;
    ASSERT_OK(vorn_hdo_copy(source.get(), copy.out(), 0));
    Value removed;
    // The copy gives up its hold, which leaves the source and the handle as the two holders of the
    // record.
    ASSERT_OK(vorn_hdo_value_remove(copy.get(), "A", 0, removed.out()));
    EXPECT_EQ(string_of(removed.get()), "kept");
    // A handle whose value is in no node cannot move to a new record as the copy did above, so
    // changing the shared one is refused. Text and attribute have different codes for it.
    EXPECT_RESULT(vorn_hdo_value_set_string(removed.get(), "lost"), 0x90110364);
    EXPECT_RESULT(vorn_hdo_value_attr_set(removed.get(), "k", "lost"), 0x90110005);
    EXPECT_EQ(written(source.get()), R"(<R><A k="kept">kept</A></R>)");
    // Once nobody else holds it, the handle may change it.
    source.reset();
    EXPECT_OK(vorn_hdo_value_set_string(removed.get(), "mine"));
    EXPECT_EQ(string_of(removed.get()), "mine");
    EXPECT_OK(vorn_hdo_value_attr_set(removed.get(), "k", "mine"));
}

TEST_F(HdoValue, AnAttachedValueIsShared) {
    Node first = new_node(), second = new_node();
    Value value;
    ASSERT_OK(vorn_hdo_value_add_string(first.get(), "A", "x", 0, value.out()));
    // The value is attached as B, yet second lists it as A: it keeps the name it was first added
    // with.
    ASSERT_OK(vorn_hdo_value_attach(second.get(), "B", value.get()));
    // Setting an attribute does not split the record, so k set through the first node's handle
    // shows in the second node too.
    ASSERT_OK(vorn_hdo_value_attr_set(value.get(), "k", "1"));
    const char* name = nullptr;
    Value seen;
    ASSERT_OK(vorn_hdo_value_get_by_index(second.get(), 0, &name, seen.out()));
    EXPECT_STREQ(name, "A");
    const char* text = nullptr;
    ASSERT_OK(vorn_hdo_value_attr_get(seen.get(), "K", &text));
    EXPECT_STREQ(text, "1");
    // The handle that came from the second node may not change the shared attribute.
    EXPECT_RESULT(vorn_hdo_value_attr_set(seen.get(), "k", "2"), 0x90110005);
    // Setting the text does split it: first moves to a new record with y and a copy of k, while
    // second keeps x.
    ASSERT_OK(vorn_hdo_value_set_string(value.get(), "y"));
    EXPECT_EQ(written(first.get()), R"(<R><A k="1">y</A></R>)");
    EXPECT_EQ(written(second.get()), R"(<R><A k="1">x</A></R>)");
}

TEST_F(HdoValue, TypesGuardTheirData) {
    Node node = new_node();
    Value text, bytes, empty, no_text;
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "T", "abc", 0, text.out()));
    // The data starts with a zero byte, so its length of 5 has to be passed along.
    ASSERT_OK(vorn_hdo_value_add_binary(node.get(), "B", "\0]]>\1", 5, 0, bytes.out()));
    ASSERT_OK(vorn_hdo_value_new(node.get(), "E", 0, empty.out()));
    // A null text still makes a value of the text type, 1, and reads back as null, which string_of
    // shows as <NULL>. The value made by vorn_hdo_value_new has type 0.
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "N", nullptr, 0, no_text.out()));
    const void* data = nullptr;
    uint64_t size = 0;
    // Reading a value as the other type is refused and not converted, in both directions.
    EXPECT_RESULT(vorn_hdo_value_get_data(text.get(), &data, &size), 0x90110362);
    const char* string = nullptr;
    EXPECT_RESULT(vorn_hdo_value_get_string(bytes.get(), &string), 0x90110362);
    ASSERT_OK(vorn_hdo_value_get_data(bytes.get(), &data, &size));
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), std::string("\0]]>\1", 5));
    // Starts at a number that neither check expects, so a call that leaves it alone is noticed.
    uint32_t type = 9;
    ASSERT_OK(vorn_hdo_value_get_type(empty.get(), &type));
    EXPECT_EQ(type, 0U);
    ASSERT_OK(vorn_hdo_value_get_type(no_text.get(), &type));
    EXPECT_EQ(type, 1U);
    EXPECT_EQ(string_of(no_text.get()), "<NULL>");
    // Binary data that holds "]]>" is split over two sections; an empty value writes nothing.
    char* xml = nullptr;
    uint64_t length = 0;
    ASSERT_OK(vorn_hdo_render_xml_len(node.get(), "R", 0, 0, &xml, &length));
    // The first section ends after the two brackets and the second begins with the angle bracket,
    // so the end mark never appears within the data. E is missing altogether while N, a text
    // without content, is written as an empty element. The length of 57 is given because the zero
    // byte would end the string early.
    EXPECT_EQ(std::string(xml, length), std::string("<R><T>abc</T><B><![CDATA[\0]]]]><![CDATA[>\1]]></B><N/></R>", 57));
    vorn_hdo_free(xml);
}

TEST_F(HdoValue, HiddenValuesAreFoundByNameOnly) {
    Node node = new_node();
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "H", "h", vorn::hdo::hidden, nullptr));
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "V", "v", 0, nullptr));
    uint32_t count = 0;
    ASSERT_OK(vorn_hdo_value_count(node.get(), nullptr, &count));
    EXPECT_EQ(count, 1U);
    // A name reaches the hidden value too, so this 1 counts H, while the 1 before it counted V.
    ASSERT_OK(vorn_hdo_value_count(node.get(), "h", &count));
    EXPECT_EQ(count, 1U);
    const char* name = nullptr;
    // The index passes over H, which was added first, so V has index 0 and 1 is past the end.
    ASSERT_OK(vorn_hdo_value_get_by_index(node.get(), 0, &name, nullptr));
    EXPECT_STREQ(name, "V");
    EXPECT_RESULT(vorn_hdo_value_get_by_index(node.get(), 1, &name, nullptr), 0x10110003);
    Value hidden;
    ASSERT_OK(vorn_hdo_value_get(node.get(), "H", 0, hidden.out()));
    EXPECT_EQ(string_of(hidden.get()), "h");
    EXPECT_EQ(written(node.get()), "<R><V>v</V></R>");
    // Removing by name works on a hidden value. The count without a name stays at 1, as it never
    // included H.
    ASSERT_OK(vorn_hdo_value_remove(node.get(), "H", 0, nullptr));
    ASSERT_OK(vorn_hdo_value_count(node.get(), nullptr, &count));
    EXPECT_EQ(count, 1U);
}

TEST_F(HdoValue, ARemovedValueLivesInItsHandle) {
    Node node = read_xml("<R><A>1</A><A>2</A></R>");
    Value removed;
    // The index counts among the values that match a, so 1 is the second A.
    ASSERT_OK(vorn_hdo_value_remove(node.get(), "a", 1, removed.out()));
    // The handle must keep the text alive by itself once the node is gone.
    node.reset();
    EXPECT_EQ(string_of(removed.get()), "2");
    // Unlike the lookup, the removal needs a name.
    EXPECT_RESULT(vorn_hdo_value_remove(read_xml("<R/>").get(), nullptr, 0, nullptr), 0x90110001);
}

TEST_F(HdoValue, CopiesChangeOnOtherThreadsWhileTheSourceIsRead) {
    Node source = read_xml(R"(<R><A k="1">a</A><B>b</B></R>)");
    // Thread 0 only reads the source while the other three copy it and change their copies. All of
    // them start from the same shared records, so a change made in place would show in the reader.
    // A failed ASSERT_OK leaves only the function of its own thread.
    support::run_on_threads(4, [&](int index) {
        for (int round = 0; round < 200; ++round) {
            if (index == 0) {
                const char* text = nullptr;
                ASSERT_OK(vorn_hdo_vxpath_get_string(source.get(), "A/@k", nullptr, 0, &text));
                EXPECT_STREQ(text, "1");
                ASSERT_OK(vorn_hdo_vxpath_get_string(source.get(), "$A", nullptr, 0, &text));
                EXPECT_STREQ(text, "a");
                continue;
            }
            Node copy;
            ASSERT_OK(vorn_hdo_copy(source.get(), copy.out(), 1));
            Value value;
            ASSERT_OK(vorn_hdo_value_get(copy.get(), "A", 0, value.out()));
            // Each round writes another number, so a copy that saw the text of another thread or
            // round would fail the check below.
            ASSERT_OK(vorn_hdo_value_set_string(value.get(), std::to_string(round).c_str()));
            EXPECT_EQ(string_of(value.get()), std::to_string(round));
        }
    });
    EXPECT_EQ(written(source.get()), R"(<R><A k="1">a</A><B>b</B></R>)");
}

// Sets the attribute k of the node's value V through a handle that goes again.
vorn_result set_k(vorn_hdo_node* node, const char* text) {
    Value value;
    // A failed lookup goes back to the caller as it is, and the attribute is left alone.
    if (const vorn_result result = vorn_hdo_value_get(node, "V", 0, value.out())) return result;
    return vorn_hdo_value_attr_set(value.get(), "k", text);
}

// The text that a path reads, borrowed from the tree.
const char* path_text(vorn_hdo_node* node, const char* path) {
    const char* text = nullptr;
    EXPECT_OK(vorn_hdo_vxpath_get_string(node, path, nullptr, 0, &text));
    return text;
}

// A text that was handed out stays as it was until its node goes, also when its entry is replaced meanwhile and its
// memory would be given to the next block of its size.
TEST_F(HdoValue, ALentTextOutlivesItsReplacement) {
    using Lend = const char* (*)(vorn_hdo_node*);
    using Replace = vorn_result (*)(vorn_hdo_node*);
    // Each case lends a text, replaces the entry behind it and names the path that must then read
    // the new text.
    const struct {
        const char* what;
        Lend lend;
        Replace replace;
        const char* now;  // the path that reads the entry afterwards
    } cases[] = {
        {"attribute read by name",
         [](vorn_hdo_node* node) {
             const char* text = nullptr;
             EXPECT_OK(vorn_hdo_attr_get(node, "k", &text));
             return text;
         },
         [](vorn_hdo_node* node) { return vorn_hdo_attr_set(node, "K", "replaced"); }, "@k"},
        {"attribute read by path", [](vorn_hdo_node* node) { return path_text(node, "@k"); },
         [](vorn_hdo_node* node) { return vorn_hdo_attr_set(node, "k", "replaced"); }, "@k"},
        {"value read by path", [](vorn_hdo_node* node) { return path_text(node, "$V"); },
         [](vorn_hdo_node* node) { return vorn_hdo_value_add_string(node, "v", "replaced", 0x20, nullptr); }, "$V"},
        {"value read through a handle since released",
         [](vorn_hdo_node* node) {
             Value value;
             // The handle is released when the function returns, so the lent text has to rest on
             // the node alone.
             EXPECT_OK(vorn_hdo_value_get(node, "V", 0, value.out()));
             const char* text = nullptr;
             EXPECT_OK(vorn_hdo_value_get_string(value.get(), &text));
             return text;
         },
         [](vorn_hdo_node* node) { return vorn_hdo_value_add_string(node, "V", "replaced", 0x80, nullptr); }, "$V"},
        // The attribute read from the document lies in the record; one set later is a block of its own.
        {"attribute of a value set and set again",
         [](vorn_hdo_node* node) {
             // The first setting puts the attribute into a block of its own, and it is this block
             // that the second setting replaces.
             EXPECT_OK(set_k(node, "borrowed"));
             return path_text(node, "V/@k");
         },
         [](vorn_hdo_node* node) { return set_k(node, "replaced"); }, "V/@k"},
    };
    for (const auto& [what, lend, replace, now] : cases) {
        // The attribute, the value and the value's attribute all read borrowed, so one check
        // serves every case.
        Node node = read_xml(R"(<R k="borrowed"><V k="borrowed">borrowed</V></R>)");
        const char* lent = lend(node.get());
        ASSERT_OK(replace(node.get())) << what;
        // Blocks of the sizes that were given back.
        Node other = new_node();
        // The fillers have eight letters like borrowed and replaced, so they ask for blocks of the
        // same size. Had the lent block been given back, one of these rounds would probably write
        // over it.
        for (int i = 0; i < 16; ++i) {
            ASSERT_OK(vorn_hdo_attr_set(other.get(), "k", i % 2 ? "garbage!" : "rubbish!"));
            ASSERT_OK(vorn_hdo_value_add_string(other.get(), "V", "garbage!", 0x20, nullptr));
        }
        EXPECT_STREQ(lent, "borrowed") << what;
        const char* text = nullptr;
        // The old text must stay readable, but the node itself has to show the new one.
        ASSERT_OK(vorn_hdo_vxpath_get_string(node.get(), now, nullptr, 0, &text));
        EXPECT_STREQ(text, "replaced") << what;
    }
}

// The application's memory warning may read the library's data: it must never come while a value's lock is held.
TEST_F(HdoValue, TheMemoryWarningMayReadTheValueThatIsInUse) {
    // One copy of 64 KB is far more than the 1024 bytes of growth that set off the warning.
    const std::string big(size_t{64} * 1024, 'x');
    struct Warning {
        vorn_hdo_value_handle* value = nullptr;
        int reads = 0;
    };
    // Arms the warning, to read `value` when it comes: once the heap has grown by `more` bytes.
    const auto arm = [](Warning& warning, int64_t more = 1024) {
        // The warning keeps a pointer to a local Warning, so each arm needs its disarm before that
        // variable goes.
        vorn_memory_set_warn(
            [](void* context, uint64_t, uint64_t) {
                auto& armed = *static_cast<Warning*>(context);
                const char* text = nullptr;
                // Only a read that succeeds and gives a text counts, so the checks on reads show
                // that the value could be used from within the warning.
                if (vorn_hdo_value_get_string(armed.value, &text) == 0 && text) ++armed.reads;
            },
            &warning, vorn_memory_stats_current_bytes() + more);
    };
    // A warning that was held back comes with the next allocation.
    const auto disarm = [] {
        // The small block gives a held-back warning its chance while it is still armed; only then
        // is it taken away.
        vorn_memory_free(vorn_memory_alloc(1));
        vorn_memory_set_warn(nullptr, nullptr, 0);
    };

    Node node = new_node();
    Value value;
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "A", big.c_str(), 0, value.out()));
    Warning writing{value.get()};
    arm(writing);
    // Writing has to copy the big text, which crosses the threshold while the value is being read.
    // The expected size is 65536 plus 14 for the tags.
    EXPECT_EQ(written(node.get()).size(), big.size() + std::string("<R><A></A></R>").size());
    disarm();
    EXPECT_GT(writing.reads, 0);

    // Setting a text frees the one before it, which brings the heap back under the threshold: the copy of the new
    // text crosses it first.
    ASSERT_OK(vorn_hdo_value_set_string(value.get(), big.c_str()));
    Warning freeing{value.get()};
    arm(freeing, -1);
    ASSERT_OK(vorn_hdo_value_set_string(value.get(), "y"));
    disarm();
    EXPECT_EQ(freeing.reads, 2);

    // Copying a shared value copies its attributes.
    ASSERT_OK(vorn_hdo_value_attr_set(value.get(), "k", big.c_str()));
    Node copy;
    ASSERT_OK(vorn_hdo_copy(node.get(), copy.out(), 0));
    Value copied;
    ASSERT_OK(vorn_hdo_value_get(copy.get(), "A", 0, copied.out()));
    // The warning reads the original value, whose record is the one being copied when the text of
    // copied is set.
    Warning copying{value.get()};
    arm(copying);
    ASSERT_OK(vorn_hdo_value_set_string(copied.get(), "z"));
    disarm();
    EXPECT_GT(copying.reads, 0);
    // The setting must have reached only the copy.
    EXPECT_EQ(string_of(value.get()), "y");
}

TEST_F(HdoValue, AFailedAddChangesNothing) {
    Node node = read_xml("<R><A>1</A></R>");
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        Value value;
        // When the add is refused memory, it must leave neither a B in the node nor a block
        // behind.
        const vorn_result result = vorn_hdo_value_add_string(node.get(), "B", "2", 0, value.out());
        if (result != 0) {
            EXPECT_RESULT(result, 0x90110002);
        }
        // A round that succeeds takes B out again, so each round starts from a node with A alone
        // and the check at the end holds for all of them.
        if (result == 0) {
            ASSERT_OK(vorn_hdo_value_remove(node.get(), "B", 0, nullptr));
        }
    });
    EXPECT_EQ(written(node.get()), "<R><A>1</A></R>");
}

}  // namespace
