// A document reads into the same second-generation tree from a buffer as from a stream, and what that tree writes reads
// back into a tree that writes the same text; with line breaks it reads back too.
#include <string>

#include "datatree/hdo2/node.h"
#include "support/source.h"
#include "support/target.h"

namespace {

using Tree = vorn::Ref<vorn_hdo2_node>;

// The text of a tree, or empty when it cannot be written.
std::string written(const Tree& tree, bool line_breaks) {
    char* text = nullptr;
    uint64_t length = 0;
    if (vorn_hdo2_render_xml(tree.get(), &text, &length, line_breaks, line_breaks) != vorn::ok) return {};
    std::string copy(text, length);
    vorn_hdo2_free(text);
    return copy;
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::hdo2, vorn::steps::stream) {
    if (input.empty()) return;

    Tree from_buffer, from_stream;
    const vorn_result buffer_read = vorn_hdo2_from_xml(input.data(), input.size(), from_buffer.out());
    const auto stream = support::source_of(input, 1 + std::hash<std::string_view>()(input) % 17);
    const vorn_result stream_read = vorn_hdo2_from_xml_stream(stream.get(), from_stream.out());
    FUZZ_CHECK(buffer_read == stream_read);
    if (buffer_read != vorn::ok) {
        FUZZ_CHECK(vorn_failed(buffer_read) && !from_buffer && !from_stream);
        return;
    }

    const std::string text = written(from_buffer, false);
    FUZZ_CHECK(!text.empty() && text == written(from_stream, false));

    // Writing replaces what is no UTF-8 and writes blanks in front of a value as references: what it wrote reads back
    // into a tree that writes the same text.
    Tree second;
    FUZZ_CHECK(vorn_hdo2_from_xml(text.data(), text.size(), second.out()) == vorn::ok);
    FUZZ_CHECK(written(second, false) == text);

    const std::string formatted = written(second, true);
    Tree formatted_again;
    FUZZ_CHECK(vorn_hdo2_from_xml(formatted.data(), formatted.size(), formatted_again.out()) == vorn::ok);
}
