// Rendering to JSON: written straight into one growing buffer.
#include "kmo/render/json.h"

#include <algorithm>
#include <string_view>

#include "kmo/render/json_text.h"
#include "kmo/render/render.h"
#include "kmo/render/walk.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"

VORN_SOURCE(manager, "sdkmgr_kmo_render");

namespace {

namespace render = sdkmgr::render;
namespace kind = sdkmgr::render::kind;
using Field = sdkmgr_kmo_render_field;

// The members of one level, each after a comma and a line break but the first.
class Members {
public:
    Members(vorn_string_buffer* out, uint32_t level) : out_(out), level_(level) {}

    // The separator, the indent and the quoted name, then `after`.
    vorn_result open(const char* name, std::string_view after, uint32_t deeper = 0) {
        if (!name || !*name) return VORN_FAIL(incorrect_usage);
        if (separate_) VORN_TRY(put(",\n"));
        separate_ = false;
        VORN_TRY(indent(deeper));
        VORN_TRY(quoted(name));
        return put(after);
    }
    void close() { separate_ = true; }
    bool any() const { return separate_; }

    vorn_result put(std::string_view bytes) {
        return vorn_strbuf_append_n(out_, bytes.data(), bytes.size(), nullptr) == vorn::ok ? vorn::ok
                                                                                           : VORN_FAIL(out_of_memory);
    }
    vorn_result quoted(const char* text) {
        return _sdkmgr_kmo_render_json_string(out_, text) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
    }
    // Tabs, twenty at most, however deep the templates nest.
    vorn_result indent(uint32_t deeper = 0) {
        constexpr std::string_view tabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        return put(tabs.substr(0, std::min<uint64_t>(uint64_t{level_} + deeper, tabs.size())));
    }
    // A line of its own: the text, indented.
    vorn_result line(std::string_view before, uint32_t deeper, std::string_view after) {
        VORN_TRY(put(before));
        VORN_TRY(indent(deeper));
        return put(after);
    }

    vorn_string_buffer* out() const { return out_; }
    uint32_t level() const { return level_; }

private:
    vorn_string_buffer* out_;
    uint32_t level_;
    bool separate_ = false;
};

// A member holding an array of objects, one for each value or child of a row, written as they come. Before the brace
// that closes an item stands `before_close`: a line break after a value, nothing after a child's members, which end
// with their own.
class Items {
public:
    Items(Members& members, const char* name, std::string_view before_close)
        : members_(members), name_(name), before_close_(before_close) {}

    vorn_result next() {
        if (first_) {
            VORN_TRY(members_.open(name_, ": [\n"));
        } else {
            VORN_TRY(members_.line(before_close_, 1, "},\n"));
        }
        first_ = false;
        return members_.line("", 1, "{\n");
    }

    // Nothing when there was no item.
    vorn_result finish() {
        if (first_) return vorn::ok;
        VORN_TRY(members_.line(before_close_, 1, "}\n"));
        VORN_TRY(members_.line("", 0, "]"));
        members_.close();
        return vorn::ok;
    }

private:
    Members& members_;
    const char* name_;
    std::string_view before_close_;
    bool first_ = true;
};

vorn_result fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal, const Field* rows, uint32_t count,
                   vorn_string_buffer* out, uint32_t level) {
    return _sdkmgr_kmo_render_json_fields(kmo, flags, ordinal, rows, count, out, level);
}

// The attribute members of a value row, at `members`' level plus `deeper`.
vorn_result attributes(mervo_kmo_handle kmo, uint32_t flags, const Field& row, uint32_t ordinal, Members& members,
                       uint32_t deeper) {
    for (uint32_t i = 0; row.sub_template && i < row.sub_template_count; ++i) {
        const Field& attribute = row.sub_template[i];
        if (!render::is_attribute_kind(attribute.kind) || !render::selected(attribute, flags)) continue;
        const char* text = nullptr;
        const vorn_result read = _sdkmgr_kmo_render_attribute_text(attribute.kind, kmo, attribute.key, ordinal, &text);
        if (render::fatal(read)) return read;
        if (read != vorn::ok) continue;
        if (!attribute.element || !*attribute.element) return VORN_FAIL(incorrect_usage);
        VORN_TRY(members.line(",\n", deeper, ""));
        VORN_TRY(members.quoted(attribute.element));
        VORN_TRY(members.put(" : "));
        VORN_TRY(members.quoted(text));
    }
    return vorn::ok;
}

