#include "lists/xml/writer.h"

#include <algorithm>
#include <string_view>

#include "lists/catalog/codes.h"
#include "lists/xml/names.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"
#include "runtime/xml/element.h"
#include "runtime/xml/render.h"

VORN_SOURCE(lists, "vorn_lists");

namespace {

using Element = vorn_lists_element;
using XmlElement = vorn::Ref<vorn_xml_element>;
namespace flag = vorn::lists::render_flags;

using vorn::lists::ask;

vorn_result set_number(vorn_xml_element* element, const char* name, uint32_t value) {
    char digits[vorn::number_text_size];
    vorn_string_from_uint64(value, digits, sizeof digits);
    return vorn_xml_element_set_attribute(element, name, digits);
}

vorn_result add_child(vorn_xml_element* parent, XmlElement child) {
    if (!child) return VORN_FAIL(out_of_memory);
    VORN_TRY(vorn_xml_element_add_child(parent, child.get()));
    static_cast<void>(child.take());
    return vorn::ok;
}

vorn_result add_text_child(vorn_xml_element* parent, const char* name, const char* text) {
    return add_child(parent, XmlElement(vorn_xml_element_create_text(name, text)));
}

vorn_result add_number_child(vorn_xml_element* parent, const char* name, uint32_t value) {
    char digits[vorn::number_text_size];
    vorn_string_from_uint64(value, digits, sizeof digits);
    return add_text_child(parent, name, digits);
}

// The bytes of a part of a text, terminated.
vorn::Block<char> copy_of(std::string_view part) {
    vorn::Block<char> copy = vorn::allocate<char>(part.size() + 1);
    if (copy) {
        std::copy(part.begin(), part.end(), copy.get());
        copy.get()[part.size()] = 0;
    }
    return copy;
}

// What the reader takes for an element name: ASCII letters, digits and "_", not beginning with a digit.
bool is_element_name(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

// Whether the reader would take an element of that name for structure: a list, an item or one of an item's fields.
bool is_structure(std::string_view element_name, std::string_view name) {
    using vorn::lists::xml::any_of;
    if (any_of(element_name, {"LIST", "mervo_ctx_list", "mervo_child_list_v1_to_v2", "ITEM", "ELEMENT"})) return true;
    return any_of(name, {"ORD", "LEVEL", "MASTER_ID", "CHILD_ID", "PARENT_ID", "DISPLAY", "GENRE_ID", "SYSTEM_LEVEL",
                         "START", "END", "DATE/@TYPE=START", "DATE/@TYPE=END", "MAPPING"});
}

// A custom value's name is an element name, with "/@attribute=value" for each attribute that it was read with. The
// element is built from those parts, so that no text of a name reaches the document unescaped. An "AXIS" name that
// is no element name is written as the COORDINATE it was read from. A name that cannot be written, or that the reader
// would take for structure (an item attribute that it kept in a value's name, say), is left out.
vorn_result add_value(vorn_xml_element* parent, std::string_view name, const char* text) {
    constexpr std::string_view suffix = "/@";
    std::string_view rest = name;
    const std::string_view element_name = rest.substr(0, rest.find(suffix));
    rest.remove_prefix(element_name.size());
    if (is_structure(element_name, name)) return vorn::ok;
    if (!is_element_name(element_name)) {
        if (element_name.substr(0, 4) != "AXIS" || !rest.empty()) return vorn::ok;
        XmlElement coordinate(vorn_xml_element_create_text("COORDINATE", text));
        const vorn::Block<char> axis(copy_of(element_name.substr(4)));
        if (!coordinate || !axis) return VORN_FAIL(out_of_memory);
        VORN_TRY(vorn_xml_element_set_attribute(coordinate.get(), "AXIS", axis.get()));
        return add_child(parent, std::move(coordinate));
    }
    const vorn::Block<char> tag(copy_of(element_name));
    if (!tag) return VORN_FAIL(out_of_memory);
    XmlElement value(vorn_xml_element_create_text(tag.get(), text));
    if (!value) return VORN_FAIL(out_of_memory);
    while (!rest.empty()) {
        rest.remove_prefix(suffix.size());
        const std::string_view part = rest.substr(0, rest.find(suffix));
        rest.remove_prefix(part.size());
        const size_t equals = part.find('=');
        const std::string_view attribute = part.substr(0, equals);
        const std::string_view given = equals == part.npos ? std::string_view() : part.substr(equals + 1);
        if (!is_element_name(attribute)) return vorn::ok;
        const vorn::Block<char> attribute_name(copy_of(attribute));
        const vorn::Block<char> attribute_value(copy_of(given));
        if (!attribute_name || !attribute_value) return VORN_FAIL(out_of_memory);
        VORN_TRY(vorn_xml_element_set_attribute(value.get(), attribute_name.get(), attribute_value.get()));
    }
    return add_child(parent, std::move(value));
}

// A failure of the model other than "not found" ends the writing.
vorn_result passed(vorn_result result) { return vorn_not_found(result) ? vorn::ok : result; }

constexpr uint32_t deepest = 256;
// The level limit of a write of every level: levels count in a byte.
constexpr uint32_t every_level = 255;

vorn_result write_element(vorn_list* list, void* context, Element* element, uint32_t limit, uint32_t flags,
                          vorn_xml_element* parent, uint32_t depth);

// Each child of the element but the element itself, into `out`.
vorn_result write_children(vorn_list* list, void* context, Element* element, uint32_t id, uint32_t limit,
                           uint32_t flags, vorn_xml_element* out, uint32_t depth) {
    uint32_t children = 0;
    VORN_TRY(passed(ask(list, &vorn_lists_ram_model::child_count_get, element, uint8_t{1}, &children)));
    for (uint32_t at = 0; at < children; ++at) {
        Element* child = nullptr;
        const vorn_result result =
            ask(list, &vorn_lists_ram_model::child_get, element, context, at, uint8_t{1}, &child);
        if (vorn_not_found(result) || !child) continue;
        VORN_TRY(result);
        uint32_t child_id = 0;
        VORN_TRY(ask(list, &vorn_lists_ram_model::id_get, child, &child_id));
        if (child_id == id) continue;
        VORN_TRY(write_element(list, context, child, limit, flags, out, depth + 1));
    }
    return vorn::ok;
}

// An empty ELEMENT with the MC of each mapped mc under which a look-up by id finds this very element.
vorn_result write_mapped(vorn_list* list, void* context, Element* element, vorn_xml_element* out) {
    uint32_t mapped = 0;
    VORN_TRY(passed(ask(list, &vorn_lists_ram_model::mapped_mc_count_get, element, &mapped)));
    for (uint32_t at = 0; at < mapped; ++at) {
        uint32_t value = 0;
        VORN_TRY(ask(list, &vorn_lists_ram_model::mapped_mc_get, element, at, &value));
        Element* found = nullptr;
        const vorn_result result = ask(list, &vorn_lists_ram_model::find_by_id, context, value, 0u, &found);
        if (vorn_not_found(result) || found != element) continue;
        VORN_TRY(result);
        XmlElement mapping(vorn_xml_element_create("ELEMENT"));
        if (!mapping) return VORN_FAIL(out_of_memory);
        VORN_TRY(set_number(mapping.get(), "MC", value));
        VORN_TRY(add_child(out, std::move(mapping)));
    }
    return vorn::ok;
}

vorn_result write_element(vorn_list* list, void* context, Element* element, uint32_t limit, uint32_t flags,
                          vorn_xml_element* parent, uint32_t depth) {
    if (depth > deepest) return VORN_FAIL(invalid_format);
    const char* display = nullptr;
    VORN_TRY(passed(ask(list, &vorn_lists_ram_model::display_get, element, &display)));
    XmlElement written(vorn_xml_element_create_text("ELEMENT", display));
    if (!written) return VORN_FAIL(out_of_memory);
    vorn_xml_element* out = written.get();

    uint32_t id = 0, mc = 0, index = 0, level = 0, low = 0, high = 0;
    uint8_t stub = 0;
    VORN_TRY(ask(list, &vorn_lists_ram_model::id_get, element, &id));
    VORN_TRY(ask(list, &vorn_lists_ram_model::mc_get, element, &mc));
    VORN_TRY(ask(list, &vorn_lists_ram_model::stub_get, element, &stub));
    if (!stub) {
        // With the identities, an id that the reader would not take from the mc is written even without a display
        // text: two elements that share an mc would otherwise read back as one id.
        if (display || ((flags & flag::identities) && id != mc)) VORN_TRY(set_number(out, "ID", id));
        if (flags & flag::submit_id) VORN_TRY(set_number(out, "SUBMIT_ID", mc));
    }
    if (flags & flag::identities) {
        VORN_TRY(ask(list, &vorn_lists_ram_model::index_get, element, &index));
        VORN_TRY(set_number(out, "MC", mc));
        VORN_TRY(set_number(out, "ORD", index));
    }
    VORN_TRY(ask(list, &vorn_lists_ram_model::range_get, element, &low, &high));
    if (low != 0 || high != 0) {
        XmlElement range(vorn_xml_element_create("RANGE"));
        if (!range) return VORN_FAIL(out_of_memory);
        VORN_TRY(add_number_child(range.get(), "START", low));
        VORN_TRY(add_number_child(range.get(), "END", high));
        VORN_TRY(add_child(out, std::move(range)));
    }
    uint32_t values = 0;
    VORN_TRY(passed(ask(list, &vorn_lists_ram_model::value_count_get, element, &values)));
    for (uint32_t at = 0; at < values; ++at) {
        const char *name = nullptr, *text = nullptr;
        VORN_TRY(ask(list, &vorn_lists_ram_model::value_get_by_index, element, at, &name, &text));
        if (name && text) VORN_TRY(add_value(out, name, text));
    }
    VORN_TRY(ask(list, &vorn_lists_ram_model::level_get, element, &level));
    if (level < limit) VORN_TRY(write_children(list, context, element, id, limit, flags, out, depth));
    if (flags & flag::identities) VORN_TRY(write_mapped(list, context, element, out));
    if (vorn_xml_element_attribute_count(out) == 0 && vorn_xml_element_child_count(out) == 0) return vorn::ok;
    return add_child(parent, std::move(written));
}

const char* type_name(const char* key) {
    const char* name = nullptr;
    return vorn_lists_maps_type_name_find(key, &name) == vorn::ok ? name : "UNKNOWN";
}

vorn_result write_info(const vorn_list* list, vorn_xml_element* root) {
    XmlElement info(vorn_xml_element_create("INFO"));
    if (!info) return VORN_FAIL(out_of_memory);
    VORN_TRY(add_text_child(info.get(), "TYPE", list->list_key ? type_name(list->list_key) : "UNKNOWN"));
    if (list->language_code) VORN_TRY(add_text_child(info.get(), "LANGUAGE", list->language_code));
    if (list->region) VORN_TRY(add_text_child(info.get(), "REGION", type_name(list->region)));
    if (list->descriptor) VORN_TRY(add_text_child(info.get(), "DESCRIPTOR", type_name(list->descriptor)));
    return add_child(root, std::move(info));
}

vorn_result write_level(vorn_list* list, void* context, uint32_t level, uint32_t limit, uint32_t flags,
                        vorn_xml_element* root) {
    uint32_t count = 0;
    VORN_TRY(passed(ask(list, &vorn_lists_ram_model::level_element_count_get, level, &count)));
    for (uint32_t at = 0; at < count; ++at) {
        Element* element = nullptr;
        VORN_TRY(ask(list, &vorn_lists_ram_model::find_by_level_index, context, level, at, &element));
        if (element) VORN_TRY(vorn_lists_xml_element_write(list, context, element, limit, flags, root));
    }
    return vorn::ok;
}

}  // namespace

vorn_result vorn_lists_xml_element_write(vorn_list* list, void* context, Element* element, uint32_t level_limit,
                                         uint32_t flags, vorn_xml_element* parent) {
    if (!list || !element || !parent) return VORN_FAIL(invalid_argument);
    return write_element(list, context, element, level_limit, flags, parent, 0);
}

vorn_result vorn_lists_xml_write(vorn_list* list, void* context, uint32_t level, uint32_t flags, char** text) {
    if (!list || !text) return VORN_FAIL(invalid_argument);
    XmlElement root(vorn_xml_element_create("LIST"));
    if (!root) return VORN_FAIL(out_of_memory);
    const char* name = (flags & flag::identities) ? list->name.get() : list->storage_name;
    if (name) VORN_TRY(vorn_xml_element_set_attribute(root.get(), "NAME", name));
    if (flags & flag::identities) {
        VORN_TRY(set_number(root.get(), "ID", list->id));
        VORN_TRY(set_number(root.get(), "REV", list->revision));
    }
    VORN_TRY(write_info(list, root.get()));
    // Identities name every mapped mc, and a partial model knows those of the groups that it has loaded.
    if (flags & flag::identities) {
        VORN_TRY(ask(list, &vorn_lists_ram_model::model_set_option, vorn::lists::model_option::all_groups, nullptr,
                     uint64_t{0}));
    }
    if (flags & flag::one_level) {
        VORN_TRY(add_number_child(root.get(), "LEVEL", level));
        VORN_TRY(write_level(list, context, level, 0, flags, root.get()));
    } else {
        VORN_TRY(write_level(list, context, 1, level == 0 ? every_level : level, flags, root.get()));
    }
    char* rendered = vorn_xml_render(root.get(), false, true, true);
    if (!rendered) return VORN_FAIL(out_of_memory);
    *text = rendered;
    return vorn::ok;
}
