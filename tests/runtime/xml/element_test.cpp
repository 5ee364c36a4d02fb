#include "runtime/xml/element.h"

#include "tree.h"

namespace {

using support::binary;
using support::Element;
using support::element;
using support::rendered;

struct XmlElement : support::Fixture {
    XmlElement() : Fixture({vorn::steps::xml}) {}
};

TEST_F(XmlElement, NeedsANameAndTakesAnEmptyValueForNone) {
    EXPECT_FALSE(element(nullptr));
    EXPECT_FALSE(element("", "text"));
    EXPECT_FALSE(binary("", "bytes"));

    const struct {
        Element made;
        const char *value, *text;
    } cases[] = {
        {Element(vorn_xml_element_create("e")), nullptr, "<e/>"},
        {element("e", ""), nullptr, "<e/>"},
        {element("e", "\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80", "<e>\xF0\x9F\x98\x80</e>"},
        {Element(vorn_xml_element_create_n("e", "text", 2)), "te", "<e>te</e>"},
        {Element(vorn_xml_element_create_n("e", "te\0t", 4)), "te", "<e>te</e>"},
        {Element(vorn_xml_element_create_n("e", "text", 0)), nullptr, "<e/>"},
        {Element(vorn_xml_element_create_n("e", nullptr, 2)), nullptr, "<e/>"},
        {binary("e", "<b>"), nullptr, "<e><![CDATA[<b>]]></e>"},
        {binary("e", ""), nullptr, "<e/>"},
    };
    for (const auto& [made, value, text] : cases) {
        EXPECT_STREQ(vorn_xml_element_value(made.get()), value) << text;
        EXPECT_EQ(rendered(made), text);
    }
}

TEST_F(XmlElement, ReplacedAttributeMovesToTheEndAndAnEmptyValueRemovesIt) {
    const Element e = element("e");
    EXPECT_OK(vorn_xml_element_set_attribute(e.get(), "x", "1"));
    EXPECT_OK(vorn_xml_element_set_attribute(e.get(), "y", "2"));
    EXPECT_OK(vorn_xml_element_set_attribute_int(e.get(), "X", INT32_MIN));
    EXPECT_OK(vorn_xml_element_set_attribute_int(e.get(), "x", 0));
    EXPECT_EQ(rendered(e), R"(<e y="2" X="-2147483648" x="0"/>)");
    EXPECT_EQ(vorn_xml_element_attribute_count(e.get()), 3u);

    EXPECT_OK(vorn_xml_element_set_attribute(e.get(), "x", ""));
    EXPECT_OK(vorn_xml_element_set_attribute(e.get(), "X", nullptr));
    EXPECT_OK(vorn_xml_element_set_attribute(e.get(), "absent", nullptr));
    EXPECT_RESULT(vorn_xml_element_set_attribute(e.get(), "", "1"), 0x900C0001);
    EXPECT_RESULT(vorn_xml_element_set_attribute(nullptr, "x", "1"), 0x900C0001);
    {
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(vorn_xml_element_set_attribute(e.get(), "y", "3"), 0x900C0002);
        EXPECT_FALSE(element("e"));
    }
    EXPECT_EQ(rendered(e), R"(<e y="2"/>)");
}

TEST_F(XmlElement, ChildHasOneParent) {
    const Element parent = element("p", nullptr, element("a")), other = element("o");
    vorn_xml_element* child = element("b", nullptr, element("c")).take();
    EXPECT_RESULT(vorn_xml_element_add_child(nullptr, child), 0x900C0001);
    EXPECT_RESULT(vorn_xml_element_add_child(child, nullptr), 0x900C0001);
    EXPECT_RESULT(vorn_xml_element_add_child(child, child), 0x900C0001);
    EXPECT_OK(vorn_xml_element_add_child(parent.get(), child));
    EXPECT_RESULT(vorn_xml_element_add_child(other.get(), child), 0x900C0001);
    EXPECT_EQ(vorn_xml_element_child_count(parent.get()), 2u);

    vorn_xml_element_free(child);
    EXPECT_EQ(vorn_xml_element_child_count(parent.get()), 1u);
    EXPECT_EQ(rendered(parent), "<p><a/></p>");
}

TEST_F(XmlElement, DepthCostsNoStack) {
    constexpr size_t depth = 300'000;
    Element tree = element("a");
    for (size_t i = 0; i < depth; ++i) tree = element("a", nullptr, std::move(tree));
    EXPECT_EQ(rendered(tree).size(), depth * 7 + 4);
}

}  // namespace
