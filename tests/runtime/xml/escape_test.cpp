#include "runtime/xml/escape.h"

#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using namespace std::string_view_literals;

struct XmlUnescape : support::Fixture {
    XmlUnescape() : Fixture({vorn::steps::xml}) {}

    char* buffer = nullptr;
    uint64_t size = 0;
};

TEST_F(XmlUnescape, DecodesReferencesAndLeavesOtherAmpersands) {
    const struct {
        std::string_view text, decoded;
    } cases[] = {
        {"a&amp;b&#65;&#x42;&foo;", "a&bAB&foo;"},
        {"&lt;&gt;&apos;&quot;&amp;lt;", "<>'\"&lt;"},
        {"&LT;&#X41;&#4a;&#x4g;&# 1;&&lt", "&LT;&#X41;&#4a;&#x4g;&# 1;&&lt"},
        {"&#&#65;&#65", "&#A&#65"},
        {"&#x7f;&#x80;&#x7Ff;&#x800;&#65535;", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"&#x1F600;&#x200000;&#x7FFFFFFF;", "\xF0\x9F\x98\x80\xF8\x88\x80\x80\x80\xFD\xBF\xBF\xBF\xBF\xBF"},
        {"a&#x80000000;&#x100000041;b", "ab"},
        {"&#;a&#x;&#;", "\0a\0&#;"sv},
        {"&", "&"},
    };
    for (const auto& [text, decoded] : cases) {
        std::vector<char> bytes(text.begin(), text.end());
        size = 0;
        ASSERT_OK(vorn_xml_unescape(bytes.data(), bytes.size(), &buffer, &size));
        const vorn::Block<char> block(buffer);
        EXPECT_EQ(std::string_view(buffer, size), decoded);
        EXPECT_EQ(buffer[size], '\0');

        const uint64_t in_place = vorn::xml::unescape({bytes.data(), bytes.size()}, bytes.data());
        EXPECT_EQ(std::string_view(bytes.data(), in_place), decoded);
    }
}

TEST_F(XmlUnescape, FillsACallersBufferButNeverGrowsIt) {
    char storage[] = "......";
    buffer = storage;
    size = 5;
    EXPECT_RESULT(vorn_xml_unescape("&lt;a", 5, &buffer, &size), 0x900C0008);
    EXPECT_OK(vorn_xml_unescape("", 0, &buffer, &size));
    EXPECT_OK(vorn_xml_unescape(nullptr, 2, &buffer, &size));
    EXPECT_STREQ(storage, "......");

    EXPECT_OK(vorn_xml_unescape("&lt;a", 4, &buffer, &size));
    EXPECT_STREQ(storage, "<");
    EXPECT_EQ(buffer, storage);
    EXPECT_EQ(size, 5u);
}

TEST_F(XmlUnescape, FailuresHandNothingOut) {
    EXPECT_RESULT(vorn_xml_unescape("a", 1, nullptr, &size), 0x900C0001);
    EXPECT_RESULT(vorn_xml_unescape("a", 1, &buffer, nullptr), 0x900C0001);
    {
        const support::allocator::Refusal refusal;
        EXPECT_RESULT(vorn_xml_unescape("a", 1, &buffer, &size), 0x900C0002);
    }
    stop_packages();
    EXPECT_RESULT(vorn_xml_unescape("a", 1, &buffer, &size), 0x900C0007);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
}

}  // namespace
