#include "runtime/xml/render.h"

#include <string>

#include "support/reports.h"
#include "tree.h"

namespace {

using namespace std::string_view_literals;
using support::binary;
using support::Element;
using support::element;
using support::rendered;
using support::take_text;
using support::with_children;
using testing::EndsWith;

struct XmlRender : support::Fixture {
    XmlRender() : Fixture({vorn::steps::xml}) {}

    vorn::Block<char> buffer;
    uint64_t size = 0;

    vorn_result render_binary(const vorn_xml_element* root) {
        return vorn_xml_render_binary(root, false, false, false, buffer.out(), &size);
    }
};

TEST_F(XmlRender, LaysOutAsItIsAskedTo) {
    const Element root = element("r", nullptr, element("a", "x"), element("n", nullptr, element("b")),
                                 element("m", "t", element("c"), element("d")),
                                 with_children(binary("y", "1"), element("e", nullptr, element("f"))));
    const struct {
        bool declaration, indent, newlines;
        const char* text;
    } cases[] = {
        {true, false, false,
         R"(<?xml version="1.0" encoding="UTF-8" ?>)"
         "<r><a>x</a><n><b/></n><m>t<c/><d/></m><y><![CDATA[1]]><e><f/></e></y></r>"},
        {false, true, false,
         "<r>  <a>x</a>  <n>    <b/>  </n>  <m>t<c/>    <d/>  </m>  <y><![CDATA[1]]><e>      <f/>    </e>  </y></r>"},
        {false, false, true,
         "<r>\n<a>x</a>\n<n>\n<b/>\n</n>\n<m>t<c/>\n<d/>\n</m>\n<y><![CDATA[1]]><e>\n<f/>\n</e>\n</y>\n</r>\n"},
        {true, true, true, R"(<?xml version="1.0" encoding="UTF-8" ?>
<r>
  <a>x</a>
  <n>
    <b/>
  </n>
  <m>t<c/>
    <d/>
  </m>
  <y><![CDATA[1]]><e>
      <f/>
    </e>
  </y>
</r>
)"},
    };
    for (const auto& [declaration, indent, newlines, text] : cases) {
        EXPECT_EQ(take_text(vorn_xml_render(root.get(), declaration, indent, newlines)), text);
    }
}

TEST_F(XmlRender, IndentsToAnyDepthFromTheElementItIsGiven) {
    Element tree = element("leaf");
    for (int depth = 0; depth < 40; ++depth) tree = element("a", nullptr, std::move(tree));
    const vorn_xml_element* inner = tree.get();
    const Element outer = element("outer", "text", std::move(tree), element("sibling"));

    const std::string text = take_text(vorn_xml_render(inner, false, true, true));
    EXPECT_THAT(text, testing::HasSubstr("\n" + std::string(80, ' ') + "<leaf/>\n"));
    EXPECT_THAT(text, EndsWith("\n  </a>\n</a>\n"));
}

// Valid UTF-8 passes byte for byte; what is none becomes U+FFFD, in values and attributes alike.
TEST_F(XmlRender, EscapesFiveCharactersInValuesAndReplacesWhatIsNoUtf8) {
    const Element root = element("a:b", "<a>&'\"\t\xFF.\xC3\xA9\xEF\xBF\xBE");
    EXPECT_OK(vorn_xml_element_set_attribute(root.get(), "k-1", "'<&>\"\xE9\xF0\x9F\x8E\xB8"));
    EXPECT_EQ(
        rendered(root),
        "<a:b k-1=\"&apos;&lt;&amp;&gt;&quot;\xEF\xBF\xBD\xF0\x9F\x8E\xB8\">&lt;a&gt;&amp;&apos;&quot;\t\xEF\xBF\xBD."
        "\xC3\xA9\xEF\xBF\xBD</a:b>");
}

TEST_F(XmlRender, BinaryValueKeepsItsZeroBytesAndStaysInsideCdata) {
    ASSERT_OK(render_binary(binary("b", "\0]]><x/>"sv).get()));
    EXPECT_EQ(std::string_view(buffer.get(), size + 1), "<b><![CDATA[\0]]]]><![CDATA[><x/>]]></b>\0"sv);
}

TEST_F(XmlRender, LackOfMemoryGivesNoPartOfTheText) {
    const std::string value(3000, '&');
    for (const Element& root : {element("small"), element("big", value.c_str())}) {
        const std::string whole = rendered(root);
        support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
            const vorn_result result = render_binary(root.get());
            if (result != 0) {
                EXPECT_TRUE(refusal.happened());
                EXPECT_RESULT(result, 0x900C0002);
            }
            EXPECT_EQ(take_text(buffer.take()), result == 0 ? whole : "<NULL>");
        });
    }
}

TEST_F(XmlRender, NeedsAnElementAndThePackage) {
    const Element root = element("r");
    EXPECT_EQ(rendered(Element()), "<NULL>");
    EXPECT_RESULT(render_binary(nullptr), 0x900C0001);
    EXPECT_RESULT(vorn_xml_render_binary(root.get(), false, false, false, nullptr, &size), 0x900C0001);

    ASSERT_OK(vorn_memory_initialize());
    ASSERT_OK(vorn_xml_shutdown());
    EXPECT_EQ(rendered(root), "<NULL>");
    EXPECT_RESULT(render_binary(root.get()), 0x900C0007);
    ASSERT_OK(vorn_xml_initialize());
    ASSERT_OK(vorn_memory_shutdown());
}

TEST_F(XmlRender, LogsItsMetrics) {
    const Element root = element("r");
    support::Reports reports;
    rendered(root);
    EXPECT_OK(render_binary(root.get()));
    EXPECT_THAT(reports.take(), testing::ElementsAre(EndsWith("|xml render|5|0x00000000|"),
                                                     EndsWith("|xml render binary|4|0x00000000|")));
}

}  // namespace
