// Rendering to JSON: written straight into one growing buffer.
#include "kmo/render/json.h"

#include <algorithm>
#include <string_view>

#include "kmo/render/json_text.h"
#include "kmo/render/render.h"
#include "kmo/render/walk.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"

// The classes below share one buffer: Writer turns rows into calls on Members, Items does the same
// for arrays, and nested objects recurse through _sdkmgr_kmo_render_json_fields one or two levels
// deeper.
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
        // A missing or empty name fails before a byte is written, so no comma is left standing
        // without a member behind it.
        if (!name || !*name) return VORN_FAIL(incorrect_usage);
        if (separate_) VORN_TRY(put(",\n"));
        // The flag drops once the comma is out and comes back in close(). A member has to be
        // closed before the next one opens, or the next one gets no comma.
        separate_ = false;
        VORN_TRY(indent(deeper));
        VORN_TRY(quoted(name));
        return put(after);
    }
    void close() { separate_ = true; }
    // True once a member has been finished; false again while a later one is open.
    bool any() const { return separate_; }

    vorn_result put(std::string_view bytes) {
        // Whatever the append answers on failure, the caller sees out_of_memory.
        return vorn_strbuf_append_n(out_, bytes.data(), bytes.size(), nullptr) == vorn::ok ? vorn::ok
                                                                                           : VORN_FAIL(out_of_memory);
    }
    vorn_result quoted(const char* text) {
        return _sdkmgr_kmo_render_json_string(out_, text) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
    }
    // Tabs, twenty at most, however deep the templates nest.
    vorn_result indent(uint32_t deeper = 0) {
        constexpr std::string_view tabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
        // The sum is made in 64 bits so that it cannot wrap: level 0xFFFFFFFF with `deeper` 1
        // gives 2^32, which is cut to 20 tabs, where 32 bits would give none.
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
        // The array is opened by its first item, so a key without values leaves no empty array
        // behind.
        if (first_) {
            VORN_TRY(members_.open(name_, ": [\n"));
        } else {
            // An item is closed only when the next one has come or in finish(), because only then
            // is it known whether a comma follows the brace.
            VORN_TRY(members_.line(before_close_, 1, "},\n"));
        }
        first_ = false;
        return members_.line("", 1, "{\n");
    }

    // Nothing when there was no item.
    vorn_result finish() {
        // Nothing was opened either, so the separator state of the level stays as it was.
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

// Rows become members of the object being written.
class Writer {
public:
    Writer(mervo_kmo_handle kmo, uint32_t flags, Members& members) : kmo_(kmo), flags_(flags), members_(members) {}

    vorn_result values(const Field& row, uint32_t ordinal) {
        // A sub-template with a count of 0 counts as none: the value is then a plain string and
        // not an object.
        const bool with_attributes = row.sub_template && row.sub_template_count > 0;
        const auto shown = [&](const char* text) {
            return row.kind == kind::boolean_value ? (vorn_string_to_bool(text) ? "Y" : "N") : text;
        };

        if (!render::repeats(row)) {
            const char* text = nullptr;
            const vorn_result read = render::value_read(kmo_, row.key, ordinal, &text);
            // A value that cannot be read drops the row without a trace, since nothing was opened
            // yet; only a fatal result stops the rendering.
            if (read != vorn::ok) return render::fatal(read) ? read : vorn::ok;
            if (!with_attributes) {
                VORN_TRY(members_.open(row.element, ": "));
                VORN_TRY(members_.quoted(shown(text)));
            } else {
                VORN_TRY(members_.open(row.element, ": {\n"));
                VORN_TRY(members_.line("", 1, "\"VALUE\": "));
                VORN_TRY(members_.quoted(shown(text)));
                VORN_TRY(attributes(row, ordinal, 1));
                VORN_TRY(members_.line("\n", 0, "}"));
            }
            members_.close();
            return vorn::ok;
        }

        // For the element GENRE with the texts A and B this gives `"GENRE": [`, then `{ "GENRE":
        // "A" },` and `{ "GENRE": "B" }` spread over lines, then `]`. The element name stands on
        // the array and again in each item.
        Items items(members_, row.element, "\n");
        const vorn_result walked = render::for_each_value(kmo_, row, ordinal, [&](uint32_t at, const char* text) {
            VORN_TRY(items.next());
            if (!with_attributes) {
                VORN_TRY(members_.indent(1));
                VORN_TRY(members_.quoted(row.element));
                VORN_TRY(members_.put(": "));
                return members_.quoted(shown(text));
            }
            VORN_TRY(members_.line("", 2, "\"VALUE\": "));
            VORN_TRY(members_.quoted(shown(text)));
            // The attributes are read at the ordinal of this value, not at the start ordinal, so
            // the third value gets the third set.
            return attributes(row, at, 2);
        });
        return walked != vorn::ok ? walked : items.finish();
    }

    vorn_result children(const Field& row, uint32_t ordinal) {
        if (!render::repeats(row)) {
            return render::for_each_child(kmo_, row, ordinal, [&](uint32_t, mervo_kmo_handle child) {
                // The child is an object of its own, so its rows start at ordinal 1, whatever
                // ordinal the child had in its parent.
                return object(child, row.element, row.sub_template, row.sub_template_count, 1, ": {\n");
            });
        }
        Items items(members_, row.element, "");
        const vorn_result walked = render::for_each_child(kmo_, row, ordinal, [&](uint32_t, mervo_kmo_handle child) {
            VORN_TRY(items.next());
            // The bracket stands at this level, the braces one deeper and the members two deeper.
            return fields(child, row.sub_template, row.sub_template_count, 1, 2);
        });
        return walked != vorn::ok ? walked : items.finish();
    }

    // A member holding an object: `rows` of `source` at `ordinal`.
    vorn_result object(mervo_kmo_handle source, const char* name, const Field* rows, uint32_t count, uint32_t ordinal,
                       const Field&, uint32_t) {
        // This opening has a blank before the colon and that of a child has none. Both are the
        // same JSON, but a comparison of whole texts would notice a change.
        return object(source, name, rows, count, ordinal, " : {\n");
    }

    vorn_result attribute(const char* name, const char* text) { return member(name, " : ", text); }
    vorn_result pair(const char* key, const char* value) { return member(key, ": ", value); }

private:
    vorn_result member(const char* name, std::string_view colon, const char* text) {
        VORN_TRY(members_.open(name, colon));
        VORN_TRY(members_.quoted(text));
        members_.close();
        return vorn::ok;
    }

    vorn_result object(mervo_kmo_handle source, const char* name, const Field* rows, uint32_t count, uint32_t ordinal,
                       std::string_view opening) {
        // The braces are written even when no row yields a member; the result is then an empty
        // object.
        VORN_TRY(members_.open(name, opening));
        VORN_TRY(fields(source, rows, count, ordinal, 1));
        VORN_TRY(members_.line("", 0, "}"));
        members_.close();
        return vorn::ok;
    }

    vorn_result fields(mervo_kmo_handle source, const Field* rows, uint32_t count, uint32_t ordinal, uint32_t deeper) {
        // The nested level gets a Members of its own, so its first member has no comma whatever
        // the state of this level.
        return _sdkmgr_kmo_render_json_fields(source, flags_, ordinal, rows, count, members_.out(),
                                              members_.level() + deeper);
    }

    // The attribute members of a value row, `deeper` than the row.
    vorn_result attributes(const Field& row, uint32_t ordinal, uint32_t deeper) {
        return render::for_each_attribute(kmo_, flags_, row, ordinal, [&](const char* name, const char* text) {
            if (!name || !*name) return VORN_FAIL(incorrect_usage);
            // The comma needs no check here, because "VALUE" has been written before the first
            // attribute.
            VORN_TRY(members_.line(",\n", deeper, ""));
            VORN_TRY(members_.quoted(name));
            VORN_TRY(members_.put(" : "));
            return members_.quoted(text);
        });
    }

    mervo_kmo_handle kmo_;
    uint32_t flags_;
    Members& members_;
};

}  // namespace

