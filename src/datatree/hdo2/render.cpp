// Writing a tree as XML, byte for byte as stored statistics records have it.
#include "datatree/hdo2/node.h"
#include "runtime/core/memory.h"
#include "runtime/text/format.h"
#include "runtime/text/string.h"
#include "runtime/xml/escape.h"

VORN_SOURCE(hdo, "vorn_hdo2_xml");

namespace vorn::hdo2 {
namespace {

using Text = TextBuilder<1024>;

// Escaped up to the NUL. The carriage return and, in an attribute, the line break and the tab are written as
// references, which parsers give back as those bytes; so is each control byte, which the library's own reader gives
// back as it was, as it reads the stored statistics records (XML 1.0 parsers refuse such a reference, as they refused
// the raw byte). Records written before, with those bytes as they stand, read as they always did.
void append_text(Text& out, const char* text, bool in_attribute) {
    xml::append_escaped(out, view_of(text), in_attribute, xml::Controls::referenced);
}

// The reader passes the blanks in front of a text as it passes indentation, so a value's own are written as references.
void append_string_value(Text& out, const char* text) {
    for (; *text == ' ' || *text == '\t' || *text == '\n'; ++text) out.printf("&#%u;", static_cast<uint32_t>(*text));
    append_text(out, text, false);
}

void append_value(Text& out, const vorn_hdo2_node* node) {
    switch (node->value_type) {
        case ValueType::none: break;
        case ValueType::string: append_string_value(out, node->value_data); break;
        case ValueType::integer: out.printf("%llu", node->value_size); break;
        case ValueType::binary: xml::append_cdata(out, {node->value_data, node->value_size}); break;
        case ValueType::external:
            out.printf("%p:%d bytes", node->value_data, static_cast<uint32_t>(node->value_size));
            break;
    }
}

// The element's start tag, its value and, when it has no children, its end.
void open_element(Text& out, const vorn_hdo2_node* node, uint32_t depth, bool line_breaks) {
    if (line_breaks) xml::append_indentation(out, depth);
    out.append('<');
    out.append(node->name_view());
    if (const Attributes* attributes = node->attributes) {
        for (uint32_t i = 0; i < attributes->count; ++i) {
            out.append(' ');
            out.append(attributes->entries[i].name);
            out.append("=\"");
            append_text(out, attributes->entries[i].value, true);
            out.append('"');
        }
    }
    if (node->value_size == 0 && !node->children) {
        out.append("/>");
        if (line_breaks) out.append('\n');
        return;
    }
    out.append('>');
    append_value(out, node);
    if (line_breaks && node->children) out.append('\n');
}

void close_element(Text& out, const vorn_hdo2_node* node, uint32_t depth, bool line_breaks) {
    if (line_breaks && node->children) xml::append_indentation(out, depth);
    out.append("</");
    out.append(node->name_view());
    out.append('>');
    if (line_breaks) out.append('\n');
}

struct Frame {
    const vorn_hdo2_node* node;
    names::Cursor next_child;
};

// Depth first without recursion: a tree built by attaching may be deeper than a thread's stack allows. Each node is
// locked while it is written, so that nobody changes it underneath.
vorn_result write(Text& out, const vorn_hdo2_node* top, bool line_breaks) {
    Block<Frame> frames;
    uint64_t depth = 0, capacity = 0;
    const auto enter = [&](const vorn_hdo2_node* node) {
        if (depth == capacity) {
            const uint64_t more = capacity < 16 ? 16 : capacity * 2;
            if (!resize(frames, more)) return false;
            capacity = more;
        }
        node->lock.lock();
        frames.get()[depth] = {node, {}};
        open_element(out, node, static_cast<uint32_t>(depth), line_breaks);
        ++depth;
        return true;
    };
    const auto leave_all = Finally([&] {
        while (depth != 0) frames.get()[--depth].node->lock.unlock();
    });

    if (!enter(top)) return VORN_FAIL(out_of_memory);
    while (depth != 0) {
        Frame& frame = frames.get()[depth - 1];
        const vorn_hdo2_node* node = frame.node;
        if (void* child = names::next(node->children, frame.next_child)) {
            if (!enter(child_of(child))) return VORN_FAIL(out_of_memory);
            continue;
        }
        --depth;
        if (node->value_size != 0 || node->children)
            close_element(out, node, static_cast<uint32_t>(depth), line_breaks);
        node->lock.unlock();
    }
    return ok;
}

}  // namespace
}  // namespace vorn::hdo2

vorn_result vorn_hdo2_render_xml(const vorn_hdo2_node* node, char** text, uint64_t* length, bool with_declaration,
                                 bool line_breaks) {
    if (!vorn::hdo2::running()) return VORN_FAIL(not_initialized);
    if (!node || !text || !length) return VORN_FAIL(invalid_argument);
    VORN_TRY(vorn::hdo2::check(node));

    vorn::hdo2::Text out;
    if (with_declaration) {
        out.append(vorn::xml::declaration);
        if (line_breaks) out.append("\r\n");
    }
    VORN_TRY(vorn::hdo2::write(out, node, line_breaks));
    VORN_TRY(out.result());
    uint64_t size = 0;
    VORN_TRY(out.detach(text, &size));
    *length = size == 0 ? 0 : size - 1;
    return vorn::ok;
}
