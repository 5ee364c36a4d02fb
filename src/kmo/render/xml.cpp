// Rendering to XML: one element tree, filled row by row and rendered once.
#include "kmo/render/xml.h"

#include "kmo/render/render.h"
#include "kmo/render/walk.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"
#include "runtime/xml/escape.h"
#include "runtime/xml/render.h"

VORN_SOURCE(manager, "sdkmgr_kmo_render");

namespace {

namespace render = sdkmgr::render;
namespace kind = sdkmgr::render::kind;

// A name that a parser would not read as one would break the document: such an element or attribute cannot be made.
bool named(const char* name) { return name && vorn::xml::is_name(name); }

// An element named by the row or entry.
vorn_result element_create(const char* name, const char* value, vorn::Ref<vorn_xml_element>& element) {
    if (!named(name)) return VORN_FAIL(incorrect_usage);
    element.reset(vorn_xml_element_create_text(name, value));
    return element ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result attribute_set(vorn_xml_element* element, const char* name, const char* text) {
    if (!named(name)) return VORN_FAIL(incorrect_usage);
    return vorn_xml_element_set_attribute(element, name, text) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result add(vorn_xml_element* parent, const sdkmgr_kmo_render_field* row, uint32_t ordinal,
                vorn::Ref<vorn_xml_element>& element) {
    return _sdkmgr_kmo_render_xml_element_add(parent, row, ordinal, element.take());
}

// Rows become elements and attributes of the element being filled.
class Writer {
public:
    Writer(mervo_kmo_handle kmo, uint32_t flags, vorn_xml_element* element)
        : kmo_(kmo), flags_(flags), element_(element) {}

    // An element per value, its text the value, with the attribute rows of the sub-template.
    vorn_result values(const sdkmgr_kmo_render_field& row, uint32_t ordinal) {
        return render::for_each_value(kmo_, row, ordinal, [&](uint32_t at, const char* text) {
            if (row.kind == kind::boolean_value) text = vorn_string_to_bool(text) ? "Y" : "N";
            vorn::Ref<vorn_xml_element> element;
            VORN_TRY(element_create(row.element, text, element));
            const vorn_result attributes = render::for_each_attribute(
                kmo_, flags_, row, at,
                [&](const char* name, const char* value) { return attribute_set(element.get(), name, value); });
            if (attributes != vorn::ok) return attributes;
            return add(element_, &row, at, element);
        });
    }

    vorn_result children(const sdkmgr_kmo_render_field& row, uint32_t ordinal) {
        return render::for_each_child(kmo_, row, ordinal, [&](uint32_t at, mervo_kmo_handle child) {
            return object(child, row.element, row.sub_template, row.sub_template_count, 1, row, at);
        });
    }

    vorn_result object(mervo_kmo_handle source, const char* name, const sdkmgr_kmo_render_field* rows, uint32_t count,
                       uint32_t ordinal, const sdkmgr_kmo_render_field& row, uint32_t row_ordinal) {
        vorn::Ref<vorn_xml_element> element;
        VORN_TRY(element_create(name, nullptr, element));
        VORN_TRY(_sdkmgr_kmo_render_xml_fields(source, flags_, ordinal, rows, count, element.get()));
        return add(element_, &row, row_ordinal, element);
    }

    vorn_result attribute(const char* name, const char* text) { return attribute_set(element_, name, text); }

    // A key that is no name is the provider's own: its value is left out of the XML alone, as JSON carries any key.
    vorn_result pair(const char* key, const char* value) {
        if (!named(key)) {
            VORN_LOG(debug, "A value that the provider enumerates is left out of the XML: its key is no element name");
            return vorn::ok;
        }
        vorn::Ref<vorn_xml_element> element;
        VORN_TRY(element_create(key, value, element));
        return add(element_, nullptr, 0, element);
    }

private:
    mervo_kmo_handle kmo_;
    uint32_t flags_;
    vorn_xml_element* element_;
};

}  // namespace

vorn_result _sdkmgr_kmo_render_xml_fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal,
                                          const sdkmgr_kmo_render_field* rows, uint32_t count,
                                          vorn_xml_element* element) {
    if (!kmo || !element) return VORN_FAIL(invalid_argument);
    Writer writer(kmo, flags, element);
    return render::render_fields(kmo, flags, ordinal, rows, count, writer);
}

vorn_result _sdkmgr_kmo_render_xml_element_add(vorn_xml_element* parent, const sdkmgr_kmo_render_field* row,
                                               uint32_t ordinal, vorn_xml_element* element) {
    vorn::Ref<vorn_xml_element> owned(element);
    if (!parent || !element) return VORN_FAIL(invalid_argument);
    // Empty groups and children leave nothing behind.
    if (!vorn_xml_element_value(element) && !vorn_xml_element_child_count(element) &&
        !vorn_xml_element_attribute_count(element)) {
        return vorn::ok;
    }
    if (row && row->multiplicity == render::multiplicity::numbered) {
        char digits[vorn::number_text_size];
        VORN_TRY(attribute_set(element, "ORD", vorn_string_from_uint(ordinal, digits, sizeof digits)));
    }
    if (vorn_xml_element_add_child(parent, element) != vorn::ok) return VORN_FAIL(out_of_memory);
    static_cast<void>(owned.take());
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_render_xml_entry(const sdkmgr_kmo_render_entry* entry, mervo_kmo_handle kmo, uint32_t flags,
                                         uint32_t start_ordinal, char** text) {
    if (!entry || !kmo || !text) return VORN_FAIL(invalid_argument);

    vorn::Ref<vorn_xml_element> root;
    VORN_TRY(element_create(entry->element, nullptr, root));
    VORN_TRY(_sdkmgr_kmo_render_xml_fields(kmo, flags, start_ordinal, entry->fields, entry->field_count, root.get()));

    const bool pretty = !(flags & (render::flag::serialization | render::flag::compact));
    uint64_t size = 0;
    const vorn_result rendered = vorn_xml_render_binary(root.get(), false, pretty, pretty, text, &size);
    if (rendered == vorn::ok) return vorn::ok;
    return render::fatal(rendered) ? VORN_FAIL(out_of_memory) : VORN_FAIL(unfathomable);
}

vorn_result _sdkmgr_kmo_render_xml(const char* context, mervo_kmo_handle kmo, uint32_t flags, uint32_t start_ordinal,
                                   char** text) {
    return render::by_context(context, kmo, flags, start_ordinal, text, _sdkmgr_kmo_render_xml_entry);
}
