// What a standard parser reads of the trees' XML.
#include <string>

#include "support/expat_reader.h"
#include "tree.h"

namespace {

using namespace support;

using XmlForParsers = Hdo2;

// Every text without control bytes comes back whole, the carriage return and an attribute's line break and tab too.
TEST_F(XmlForParsers, AStandardParserReadsBackEachTextAsItWasWritten) {
    for (const char* value : {"a\r\nb\tc\r", "\t lead\n", "  ", "\xF0\x9F\x8E\xB5\r&<\"'>"}) {
        Node node = make_node("V", value);
        ASSERT_OK(vorn_hdo2_attr_set(node.get(), "a", value));
        const std::string written = render(node.get());
        EXPECT_EQ(read_by_expat(written, "UTF-8"), "(V a=" + std::string(value) + ":" + value + ")") << written;
    }
}

}  // namespace
