// What the renderer writes, as an independent parser reads it.
#include <expat.h>

#include <string>

#include "tree.h"

namespace {

using support::element;

struct XmlReadByExpat : support::Fixture {
    XmlReadByExpat() : Fixture({vorn::steps::xml}) {}

    // Each element as "(name key=value:content)".
    static std::string read(const support::Element& root) {
        const std::string document = support::take_text(vorn_xml_render(root.get(), true, false, false));
        std::string seen;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &seen);
        XML_SetElementHandler(
            parser,
            [](void* out, const char* name, const char** attributes) {
                std::string tag = name;
                for (; *attributes; attributes += 2) tag.append(" ").append(attributes[0]).append("=") += attributes[1];
                static_cast<std::string*>(out)->append("(").append(tag).append(":");
            },
            [](void* out, const char*) { static_cast<std::string*>(out)->append(")"); });
        XML_SetCharacterDataHandler(
            parser, [](void* out, const char* text, int n) { static_cast<std::string*>(out)->append(text, n); });
        EXPECT_EQ(XML_Parse(parser, document.data(), document.size(), true), XML_STATUS_OK) << document;
        XML_ParserFree(parser);
        return seen;
    }
};

TEST_F(XmlReadByExpat, EveryValueComesBackAsItWasGiven) {
    for (const std::string value : {"plain", "<a href=\"x\">'&amp;'</a>", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", "]]>",
                                    "]]]>]]>>", "a]]><injected/><![CDATA[", "]]", "]"}) {
        const auto root = element("r", nullptr, element("t", value.c_str(), element("e")), support::binary("b", value));
        EXPECT_OK(vorn_xml_element_set_attribute(root.get(), "k", value.c_str()));
        EXPECT_EQ(read(root), "(r k=" + value + ":(t:" + value + "(e:))(b:" + value + "))");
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
