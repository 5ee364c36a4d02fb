#include <string>
#include <vector>

#include "support/reports.h"
#include "support/source.h"
#include "tree.h"

namespace {

using namespace support;

using Xml = Hdo2;

TEST_F(Xml, WritesElementsByteForByte) {
    Node s = make_node("S");
    ASSERT_OK(vorn_hdo2_attr_set(s.get(), "v", "1"));
    ASSERT_OK(vorn_hdo2_child_add(s.get(), make_node("E", "x").get()));

    EXPECT_EQ(render(s.get(), true, true),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<S v=\"1\">\n  <E>x</E>\n</S>\n");
    EXPECT_EQ(render(s.get()), R"(<S v="1"><E>x</E></S>)");
    EXPECT_EQ(render(s.get(), true, false), R"(<?xml version="1.0" encoding="UTF-8" ?><S v="1"><E>x</E></S>)");

    Node empty = make_node("N");
    EXPECT_EQ(render(empty.get()), "<N/>");
    ASSERT_OK(vorn_hdo2_attr_set(empty.get(), "a", "b"));
    EXPECT_EQ(render(empty.get(), false, true), "<N a=\"b\"/>\n");

    // The value comes right behind ">", the children on lines of their own.
    Node both = make_node("B", "text");
    Node middle = make_node("M");
    ASSERT_OK(vorn_hdo2_child_add(middle.get(), make_node("L", "1").get()));
    ASSERT_OK(vorn_hdo2_child_add(both.get(), middle.get()));
    EXPECT_EQ(render(both.get(), false, true), "<B>text\n  <M>\n    <L>1</L>\n  </M>\n</B>\n");
}

TEST_F(Xml, EscapesTextsAndKeepsEveryWellFormedCharacter) {
    const struct {
        const char *value, *text, *attribute;  // as written in a value and in an attribute
    } cases[] = {
        {"a<b&\"c", "a&lt;b&amp;&quot;c", "a&lt;b&amp;&quot;c"},
        {"it's > that", "it&apos;s &gt; that", "it&apos;s &gt; that"},
        {"\xC3\xA9\xE2\x82\xAC \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF",
         "\xC3\xA9\xE2\x82\xAC \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF",
         "\xC3\xA9\xE2\x82\xAC \xF0\x9F\x8E\xB5 \xF4\x8F\xBF\xBF"},
        // What a parser would read as other bytes, and control bytes, as references.
        {"a\r\nb\tc", "a&#13;\nb\tc", "a&#13;&#10;b&#9;c"},
        {"\x01x\x1F", "&#1;x&#31;", "&#1;x&#31;"},
        // The reader passes blanks in front of a text.
        {" \t\nx ", "&#32;&#9;&#10;x ", " &#9;&#10;x "},
        // What is no character becomes U+FFFD, and the text goes on.
        {"ok\xF0\x9F\x8E then", "ok\xEF\xBF\xBD then", "ok\xEF\xBF\xBD then"},
        {"a\xFF&", "a\xEF\xBF\xBD&amp;", "a\xEF\xBF\xBD&amp;"},
        {"\xEF\xBF\xBE", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const auto& [value, text, attribute] : cases) {
        Node node = make_node("V", value);
        ASSERT_OK(vorn_hdo2_attr_set(node.get(), "a", value));
        const std::string written = render(node.get());
        EXPECT_EQ(written, std::string("<V a=\"") + attribute + "\">" + text + "</V>") << value;
    }
}

// The library's reader gives back every valid text as it was written. Records written before, with the bytes as they
// stood, still read as they did.
TEST_F(Xml, ReadsBackEveryTextAsItWasWritten) {
    for (const char* value : {"a\r\nb\tc\r", "\t lead\n", "  ", "\x01\x02x\x1F", "\xF0\x9F\x8E\xB5\r&"}) {
        Node node = make_node("V", value);
        ASSERT_OK(vorn_hdo2_attr_set(node.get(), "a", value));
        const std::string written = render(node.get());
        const Node back = read(written);
        ASSERT_TRUE(back) << written;
        EXPECT_EQ(outline(back.get()), outline(node.get())) << written;
    }
    const Node stored = read("<V a=\"x\ny\tz\">1\r\n2</V>");
    ASSERT_TRUE(stored);
    EXPECT_EQ(outline(stored.get()), "V{a=x\ny\tz}=1\r\n2");
}

TEST_F(Xml, WritesOtherValuesAsNumbersAndSplitSections) {
    Node node = make_node("N");
    ASSERT_OK(vorn::hdo2::set_value(node.get(), vorn::hdo2::ValueType::integer, nullptr, 18446744073709551615ULL));
    EXPECT_EQ(render(node.get()), "<N>18446744073709551615</N>");

    const std::string bytes("a]]>b\0c", 7);
    ASSERT_OK(vorn::hdo2::set_value(node.get(), vorn::hdo2::ValueType::binary, bytes.data(), bytes.size()));
    EXPECT_EQ(render(node.get()), std::string("<N><![CDATA[a]]]]><![CDATA[>b\0c]]></N>", 38));

    EXPECT_RESULT(vorn::hdo2::set_value(node.get(), static_cast<vorn::hdo2::ValueType>(9), "x", 1), invalid_argument);
    EXPECT_EQ(render(node.get()), "<N/>");
}

TEST_F(Xml, ReadsEachElementIntoANode) {
    const struct {
        const char *document, *outline;
    } cases[] = {
        {R"(<S><E a="1">t</E><F/></S>)", "S(E{a=1}=t,F)"},
        {"<R>t</R>", "R=t"},
        {R"(<R a="&lt;&amp;" b="x"/>)", "R{a=<&,b=x}"},
        {R"(<R a="1" A="2"><x>&amp;</x></R>)", "R{a=2}(x=&)"},
        // Children of a name come together.
        {"<R><A>1</A><B>2</B><A>3</A></R>", "R(A=1,A=3,B=2)"},
        // An end tag closes its own element: C stays under R, and S's attribute with S.
        {"<R><A><B>1</B>x</A><C/></R>", "R(A(B=1,B=x),C)"},
        {R"(<S k="1">a<E>b</E></S>)", "S{k=1}=a(E=b)"},
        {R"(<r><e k="v"></e></r>)", "r(e{k=v})"},
    };
    for (const auto& [document, expected] : cases) {
        const Node root = read(document);
        ASSERT_TRUE(root) << document;
        EXPECT_EQ(outline(root.get()), expected) << document;
        EXPECT_EQ(root->parent, nullptr);
    }
}

TEST_F(Xml, KeepsATextInlineInItsNode) {
    const Node root = read("<R><E>abc</E></R>");
    vorn_hdo2_node* child = nullptr;
    ASSERT_OK(vorn::hdo2::child_at(root.get(), 0, &child));
    EXPECT_EQ(child->value_data, child->inline_buffer());
    EXPECT_STREQ(child->value_data, "abc");
}

TEST_F(Xml, ReadsBackWhatItWrites) {
    const std::string document =
        "<STATS><SDK_INFO sdk=\"3.6\" os=\"l&amp;x\"/><CLIENT_ID>12-ab</CLIENT_ID><EVENT "
        "type=\"t\"><OCCURRENCE n=\"1\">&lt;x&gt; \xF0\x9F\x8E\xB5</OCCURRENCE><OCCURRENCE/></EVENT></STATS>";
    // Stored records are read with their NUL.
    Node root;
    ASSERT_OK(vorn_hdo2_from_xml(document.c_str(), document.size() + 1, root.out()));
    EXPECT_EQ(render(root.get()), document);
    const Node again = read(render(root.get(), true, true));
    EXPECT_EQ(render(again.get()), document);
}

TEST_F(Xml, ACutOrEmptyDocumentIsASyntaxError) {
    vorn_hdo2_node* root = nullptr;
    for (const std::string document : {"<R><A>1</A>", "<R>", "   ", "<!-- only -->", "<R><A>x</A></R"}) {
        EXPECT_RESULT(vorn_hdo2_from_xml(document.data(), document.size(), &root), syntax_error) << document;
        const auto stream = source_of(document, 2);
        EXPECT_RESULT(vorn_hdo2_from_xml_stream(stream.get(), &root), syntax_error) << document;
    }
    EXPECT_RESULT(vorn_hdo2_from_xml("<R/>", 0, &root), invalid_argument);
    EXPECT_EQ(root, nullptr);

    // The parser ends a cut stream without complaint: the reader does.
    const auto cut = source_of("<R><A>");
    Reports reports;
    EXPECT_RESULT(vorn_hdo2_from_xml_stream(cut.get(), &root), syntax_error);
    EXPECT_THAT(reports.take(), testing::ElementsAre("vorn_hdo2_xml.cpp: 0x900C0120"));
    EXPECT_RESULT(vorn_hdo2_from_xml(nullptr, 4, &root), invalid_argument);
    EXPECT_RESULT(vorn_hdo2_from_xml_stream(nullptr, &root), invalid_argument);
    EXPECT_EQ(root, nullptr);
}

TEST_F(Xml, ReadsOneDocumentFromAStreamAndLeavesTheRest) {
    const auto stream = source_of(R"(<R><A k="v">text</A></R><next/>)", 3);
    Node root;
    ASSERT_OK(vorn_hdo2_from_xml_stream(stream.get(), root.out()));
    EXPECT_EQ(outline(root.get()), "R(A{k=v}=text)");
    EXPECT_EQ(rest_of(stream.get()), "<next/>");
}

TEST_F(Xml, EachRefusedAllocationLeavesNothing) {
    const std::string document = R"(<R a="1"><A k="v" l="w">text that is long</A><B/>tail<C><D>d</D></C></R>)";
    refuse_each_allocation([&](const allocator::Refusal&) {
        vorn_hdo2_node* root = nullptr;
        const vorn_result read = vorn_hdo2_from_xml(document.data(), document.size(), &root);
        if (read != 0) {
            EXPECT_RESULT(read, no_memory);
            return;
        }
        const Node held(root);
        char* text = nullptr;
        uint64_t length = 0;
        const vorn_result written = vorn_hdo2_render_xml(root, &text, &length, true, true);
        if (written == 0) {
            EXPECT_EQ(take_text(text).size(), length);
        } else {
            EXPECT_TRUE(vorn_not_found(written) || vorn_failed(written));
            EXPECT_EQ(text, nullptr);
        }
    });
}

TEST_F(Xml, RefusesWhatIsNoNode) {
    char* text = nullptr;
    uint64_t length = 0;
    uint32_t not_a_node[32] = {7};
    EXPECT_RESULT(vorn_hdo2_render_xml(reinterpret_cast<vorn_hdo2_node*>(not_a_node), &text, &length, false, false),
                  wrong_magic);
    EXPECT_RESULT(vorn_hdo2_render_xml(nullptr, &text, &length, false, false), invalid_argument);
    EXPECT_RESULT(vorn_hdo2_render_xml(make_node("N").get(), &text, nullptr, false, false), invalid_argument);
}

}  // namespace
