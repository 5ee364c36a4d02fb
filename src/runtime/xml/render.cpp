/*
 * Turns a tree of elements into one text. Renderer walks the tree, writes each start tag and value
 * on the way down and each end tag on the way up, and gathers everything in one builder whose text
 * is handed over at the end. The builder and the depth belong to a single document, so both entry
 * points make a new Renderer for each call.
 */
#include "runtime/xml/render.h"

#include "runtime/core/metrics.h"
#include "runtime/text/format.h"
#include "runtime/xml/escape.h"

VORN_SOURCE(xml, "vorn_xml_glue");

namespace {

class Renderer {
public:
    Renderer(bool indent, bool newlines) : indent_(indent), line_end_(newlines ? "\n" : "") {}

    vorn_result render(const vorn_xml_element& root, bool with_declaration, char** text, uint64_t* length) {
        if (with_declaration) append(vorn::xml::declaration, line_end_);
        write_tree(root);

        // Taken before detach gives the text away; the caller's length is set only once that has
        // worked.
        const uint64_t written = out_.view().size();
        if (out_.detach(text) != vorn::ok) return VORN_FAIL(out_of_memory);
        *length = written;
        return vorn::ok;
    }

private:
    // Walks by the links, so that the depth of a tree costs no stack.
    void write_tree(const vorn_xml_element& root) {
        const vorn_xml_element* element = &root;
        for (;;) {
            open(*element);
            if (!element->children.empty()) {
                element = element->children.first();
                ++depth_;
                continue;
            }
            // Closes a leaf, then each parent whose last child has just been closed. In
            // <a><b/><c/></a>, closing b leads on to c; closing c takes depth_ from 1 to 0 and
            // closes a. The root is tested before its links, so a subtree can be rendered without
            // straying into its siblings.
            for (close(*element); element != &root && !element->sibling.next; close(*element)) {
                element = element->parent;
                --depth_;
            }
            if (element == &root) return;
            element = element->sibling.next;
        }
    }

    static bool has_content(const vorn_xml_element& element) {
        return !element.value.empty() || !element.children.empty();
    }

    // The start tag and the value.
    void open(const vorn_xml_element& element) {
        // Blanks between a value and the first child would become part of the value.
        const bool follows_value = depth_ != 0 && !element.sibling.previous && !element.parent->value.empty();
        if (!follows_value) indent();

        append("<", element.name);
        for (const vorn_xml_attribute& attribute : element.attributes) {
            vorn::xml::append_attribute(out_, attribute.name, attribute.value);
        }
        append(has_content(element) ? ">" : "/>");

        // A line end here would become part of the value. With newlines on, a value "x" and a
        // child b give "<a>x<b/>", and the first line end follows b.
        if (element.value.empty()) {
            append(line_end_);
        } else if (element.binary) {
            // The tokenizer of this package answers CDATA with unsupported, so its parser cannot
            // read such a value back.
            vorn::xml::append_cdata(out_, element.value);
        } else {
            vorn::xml::append_escaped(out_, element.value);
        }
    }

    void close(const vorn_xml_element& element) {
        // Behind a bare value, blanks would add to it. Relies on depth_ being back at this
        // element's level.
        if (!element.children.empty()) indent();
        if (has_content(element)) append("</", element.name, ">", line_end_);
    }

    void indent() {
        if (indent_) vorn::xml::append_indentation(out_, depth_);
    }

    void append(const auto&... pieces) { (out_.append(std::string_view(pieces)), ...); }

    bool indent_;
    std::string_view line_end_;
    // The level of the element being written; the root has 0 here, while the parser counts it as
    // 1.
    uint64_t depth_ = 0;
    vorn::TextBuilder<1024> out_;
};

}  // namespace

char* vorn_xml_render(const vorn_xml_element* element, bool with_declaration, bool indent, bool newlines) {
    if (!vorn_xml_running() || !element) return nullptr;

    const vorn::Stopwatch stopwatch;
    char* text = nullptr;
    uint64_t length = 0;
    Renderer(indent, newlines).render(*element, with_declaration, &text, &length);
    VORN_LOG_METRICS(stopwatch, "xml render", text ? length + 1 : 0, vorn::ok, "");
    return text;
}

vorn_result vorn_xml_render_binary(const vorn_xml_element* element, bool with_declaration, bool indent, bool newlines,
                                   char** buffer, uint64_t* size) {
    if (!vorn_xml_running()) return VORN_FAIL(not_initialized);
    if (!element || !buffer || !size) return VORN_FAIL(invalid_argument);

    const vorn::Stopwatch stopwatch;
    const vorn_result result = Renderer(indent, newlines).render(*element, with_declaration, buffer, size);
    // The size is read only on success, since a failed render leaves it unset.
    VORN_LOG_METRICS(stopwatch, "xml render binary", result == vorn::ok ? *size : 0, result, "");
    return result;
}