vorn_result _sdkmgr_kmo_render_json_fields(mervo_kmo_handle kmo, uint32_t flags, uint32_t ordinal, const Field* rows,
                                           uint32_t count, vorn_string_buffer* buffer, uint32_t level) {
    if (!kmo || !buffer) return VORN_FAIL(invalid_argument);
    Members members(buffer, level);
    Writer writer(kmo, flags, members);
    VORN_TRY(render::render_fields(kmo, flags, ordinal, rows, count, writer));
    // The last member ends without a line break, so this one puts the caller's closing brace on a
    // line of its own.
    return members.any() ? members.put("\n") : vorn::ok;
}

vorn_result _sdkmgr_kmo_render_json_entry(const sdkmgr_kmo_render_entry* entry, mervo_kmo_handle kmo, uint32_t flags,
                                          uint32_t start_ordinal, char** text) {
    if (!entry || !kmo || !text) return VORN_FAIL(invalid_argument);

    vorn_string_buffer buffer{};
    // Each VORN_TRY below can leave early, so the buffer is released by the scope and not by a
    // last step.
    const vorn::Finally free_buffer([&] { vorn_strbuf_free(&buffer); });
    Members top(&buffer, 1);
    VORN_TRY(top.put("{\n"));
    VORN_TRY(top.open(entry->element, ": {\n"));
    // `top` writes at level 1, so the rows of the entry go to level 2.
    VORN_TRY(_sdkmgr_kmo_render_json_fields(kmo, flags, start_ordinal, entry->fields, entry->field_count, &buffer, 2));
    VORN_TRY(top.put("\t}\n}\n"));
    // The caller's pointer is handed on only here; an earlier failure leaves it untouched.
    return vorn_strbuf_detach(&buffer, text, nullptr) == vorn::ok ? vorn::ok : VORN_FAIL(out_of_memory);
}

vorn_result _sdkmgr_kmo_render_json(const char* context, mervo_kmo_handle kmo, uint32_t flags, uint32_t start_ordinal,
                                    char** text) {
    // The lookup gets the entry function as its last argument, so both ways in share the code
    // above.
    return render::by_context(context, kmo, flags, start_ordinal, text, _sdkmgr_kmo_render_json_entry);
}
