// Reading XML into a tree. Each element is one node, and a text element's node is one block with its text inline.
#include <cstring>

#include "datatree/hdo2/node.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/parser.h"

VORN_SOURCE(hdo, "vorn_hdo2_xml");

namespace vorn::hdo2 {
namespace {

// A text that is kept across events; it grows to twice what it must hold.
struct Scratch {
    Block<char> bytes;
    uint64_t length = 0;
    uint64_t capacity = 0;

    bool reserve(uint64_t size) {
        if (size <= capacity) return true;
        if (size > UINT64_MAX / 2 || !resize(bytes, 2 * size)) return false;
        capacity = 2 * size;
        return true;
    }
};

struct Reader {
    vorn_hdo2_node* root = nullptr;  // the reading's reference; the parents hold all others
    // The open elements, outermost first: each one's node, or NULL while it is not made yet.
    vorn_hdo2_node* open[xml::max_depth + 1] = {};
    uint32_t depth = 0;
    bool ended = false;  // the root element has ended

    Scratch name;  // of the element that started last
    // The attributes of the innermost open element until its node is made: name, NUL, value, NUL, for each.
    Scratch attributes;
    uint32_t attribute_count = 0;
    Block<Attribute> entries;
    uint32_t entry_capacity = 0;

    ~Reader() {
        if (root) release(root);
    }

    vorn_result give_attributes(vorn_hdo2_node* node) {
        if (attribute_count == 0) return ok;
        if (attribute_count > entry_capacity) {
            if (!resize(entries, attribute_count)) return VORN_FAIL(out_of_memory);
            entry_capacity = attribute_count;
        }
        const char* text = attributes.bytes.get();
        for (uint32_t i = 0; i < attribute_count; ++i) {
            const char* name_text = text;
            const char* value = name_text + std::strlen(name_text) + 1;
            text = value + std::strlen(value) + 1;
            entries.get()[i] = {name_text, value};
        }
        const uint32_t count = std::exchange(attribute_count, 0);
        attributes.length = 0;
        return store_attributes(node, entries.get(), count);
    }

    // A node named after the element that started last, under `parent` or as the root.
    vorn_result make(vorn_hdo2_node* parent, std::string_view text, vorn_hdo2_node** made) {
        vorn_hdo2_node* node = nullptr;
        VORN_TRY(allocate({name.bytes.get(), name.length}, text.empty() ? 0 : text.size() + 1, &node));
        vorn_result result = give_attributes(node);
        if (result == ok && !text.empty()) {
            const uint64_t length = xml::unescape(text, node->inline_buffer());
            result = store_value(node, ValueType::string, node->inline_buffer(), length);
        }
        if (result == ok && parent) result = insert_new_child(parent, node);
        if (result != ok) {
            release(node);
            return result;
        }
        if (!parent) root = node;
        *made = node;
        return ok;
    }

    // The node of the innermost open element, made now when it has none.
    vorn_result make_open(std::string_view text = {}) {
        vorn_hdo2_node*& node = open[depth - 1];
        if (node) return ok;
        return make(depth >= 2 ? open[depth - 2] : nullptr, text, &node);
    }

    vorn_result start(std::string_view element) {
        if (ended || depth == xml::max_depth) return VORN_FAIL(invalid_data);
        if (depth != 0) VORN_TRY(make_open());
        if (!name.reserve(element.size() + 1)) return VORN_FAIL(out_of_memory);
        copy_terminated(name.bytes.get(), element);
        name.length = element.size();
        open[depth++] = nullptr;
        return ok;
    }

    vorn_result attribute(std::string_view attribute_name, std::string_view value) {
        const uint64_t length = attributes.length;
        if (!attributes.reserve(length + attribute_name.size() + value.size() + 2)) return VORN_FAIL(out_of_memory);
        char* place = copy_terminated(attributes.bytes.get() + length, attribute_name) + attribute_name.size() + 1;
        place[xml::unescape(value, place)] = '\0';
        // A value that a reference cut with a NUL ends there.
        attributes.length = static_cast<uint64_t>(place - attributes.bytes.get()) + std::strlen(place) + 1;
        ++attribute_count;
        return ok;
    }

    // The text of an element that has no node yet is its value. Text behind a nested element is one more node under
    // the open one, named after the element that started last.
    vorn_result text(std::string_view raw) {
        if (depth == 0) return ok;
        if (!open[depth - 1]) return make_open(raw);
        vorn_hdo2_node* extra = nullptr;
        return make(open[depth - 1], raw, &extra);
    }

    vorn_result end() {
        if (depth == 0) return VORN_FAIL(invalid_data);
        VORN_TRY(make_open());
        ended = --depth == 0;
        return ok;
    }

    static vorn_result on_event(xml::Event event, void* context, const char* first, uint64_t first_length,
                                const char* second, uint64_t second_length) {
        Reader& reader = *static_cast<Reader*>(context);
        switch (event) {
            case xml::Event::start: return reader.start({second, second_length});
            case xml::Event::attribute: return reader.attribute({first, first_length}, {second, second_length});
            case xml::Event::text: return reader.text({first, first_length});
            case xml::Event::end: return reader.end();
        }
        return ok;
    }

    // The whole tree, or the parser's failure; a document without its root's end tag is a syntax error.
    vorn_result finish(vorn_result parsed, vorn_hdo2_node** out) {
        VORN_TRY(parsed);
        if (!ended) return VORN_REPORT(failure(Package::xml, Message::syntax_error));
        *out = std::exchange(root, nullptr);
        return ok;
    }
};

}  // namespace
}  // namespace vorn::hdo2

using vorn::hdo2::Reader;

vorn_result vorn_hdo2_from_xml(const char* text, uint64_t length, vorn_hdo2_node** root) {
    if (!vorn::hdo2::running()) return VORN_FAIL(not_initialized);
    if (!text || !root || length == 0) return VORN_FAIL(invalid_argument);
    Reader reader;
    return reader.finish(vorn_xml_parse_buffer(text, length, Reader::on_event, &reader), root);
}

vorn_result vorn_hdo2_from_xml_stream(vorn_stream_record* stream, vorn_hdo2_node** root) {
    if (!vorn::hdo2::running()) return VORN_FAIL(not_initialized);
    if (!stream || !root) return VORN_FAIL(invalid_argument);
    Reader reader;
    return reader.finish(vorn_xml_parse_stream(stream, Reader::on_event, &reader), root);
}
