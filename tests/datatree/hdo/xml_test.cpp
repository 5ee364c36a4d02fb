/*
 * Reads XML into trees and writes trees back, comparing mostly the written form, which shows
 * structure, order and escaping in one string. The reading rules are checked both on a whole
 * string and on a stream, where a callback may also rename or drop elements. The last test refuses
 * allocations during reading and writing.
 */
#include <string>
#include <vector>

#include "support/source.h"
#include "trees.h"

namespace {

using support::new_node;
using support::Node;
using support::read_xml;
using support::written;

struct HdoXml : support::Trees {
    // The result is checked here and the holder returned in either case, so a caller that expects
    // a failure can still check that no tree came out.
    static Node read_stream(const std::string& document, vorn_hdo_element_callback callback = nullptr,
                            vorn_result expected = 0) {
        Node root;
        auto stream = support::source_of(document, 5);
        EXPECT_RESULT(vorn_hdo_from_xml_stream(stream.get(), callback, root.out(), nullptr), expected) << document;
        return root;
    }
};

TEST_F(HdoXml, ElementsWithTextAreValuesAndTheRestAreNodes) {
    // An element turns into a value at its first text and into a node at its first child. In
    // "<R><A>x<B>1</B>y</A><C/></R>" A is already a value when B comes, so B lands under R, and
    // "y" becomes another B. The end tag of A then has no node to close, and C still goes to R.
    // Entities are decoded once, an empty attribute is dropped, and a repeated one takes the later
    // value but keeps its first place and spelling.
    const struct {
        const char *document, *tree;
    } cases[] = {
        {"<R><A><B>x</B></A></R>", "<R><A><B>x</B></A></R>"},
        {"<R><E/></R>", "<R><E/></R>"},
        {"<R>t</R>", "<R><R>t</R></R>"},
        {R"(<R a="1"><V b="2">t</V></R>)", R"(<R a="1"><V b="2">t</V></R>)"},
        {R"(<R><V a="&amp;lt;" b="" a="x">&amp;lt;&#65;</V></R>)", R"(<R><V a="x">&amp;lt;A</V></R>)"},
        {R"(<R><E a="1" b="2" A="3"/></R>)", R"(<R><E a="3" b="2"/></R>)"},
        // Values are written before nodes; names of one kind stay together.
        {"<R><A/><V>1</V><B/><A><W>2</W></A></R>", "<R><V>1</V><A/><A><W>2</W></A><B/></R>"},
        // An end tag closes only the node that its own element opened.
        {"<R><A><B>1</B>x</A><C/></R>", "<R><A><B>1</B><B>x</B></A><C/></R>"},
        {"<R><A>x<B>1</B>y</A><C/></R>", "<R><A>x</A><B>1</B><B>y</B><C/></R>"},
        {R"(<R><S k="1">a<E>b</E></S></R>)", R"(<R><S k="1">a</S><E>b</E></R>)"},
        {"<R><A><B/></A><C/></R>", "<R><A><B/></A><C/></R>"},
    };
    for (const auto& [document, tree] : cases) {
        Node root = read_xml(document);
        EXPECT_EQ(written(root.get()), tree) << document;
        Node streamed = read_stream(document);
        EXPECT_EQ(written(streamed.get()), tree) << document;
    }
}

TEST_F(HdoXml, HandsBackTheRootName) {
    Node root;
    // The root's tag is not part of the tree, so it is handed back as a separate text, which the
    // caller has to take over.
    char* name = nullptr;
    ASSERT_OK(vorn_hdo_from_xml("<?xml version=\"1.0\"?><RESPONSES x=\"1\"/>", root.out(), &name));
    EXPECT_EQ(support::take_text(name), "RESPONSES");
    const char* value = nullptr;
    ASSERT_OK(vorn_hdo_attr_get(root.get(), "x", &value));
    EXPECT_STREQ(value, "1");
}

TEST_F(HdoXml, ADocumentCutBeforeItsRootEndsIsRefused) {
    // Two documents with open elements, an empty one and one with nothing but a comment: all give
    // the code of a syntax error and no tree.
    for (const char* document : {"<R><A>1</A>", "<R><A>", "", "<!-- only -->"}) {
        Node root;
        EXPECT_RESULT(vorn_hdo_from_xml(document, root.out(), nullptr), 0x900C0120) << document;
        EXPECT_FALSE(read_stream(document, nullptr, 0x900C0120));
    }
    Node root;
    EXPECT_RESULT(vorn_hdo_from_xml("<R><A></B></R>", root.out(), nullptr), 0x900C0120);
}

TEST_F(HdoXml, BytesBehindTheDocumentStayInTheStream) {
    // The reader must stop at the root's end tag, so that whoever owns the stream can go on with
    // the bytes behind it.
    auto stream = support::source_of("<R><A>1</A></R>rest", 4);
    Node root;
    ASSERT_OK(vorn_hdo_from_xml_stream(stream.get(), nullptr, root.out(), nullptr));
    EXPECT_EQ(support::rest_of(stream.get()), "rest");
}

// Renames TRACK to SONG at its start, drops SKIP with all it holds, and at the end renames CREDIT nodes to PERSON and
// drops DROP nodes.
void rename(const char* element, vorn_hdo_node* node, const char** name) {
    // A string, so that == compares the characters and not the pointers. A null node tells the
    // call at an element's start from the one at its end.
    const std::string tag = element;
    if (!node && tag == "TRACK") *name = "SONG";
    if (!node && tag == "SKIP") *name = nullptr;
    if (node && tag == "CREDIT") *name = "PERSON";
    if (node && tag == "DROP") *name = nullptr;
}

TEST_F(HdoXml, TheCallbackRenamesAndDropsElements) {
    // CREDIT gets its new name at its end, before the real PERSON opens, so its node comes first
    // in that group. P loses its sole child and stays as an empty node with its attribute. The
    // text "t" behind the nested X goes with SKIP.
    Node root = read_stream(R"(<R><TRACK><T>1</T></TRACK><SKIP a="1"><X><Y>2</Y></X>t</SKIP><CREDIT><N>a</N></CREDIT>)"
                            R"(<PERSON><N>b</N></PERSON><DROP><N>c</N></DROP><V>3</V><P k="1"><SKIP>s</SKIP></P></R>)",
                            rename);
    EXPECT_EQ(written(root.get()),
              R"(<R><V>3</V><SONG><T>1</T></SONG><PERSON><N>a</N></PERSON><PERSON><N>b</N></PERSON><P k="1"/></R>)");
}

TEST_F(HdoXml, WritesIndentedWithADeclaration) {
    Node root = new_node();
    ASSERT_OK(vorn_hdo_attr_set(root.get(), "v", "1"));
    // Set to an empty text, this attribute does not appear in the written document.
    ASSERT_OK(vorn_hdo_attr_set(root.get(), "empty", ""));
    Node child = new_node();
    ASSERT_OK(vorn_hdo_child_add(root.get(), "E", child.get(), 0));
    ASSERT_OK(vorn_hdo_value_add_string(child.get(), "T", "a<b&\"c", 0, nullptr));
    // Added after E but written before it, because values precede nodes. Without a text it comes
    // out as "<S/>".
    ASSERT_OK(vorn_hdo_value_add_string(root.get(), "S", nullptr, 0, nullptr));
    char* text = nullptr;
    ASSERT_OK(vorn_hdo_render_xml(root.get(), "REQUESTS", 1, 1, &text));
    EXPECT_EQ(support::take_text(text),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<REQUESTS v=\"1\">\n  <S/>\n  <E>\n"
              "    <T>a&lt;b&amp;&quot;c</T>\n  </E>\n</REQUESTS>\n");
    // A string without text reads back as an empty node.
    Node again = read_xml(written(root.get()).c_str());
    Node s;
    EXPECT_OK(vorn_hdo_child_get(again.get(), "S", 0, s.out()));
}

TEST_F(HdoXml, FailuresLeaveNothingAllocated) {
    const std::string document =
        R"(<R k="v" l="w"><A a="1" b="2">x</A><B><C>1</C><D/><E x="y"/></B><F>text</F><F>more</F></R>)";
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        Node root;
        const vorn_result result = vorn_hdo_from_xml(document.c_str(), root.out(), nullptr);
        // A run may also succeed, but a failure has to be that of refused memory and not, say, a
        // syntax error.
        if (result != 0) {
            EXPECT_RESULT(result, 0x90110002);
        }
    });
    Node root = read_xml(document.c_str());
    support::refuse_each_allocation([&](const support::allocator::Refusal&) {
        char* text = nullptr;
        const vorn_result result = vorn_hdo_render_xml(root.get(), "R", 1, 1, &text);
        if (result == 0) {
            // The written text belongs to the caller and goes back through the tree's own free
            // function.
            vorn_hdo_free(text);
        } else {
            // Compares the low half of the code alone: 0x90110002 leaves 0x0002, whatever the
            // upper half says.
            EXPECT_EQ(result & 0xFFFF, 0x0002U);
        }
    });
}

}  // namespace
