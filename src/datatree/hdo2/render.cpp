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

// The bytes of one well-formed character, or 0. The runtime's UTF-8 stops at three bytes; these texts may hold four.
size_t character_length(const char* text) {
    if (const uint64_t four = vorn_utf_four_byte_length(text)) return static_cast<size_t>(four);
    const char* cursor = text;
    uint64_t length = 0;
    return vorn_utf_next_char(&cursor, &length) != 0 ? static_cast<size_t>(length) : 0;
}

// Escaped up to the NUL; a sequence that is no character ends the text.
void append_text(Text& out, const char* text) {
    const char* run = text;
    const char* cursor = text;
    while (*cursor) {
        const auto byte = static_cast<uint8_t>(*cursor);
        if (byte < 0x80) {
            if (const xml::Entity* entity = xml::entity_of[byte]) {
                out.append({run, static_cast<size_t>(cursor - run)});
                out.append(entity->reference);
                run = cursor + 1;
            }
            ++cursor;
            continue;
        }
        const size_t length = character_length(cursor);
        if (length == 0) break;
        cursor += length;
    }
    out.append({run, static_cast<size_t>(cursor - run)});
}

void append_value(Text& out, const vorn_hdo2_node* node) {
    switch (node->value_type) {
        case ValueType::none: break;
        case ValueType::string: append_text(out, node->value_data); break;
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
            append_text(out, attributes->entries[i].value);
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
