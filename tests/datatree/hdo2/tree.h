// What the tests of the second-generation tree share.
#pragma once

#include <string>

#include "datatree/hdo2/node.h"
#include "support/fixture.h"

namespace support {

inline constexpr vorn_result invalid_argument = 0x90110001;
inline constexpr vorn_result no_memory = 0x90110002;
inline constexpr vorn_result not_running = 0x90110007;
// Two codes for absence. In these tests not_found comes from a node that has no children or
// attributes at all, absent_in_table from one that has some but not the one asked for.
inline constexpr vorn_result not_found = 0x10110003;
inline constexpr vorn_result absent_in_table = 0x100D0003;
inline constexpr vorn_result wrong_magic = 0x90110321;
inline constexpr vorn_result late_update = 0x90110364;
inline constexpr vorn_result syntax_error = 0x900C0120;

struct Hdo2 : Fixture {
    Hdo2() : Fixture({vorn::steps::hdo2, vorn::steps::stream}) {}
};

using Node = vorn::Ref<vorn_hdo2_node>;

inline Node make_node(const char* name, const char* value = nullptr) {
    Node node;
    // A failure is recorded and the helper goes on, since a fatal assertion cannot be used in a
    // function that returns a value.
    EXPECT_OK(vorn_hdo2_create(name, node.out()));
    if (value) {
        EXPECT_OK(vorn_hdo2_value_set_string(node.get(), value));
    }
    return node;
}

// A tree as one line, read through the package's own look-ups: NAME{attribute=value,...}=value(child,child).
inline std::string outline(const vorn_hdo2_node* node) {
    std::string line(node->name_view());
    const char *name = nullptr, *value = nullptr;
    // Ends at the first index that is refused, so no count is needed beforehand.
    for (uint32_t i = 0; vorn::hdo2::attribute_at(node, i, &name, &value) == 0; ++i) {
        line.append(i == 0 ? "{" : ",").append(name).append("=").append(value);
    }
    if (node->attributes) line += "}";
    if (const char* text = vorn::hdo2::string_value(node, false)) line.append("=").append(text);
    vorn_hdo2_node* child = nullptr;
    for (uint32_t i = 0; vorn::hdo2::child_at(node, i, &child) == 0; ++i) {
        // Recurses once per level, so it suits shallow trees; the very deep tree is checked
        // through render.
        line.append(i == 0 ? "(" : ",").append(outline(child));
    }
    if (node->child_total() != 0) line += ")";
    return line;
}

inline std::string render(const vorn_hdo2_node* node, bool declaration = false, bool line_breaks = false) {
    char* text = nullptr;
    uint64_t length = 0;
    EXPECT_OK(vorn_hdo2_render_xml(node, &text, &length, declaration, line_breaks));
    // Built from the reported length, so a zero byte inside the text is kept.
    std::string rendered = text ? std::string(text, length) : "<NULL>";
    // Cross-checks the length against the text read as a C string, which ends at the first zero
    // byte: for "ab", zero, "c" the length is 4 and the size 2.
    EXPECT_EQ(take_text(text).size(), rendered.find('\0') == rendered.npos ? length : rendered.find('\0'));
    return rendered;
}

inline Node read(const std::string& document) {
    // Pointer and size are passed, so the parser is told where the document ends and need not look
    // for a terminator.
    Node root;
    EXPECT_OK(vorn_hdo2_from_xml(document.data(), document.size(), root.out())) << document;
    return root;
}

}  // namespace support
