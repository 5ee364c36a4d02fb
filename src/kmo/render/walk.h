// What the XML and the JSON writer share: reading the object through the data-object operations, the level test,
// the walk over the ordinals of a repeated row and the texts of attribute rows.
//
// A value or child that cannot be read ends its row and nothing more. Only a failure that the rendering cannot survive
// (memory running out, in any package, or an element that cannot be made) ends the rendering; `fatal` tells it.
#pragma once

#include <cstdint>

#include "kmo/render/kinds.h"
#include "mervo/kmo.h"
#include "runtime/core/result.h"

namespace sdkmgr::render {

inline bool fatal(vorn_result result) {
    return vorn_failed(result) && vorn::message_of(result) == vorn::Message::out_of_memory;
}

// Rows with level flags 0, or sharing a bit with the render flags. Attribute rows of a value row are tested with
// this alone; every other row also must not hold the "never" bit.
inline bool selected(const sdkmgr_kmo_render_field& row, uint32_t flags) {
    return row.level_flags == 0 || (row.level_flags & flags) != 0;
}
inline bool rendered(const sdkmgr_kmo_render_field& row, uint32_t flags) {
    return selected(row, flags) && !(row.level_flags & flag::never);
}

inline bool repeats(const sdkmgr_kmo_render_field& row) { return row.multiplicity != multiplicity::once; }

// A child taken for rendering, outside the handle table, ended at the end of its scope.
class Child {
public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    mervo_kmo_handle get() const { return kmo_; }
    mervo_kmo_handle* out();

private:
    mervo_kmo_handle kmo_ = nullptr;
};

// The object's own reads. A read that fails in a way the rendering survives is passed on as it is.
vorn_result value_read(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, const char** text);
vorn_result child_take(mervo_kmo_handle kmo, const char* key, uint32_t ordinal, Child& child);

// The pairs that the provider enumerates, from index 0, until it answers anything but 0. Without such a slot there
// are none.
bool enumerates(mervo_kmo_handle kmo);
vorn_result enumerated(mervo_kmo_handle kmo, uint32_t index, const char** key, const char** value);

// Logs that a list or locale was missing, when the read ended so: the row is left out.
void note_missing_list(vorn_result result, const char* key);

// Calls `each(ordinal, text)` for the row's value at `ordinal` and, when the row repeats, at each ordinal after it,
// up to the first that cannot be read. Answers 0, or the first fatal failure.
template <class Each>
vorn_result for_each_value(mervo_kmo_handle kmo, const sdkmgr_kmo_render_field& row, uint32_t ordinal, Each each) {
    for (;; ++ordinal) {
        const char* text = nullptr;
        if (const vorn_result read = value_read(kmo, row.key, ordinal, &text)) {
            if (fatal(read)) return read;
            note_missing_list(read, row.key);
            return vorn::ok;
        }
        if (const vorn_result result = each(ordinal, text)) return result;
        if (!repeats(row)) return vorn::ok;
    }
}

// The same for the row's children: `each(ordinal, child)`, the child released after it.
template <class Each>
vorn_result for_each_child(mervo_kmo_handle kmo, const sdkmgr_kmo_render_field& row, uint32_t ordinal, Each each) {
    for (;; ++ordinal) {
        Child child;
        if (const vorn_result taken = child_take(kmo, row.key, ordinal, child)) return fatal(taken) ? taken : vorn::ok;
        if (const vorn_result result = each(ordinal, child.get())) return result;
        if (!repeats(row)) return vorn::ok;
    }
}

// Renders by the render table's entry for the context, with `by_entry`. A context without entry whose provider
// enumerates values gets an entry named by the provider's context name whose template is empty; any other 0x9080000B.
using EntryRendering = vorn_result (*)(const sdkmgr_kmo_render_entry* entry, mervo_kmo_handle kmo, uint32_t flags,
                                       uint32_t start_ordinal, char** text);
vorn_result by_context(const char* context, mervo_kmo_handle kmo, uint32_t flags, uint32_t start_ordinal, char** text,
                       EntryRendering by_entry);

// The sub-template row that renders a child of this context (compared exactly); NULL for none.
const sdkmgr_kmo_render_field* typed_row(const sdkmgr_kmo_render_field& row, mervo_kmo_handle child);

inline bool is_attribute_kind(uint32_t kind) {
    return kind == sdkmgr::render::kind::attribute || (kind >= kind::literal && kind <= kind::negated);
}

}  // namespace sdkmgr::render

