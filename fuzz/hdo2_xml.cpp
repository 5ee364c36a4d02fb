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

// Whether every element and attribute has a name of the parser's dialect. The parser also takes a quoted token for an
// element's name, which the writer then writes bare.
bool plain_names(const vorn_hdo2_node* node) {
    const auto plain = [](std::string_view name) {
        return !name.empty() &&
               name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") == name.npos;
    };
    if (!plain(node->name_view())) return false;
    const char *name = nullptr, *value = nullptr;
    for (uint32_t i = 0; vorn::hdo2::attribute_at(node, i, &name, &value) == vorn::ok; ++i) {
        if (!plain(name)) return false;
    }
    for (uint32_t i = 0; i < node->child_total(); ++i) {
        if (!plain_names(node->child(i))) return false;
    }
    return true;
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
    if (!plain_names(from_buffer.get())) return;

    // Writing ends a text at a byte that is no UTF-8, and reading drops blanks in front of texts: from the second round
    // on, what is read writes the same text again.
    Tree second;
    FUZZ_CHECK(vorn_hdo2_from_xml(text.data(), text.size(), second.out()) == vorn::ok);
    const std::string second_text = written(second, false);
    Tree third;
    FUZZ_CHECK(vorn_hdo2_from_xml(second_text.data(), second_text.size(), third.out()) == vorn::ok);
    FUZZ_CHECK(written(third, false) == second_text);

    const std::string formatted = written(third, true);
    Tree formatted_again;
    FUZZ_CHECK(vorn_hdo2_from_xml(formatted.data(), formatted.size(), formatted_again.out()) == vorn::ok);
}
