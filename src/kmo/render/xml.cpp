// Rendering to XML: one element tree, filled row by row and rendered once.
#include "kmo/render/xml.h"

#include "kmo/render/render.h"
#include "kmo/render/walk.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"
#include "runtime/xml/render.h"

VORN_SOURCE(manager, "sdkmgr_kmo_render");

namespace {

namespace render = sdkmgr::render;
namespace kind = sdkmgr::render::kind;

// An element named by the row or entry; a nameless one cannot be made.
vorn_result element_create(const char* name, const char* value, vorn::Ref<vorn_xml_element>& element) {
    if (!name || !*name) return VORN_FAIL(incorrect_usage);
    element.reset(vorn_xml_element_create_text(name, value));
    return element ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result attribute_set(vorn_xml_element* element, const char* name, const char* text) {
    if (!name || !*name) return VORN_FAIL(incorrect_usage);
    return vorn_xml_element_set_attribute(element, name, text) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result add(vorn_xml_element* parent, const sdkmgr_kmo_render_field* row, uint32_t ordinal,
                vorn::Ref<vorn_xml_element>& element) {
    return _sdkmgr_kmo_render_xml_element_add(parent, row, ordinal, element.take());
}

// An element per value, its text the value, with the attribute rows of the sub-template.
vorn_result value_row(mervo_kmo_handle kmo, uint32_t flags, const sdkmgr_kmo_render_field& row, uint32_t ordinal,
                      vorn_xml_element* parent) {
    return render::for_each_value(kmo, row, ordinal, [&](uint32_t at, const char* text) {
        if (row.kind == kind::boolean_value) text = vorn_string_to_bool(text) ? "Y" : "N";
        vorn::Ref<vorn_xml_element> element;
        VORN_TRY(element_create(row.element, text, element));
        for (uint32_t i = 0; row.sub_template && i < row.sub_template_count; ++i) {
            const sdkmgr_kmo_render_field& attribute = row.sub_template[i];
            if (!render::is_attribute_kind(attribute.kind) || !render::selected(attribute, flags)) continue;
            const char* value = nullptr;
            const vorn_result read = _sdkmgr_kmo_render_attribute_text(attribute.kind, kmo, attribute.key, at, &value);
            if (render::fatal(read)) return read;
            if (read == vorn::ok) VORN_TRY(attribute_set(element.get(), attribute.element, value));
        }
        return add(parent, &row, at, element);
    });
}

// An element named `name`, filled from `source` at `ordinal` with `rows`, added to the parent.
vorn_result filled(mervo_kmo_handle source, uint32_t flags, const char* name, const sdkmgr_kmo_render_field* rows,
                   uint32_t count, uint32_t ordinal, vorn_xml_element* parent, const sdkmgr_kmo_render_field* row,
                   uint32_t row_ordinal) {
    vorn::Ref<vorn_xml_element> element;
    VORN_TRY(element_create(name, nullptr, element));
    VORN_TRY(_sdkmgr_kmo_render_xml_fields(source, flags, ordinal, rows, count, element.get()));
    return add(parent, row, row_ordinal, element);
}

vorn_result row_render(mervo_kmo_handle kmo, uint32_t flags, const sdkmgr_kmo_render_field& row, uint32_t ordinal,
                       vorn_xml_element* element) {
    switch (row.kind) {
        case kind::value:
        case kind::boolean_value: return value_row(kmo, flags, row, ordinal, element);
        case kind::child:
            return render::for_each_child(kmo, row, ordinal, [&](uint32_t at, mervo_kmo_handle child) {
                return filled(child, flags, row.element, row.sub_template, row.sub_template_count, 1, element, &row,
                              at);
            });
        case kind::typed_child:
            return render::for_each_child(kmo, row, ordinal, [&](uint32_t at, mervo_kmo_handle child) {
                const sdkmgr_kmo_render_field* typed = render::typed_row(row, child);
                if (!typed) return vorn::ok;
                return filled(child, flags, typed->element, typed->sub_template, typed->sub_template_count, 1, element,
                              &row, at);
            });
        case kind::attribute:
        case kind::literal:
        case kind::first_flag:
        case kind::boolean:
        case kind::negated: {
            const char* text = nullptr;
            const vorn_result read = _sdkmgr_kmo_render_attribute_text(row.kind, kmo, row.key, ordinal, &text);
            if (read != vorn::ok) return render::fatal(read) ? read : vorn::ok;
            return attribute_set(element, row.element, text);
        }
        case kind::group:
            return filled(kmo, flags, row.element, row.sub_template, row.sub_template_count, ordinal, element, &row,
                          ordinal);
        case kind::group_per_value:
            return render::for_each_value(kmo, row, ordinal, [&](uint32_t at, const char*) {
                return filled(kmo, flags, row.element, row.sub_template, row.sub_template_count, at, element, &row, at);
            });
        case kind::group_per_child:
            return render::for_each_child(kmo, row, ordinal, [&](uint32_t at, mervo_kmo_handle) {
                return filled(kmo, flags, row.element, row.sub_template, row.sub_template_count, at, element, &row, at);
            });
        default: return vorn::ok;
    }
}

}  // namespace

vorn_result _sdkmgr_kmo_render_xml_fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal,
                                          const sdkmgr_kmo_render_field* rows, uint32_t count,
                                          vorn_xml_element* element) {
    if (!kmo || !element) return VORN_FAIL(invalid_argument);
    for (uint32_t i = 0; rows && i < count; ++i) {
        if (render::rendered(rows[i], flags)) VORN_TRY(row_render(kmo, flags, rows[i], ordinal, element));
    }
    if ((flags & render::flag::no_enumerated) || !render::enumerates(kmo)) return vorn::ok;

    const char* key = nullptr;
    const char* value = nullptr;
    for (uint32_t index = 0; render::enumerated(kmo, index, &key, &value) == vorn::ok; ++index) {
        if (!key || !*key) continue;
        vorn::Ref<vorn_xml_element> pair;
        VORN_TRY(element_create(key, value, pair));
        VORN_TRY(add(element, nullptr, 0, pair));
    }
    return vorn::ok;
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
    if (!text) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo_render_entry made_up{};
    const sdkmgr_kmo_render_entry* entry = nullptr;
    VORN_TRY(render::entry_for(context, kmo, made_up, &entry));
    return _sdkmgr_kmo_render_xml_entry(entry, kmo, flags, start_ordinal, text);
}