vorn_result value_row(mervo_kmo_handle kmo, uint32_t flags, const Field& row, uint32_t ordinal, Members& members) {
    const bool with_attributes = row.sub_template && row.sub_template_count > 0;
    const auto shown = [&](const char* text) {
        return row.kind == kind::boolean_value ? (vorn_string_to_bool(text) ? "Y" : "N") : text;
    };

    if (!render::repeats(row)) {
        const char* text = nullptr;
        const vorn_result read = render::value_read(kmo, row.key, ordinal, &text);
        if (read != vorn::ok) return render::fatal(read) ? read : vorn::ok;
        if (!with_attributes) {
            VORN_TRY(members.open(row.element, ": "));
            VORN_TRY(members.quoted(shown(text)));
        } else {
            VORN_TRY(members.open(row.element, ": {\n"));
            VORN_TRY(members.line("", 1, "\"VALUE\": "));
            VORN_TRY(members.quoted(shown(text)));
            VORN_TRY(attributes(kmo, flags, row, ordinal, members, 1));
            VORN_TRY(members.line("\n", 0, "}"));
        }
        members.close();
        return vorn::ok;
    }

    Items items(members, row.element, "\n");
    const vorn_result walked = render::for_each_value(kmo, row, ordinal, [&](uint32_t at, const char* text) {
        VORN_TRY(items.next());
        if (!with_attributes) {
            VORN_TRY(members.indent(1));
            VORN_TRY(members.quoted(row.element));
            VORN_TRY(members.put(": "));
            VORN_TRY(members.quoted(shown(text)));
            return vorn::ok;
        }
        VORN_TRY(members.line("", 2, "\"VALUE\": "));
        VORN_TRY(members.quoted(shown(text)));
        return attributes(kmo, flags, row, at, members, 2);
    });
    return walked != vorn::ok ? walked : items.finish();
}

vorn_result child_row(uint32_t flags, const Field& row, uint32_t ordinal, mervo_kmo_handle kmo, Members& members) {
    const uint32_t level = members.level();
    if (!render::repeats(row)) {
        return render::for_each_child(kmo, row, ordinal, [&](uint32_t, mervo_kmo_handle child) {
            VORN_TRY(members.open(row.element, ": {\n"));
            VORN_TRY(fields(child, flags, 1, row.sub_template, row.sub_template_count, members.out(), level + 1));
            VORN_TRY(members.line("", 0, "}"));
            members.close();
            return vorn::ok;
        });
    }

    Items items(members, row.element, "");
    const vorn_result walked = render::for_each_child(kmo, row, ordinal, [&](uint32_t, mervo_kmo_handle child) {
        VORN_TRY(items.next());
        return fields(child, flags, 1, row.sub_template, row.sub_template_count, members.out(), level + 2);
    });
    return walked != vorn::ok ? walked : items.finish();
}

// A member holding an object: `rows` of `source` at `ordinal`.
vorn_result object_member(mervo_kmo_handle source, uint32_t flags, const char* name, const Field* rows, uint32_t count,
                          uint32_t ordinal, Members& members) {
    VORN_TRY(members.open(name, " : {\n"));
    VORN_TRY(fields(source, flags, ordinal, rows, count, members.out(), members.level() + 1));
    VORN_TRY(members.line("", 0, "}"));
    members.close();
    return vorn::ok;
}