// The text of an attribute row (kinds 4 and 8 to 11) at `ordinal`: the value; the key itself; "Y" at ordinal 1; "Y"
// for a value that reads as true; "N" for one. A value's absence is answered as it is; other kinds 0x90800003.
vorn_result _sdkmgr_kmo_render_attribute_text(uint32_t kind, mervo_kmo_handle kmo, const char* key, uint32_t ordinal,
                                              const char** text);

namespace sdkmgr::render {

// Calls `each(name, text)` for each attribute row of a value row's sub-template that the flags select and whose text
// there is at `ordinal`.
template <class Each>
vorn_result for_each_attribute(mervo_kmo_handle kmo, uint32_t flags, const sdkmgr_kmo_render_field& row,
                               uint32_t ordinal, Each each) {
    for (uint32_t i = 0; row.sub_template && i < row.sub_template_count; ++i) {
        const sdkmgr_kmo_render_field& attribute = row.sub_template[i];
        if (!is_attribute_kind(attribute.kind) || !selected(attribute, flags)) continue;
        const char* text = nullptr;
        const vorn_result read = _sdkmgr_kmo_render_attribute_text(attribute.kind, kmo, attribute.key, ordinal, &text);
        if (fatal(read)) return read;
        if (read != vorn::ok) continue;
        if (const vorn_result result = each(attribute.element, text)) return result;
    }
    return vorn::ok;
}

// What a row of each kind makes, the same in XML and JSON. The writer says how each thing is written:
//   values(row, ordinal)                  a value row, from the ordinal on
//   children(row, ordinal)                a child row, from the ordinal on
//   object(source, name, rows, count, ordinal, row, row_ordinal)
//                                         an element or member named `name`, filled from `source` at `ordinal`
//   attribute(name, text)                 an attribute of what is being filled
//   pair(key, value)                      a value that the provider enumerates
template <class Writer>
vorn_result render_row(mervo_kmo_handle kmo, const sdkmgr_kmo_render_field& row, uint32_t ordinal, Writer& writer) {
    switch (row.kind) {
        case kind::value:
        case kind::boolean_value: return writer.values(row, ordinal);
        case kind::child: return writer.children(row, ordinal);
        case kind::typed_child:
            return for_each_child(kmo, row, ordinal, [&](uint32_t at, mervo_kmo_handle child) {
                const sdkmgr_kmo_render_field* typed = typed_row(row, child);
                if (!typed) return vorn::ok;
                return writer.object(child, typed->element, typed->sub_template, typed->sub_template_count, 1, row, at);
            });
        case kind::attribute:
        case kind::literal:
        case kind::first_flag:
        case kind::boolean:
        case kind::negated: {
            const char* text = nullptr;
            const vorn_result read = _sdkmgr_kmo_render_attribute_text(row.kind, kmo, row.key, ordinal, &text);
            if (read != vorn::ok) return fatal(read) ? read : vorn::ok;
            return writer.attribute(row.element, text);
        }
        case kind::group:
            return writer.object(kmo, row.element, row.sub_template, row.sub_template_count, ordinal, row, ordinal);
        case kind::group_per_value:
            return for_each_value(kmo, row, ordinal, [&](uint32_t at, const char*) {
                return writer.object(kmo, row.element, row.sub_template, row.sub_template_count, at, row, at);
            });
        case kind::group_per_child:
            return for_each_child(kmo, row, ordinal, [&](uint32_t at, mervo_kmo_handle) {
                return writer.object(kmo, row.element, row.sub_template, row.sub_template_count, at, row, at);
            });
        default: return vorn::ok;
    }
}

// The rows that the flags select, in order, then the pairs that the provider enumerates unless the flags leave them
// out. Answers 0 or the first failure that ends the rendering.
template <class Writer>
vorn_result render_fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal, const sdkmgr_kmo_render_field* rows,
                          uint32_t count, Writer& writer) {
    for (uint32_t i = 0; rows && i < count; ++i) {
        if (!rendered(rows[i], flags)) continue;
        if (const vorn_result result = render_row(kmo, rows[i], ordinal, writer)) return result;
    }
    if ((flags & flag::no_enumerated) || !enumerates(kmo)) return vorn::ok;

    const char* key = nullptr;
    const char* value = nullptr;
    for (uint32_t index = 0; enumerated(kmo, index, &key, &value) == vorn::ok; ++index) {
        if (!key || !*key) continue;
        if (const vorn_result result = writer.pair(key, value)) return result;
    }
    return vorn::ok;
}

}  // namespace sdkmgr::render
