// What the renderer writes, as an independent parser reads it.
#include <string>

#include "support/expat_reader.h"
#include "tree.h"

namespace {

using support::element;

struct XmlReadByExpat : support::Fixture {
    XmlReadByExpat() : Fixture({vorn::steps::xml}) {}

    // Each element as "(name key=value:content)".
    static std::string read(const support::Element& root) {
        const std::string document = support::take_text(vorn_xml_render(root.get(), true, false, false));
        const auto seen = support::read_by_expat(document);
        EXPECT_TRUE(seen) << document;
        return seen.value_or("");
    }
};

TEST_F(XmlReadByExpat, EveryValueComesBackAsItWasGiven) {
    for (const std::string value : {"plain", "<a href=\"x\">'&amp;'</a>", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "]]>",
                                    "]]]>]]>>", "a]]><injected/><![CDATA[", "]]", "]"}) {
        const auto root = element("r", nullptr, element("t", value.c_str(), element("e")), support::binary("b", value));
        EXPECT_OK(vorn_xml_element_set_attribute(root.get(), "k", value.c_str()));
        EXPECT_EQ(read(root), std::string("(r k=")
                                  .append(value)
                                  .append(":(t:")
                                  .append(value)
                                  .append("(e:))(b:")
                                  .append(value)
                                  .append("))"));
    }
}

TEST_F(XmlReadByExpat, LineBreaksTabsAndCarriageReturnsComeBackInTextsAndAttributes) {
    const std::string value = "two\r\nlines\tand\rreturns\n";
    const auto root = element("r", nullptr, element("t", value.c_str()));
    EXPECT_OK(vorn_xml_element_set_attribute(root.get(), "k", value.c_str()));
    EXPECT_EQ(read(root), "(r k=" + value + ":(t:" + value + "))");
}

TEST_F(XmlReadByExpat, OtherControlBytesBecomeReplacementCharacters) {
    const auto root = element("r", nullptr,
                              element("t",
                                      "bell\x07"
                                      "end\x1F"));
    EXPECT_OK(vorn_xml_element_set_attribute(root.get(), "k", "\x01x"));
    EXPECT_EQ(read(root),
              "(r k=\xEF\xBF\xBDx:(t:bell\xEF\xBF\xBD"
              "end\xEF\xBF\xBD))");
}

}  // namespace