vorn_result row_render(mervo_kmo_handle kmo, uint32_t flags, const Field& row, uint32_t ordinal, Members& members) {
    switch (row.kind) {
        case kind::value:
        case kind::boolean_value: return value_row(kmo, flags, row, ordinal, members);
        case kind::child: return child_row(flags, row, ordinal, kmo, members);
        case kind::typed_child:
            return render::for_each_child(kmo, row, ordinal, [&](uint32_t, mervo_kmo_handle child) {
                const Field* typed = render::typed_row(row, child);
                if (!typed) return vorn::ok;
                return object_member(child, flags, typed->element, typed->sub_template, typed->sub_template_count, 1,
                                     members);
            });
        case kind::attribute:
        case kind::literal:
        case kind::first_flag:
        case kind::boolean:
        case kind::negated: {
            const char* text = nullptr;
            const vorn_result read = _sdkmgr_kmo_render_attribute_text(row.kind, kmo, row.key, ordinal, &text);
            if (read != vorn::ok) return render::fatal(read) ? read : vorn::ok;
            VORN_TRY(members.open(row.element, " : "));
            VORN_TRY(members.quoted(text));
            members.close();
            return vorn::ok;
        }
        case kind::group:
            return object_member(kmo, flags, row.element, row.sub_template, row.sub_template_count, ordinal, members);
        case kind::group_per_value:
            return render::for_each_value(kmo, row, ordinal, [&](uint32_t at, const char*) {
                return object_member(kmo, flags, row.element, row.sub_template, row.sub_template_count, at, members);
            });
        case kind::group_per_child:
            return render::for_each_child(kmo, row, ordinal, [&](uint32_t at, mervo_kmo_handle) {
                return object_member(kmo, flags, row.element, row.sub_template, row.sub_template_count, at, members);
            });
        default: return vorn::ok;
    }
}

}  // namespace

vorn_result _sdkmgr_kmo_render_json_fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal, const Field* rows,
                                           uint32_t count, vorn_string_buffer* buffer, uint32_t level) {
    if (!kmo || !buffer) return VORN_FAIL(invalid_argument);
    Members members(buffer, level);
    for (uint32_t i = 0; rows && i < count; ++i) {
        if (render::rendered(rows[i], flags)) VORN_TRY(row_render(kmo, flags, rows[i], ordinal, members));
    }
    if (!(flags & render::flag::no_enumerated) && render::enumerates(kmo)) {
        const char* key = nullptr;
        const char* value = nullptr;
        for (uint32_t index = 0; render::enumerated(kmo, index, &key, &value) == vorn::ok; ++index) {
            if (!key || !*key) continue;
            VORN_TRY(members.open(key, ": "));
            VORN_TRY(members.quoted(value));
            members.close();
        }
    }
    return members.any() ? members.put("\n") : vorn::ok;
}

vorn_result _sdkmgr_kmo_render_json_entry(const sdkmgr_kmo_render_entry* entry, mervo_kmo_handle kmo, uint32_t flags,
                                          uint32_t start_ordinal, char** text) {
    if (!entry || !kmo || !text) return VORN_FAIL(invalid_argument);

    vorn_string_buffer buffer{};
    const vorn::Finally free_buffer([&] { vorn_strbuf_free(&buffer); });
    Members top(&buffer, 1);
    VORN_TRY(top.put("{\n"));
    VORN_TRY(top.open(entry->element, ": {\n"));
    VORN_TRY(_sdkmgr_kmo_render_json_fields(kmo, flags, start_ordinal, entry->fields, entry->field_count, &buffer, 2));
    VORN_TRY(top.put("\t}\n}\n"));
    return vorn_strbuf_detach(&buffer, text, nullptr) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result _sdkmgr_kmo_render_json(const char* context, mervo_kmo_handle kmo, uint32_t flags, uint32_t start_ordinal,
                                    char** text) {
    if (!text) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo_render_entry made_up{};
    const sdkmgr_kmo_render_entry* entry = nullptr;
    VORN_TRY(render::entry_for(context, kmo, made_up, &entry));
    return _sdkmgr_kmo_render_json_entry(entry, kmo, flags, start_ordinal, text);
}
