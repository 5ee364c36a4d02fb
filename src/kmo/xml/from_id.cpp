/*
 * Turns an identifier in one of several written forms into a data object. `create_from_id` checks
 * its arguments, has `read_id` split the id into a TUI and TAG or recognise a vxuid, and looks up
 * the context and locale group of the id source. `identity_tree` then wraps the identity in a
 * one-element tree, from which the provider's object is made and handed to the new data object. A
 * failure ends the call at its step, and a malformed id or tag also sets a fixed description.
 */
#include <algorithm>

#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "kmo/exports/create_from_id.h"
#include "kmo/xml/id_tables.h"
#include "kmo/xml/object.h"
#include "runtime/codec/identifiers.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_kmo");

namespace {

using sdkmgr::kmo_xml::rows::id_sources;
using sdkmgr::kmo_xml::rows::vxuid_types;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && vorn::is_blank_or_control(text.front())) text.remove_prefix(1);
    while (!text.empty() && vorn::is_blank_or_control(text.back())) text.remove_suffix(1);
    return text;
}

bool is_tag(const char* tag) {
    // One to 32 hexadecimal digits, counted after trimming: " 1A " passes, "1G" does not.
    const std::string_view digits = trimmed(tag);
    return !digits.empty() && digits.size() <= 32 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return vorn_string_is_xdigit(c); });
}

vorn_result copy_of(std::string_view text, vorn::Block<char>& out) {
    // One byte more for the terminator. An empty text still gives an allocated, empty string, so a
    // missing part is caught by the test for emptiness in `create_from_id`, not here.
    out.reset(static_cast<char*>(vorn_memory_alloc(text.size() + 1)));
    if (!out) return VORN_FAIL(out_of_memory);
    vorn::copy_terminated(out.get(), text);
    return vorn::ok;
}

// What the id says: the object's TUI and TAG, or a vxuid whose type names the context.
struct Identity {
    vorn::Block<char> tui;
    vorn::Block<char> tag;
    const char* vxuid_context = nullptr;
};

// The forms are tried in a fixed order. A separate tag comes first, and then the whole id is the
// TUI, even with a "-" in it.
vorn_result read_id(const char* id, const char* tag, bool rovuid, Identity& identity, const char** description) {
    constexpr const char* invalid_id = "Invalid id value provided";
    if (!vorn_string_is_empty(tag)) {
        VORN_TRY(copy_of(trimmed(id), identity.tui));
        return copy_of(trimmed(tag), identity.tag);
    }
    if (rovuid) {
        if (vorn_tagid_split(id, nullptr, identity.tui.out(), identity.tag.out()) == vorn::ok) return vorn::ok;
        *description = invalid_id;
        return VORN_FAIL(invalid_format);
    }
    const std::string_view whole(id);
    // Cuts at the first dash: "12 - 3F" gives "12" and "3F", and a further dash would stay in the
    // tag.
    if (const size_t dash = whole.find('-'); dash != std::string_view::npos) {
        VORN_TRY(copy_of(trimmed(whole.substr(0, dash)), identity.tui));
        return copy_of(trimmed(whole.substr(dash + 1)), identity.tag);
    }
    if (vorn_tagid_decode(id, identity.tui.out(), identity.tag.out()) == vorn::ok) return vorn::ok;

    uint32_t value = 0;
    uint32_t type = 0;
    if (vorn_vxuid_parse(id, &value, &type) == vorn::ok) {
        const auto* found = std::find_if(std::begin(vxuid_types), std::end(vxuid_types),
                                         [&](const auto& row) { return row.type == type; });
        // A vxuid whose type has no row falls through to the refusal below, even if the id source
        // has a context.
        if (found != std::end(vxuid_types)) {
            identity.vxuid_context = found->context;
            return vorn::ok;
        }
    }
    *description = invalid_id;
    return VORN_FAIL(invalid_format);
}

// The one element that names the identifier, built as a tree so that no text of the caller is read as XML.
vorn_result identity_tree(const char* id, const Identity& identity, bool rovuid, vorn::Ref<vorn_hdo_node>& tree) {
    VORN_TRY(vorn_hdo_create(tree.out()));
    if (identity.vxuid_context) return vorn_hdo_value_add_string(tree.get(), "VXUID", id, 0, nullptr);
    vorn::Ref<vorn_hdo_value_handle> value;
    VORN_TRY(vorn_hdo_value_add_string(tree.get(), rovuid ? "MUI" : "TUI", identity.tui.get(), 0, value.out()));
    return vorn_hdo_value_attr_set(value.get(), "TAG", identity.tag.get());
}

}  // namespace

namespace sdkmgr::kmo {

// The id is a TUI with a separate tag, a TUI and tag joined by "-", a tag id (the plain form for the rovuid source, the
// lettered form else) or a vxuid, whose type then gives the context; the id source gives the context and locale group.
vorn_result create_from_id(const char* id, const char* tag, const char* id_source, mervo_kmo_handle* kmo,
                           const char** description) {
    const char* ignored = nullptr;
    // Lets the steps below write a description without testing for NULL each time.
    if (!description) description = &ignored;
    *description = nullptr;
    if (vorn_string_is_empty(id) || vorn_string_is_empty(id_source) || !kmo) return VORN_FAIL(invalid_argument);
    if (!vorn_string_is_empty(tag) && !is_tag(tag)) {
        *description = "Invalid tag value provided";
        return VORN_FAIL(invalid_format);
    }

    const bool rovuid = vorn_string_equal(id_source, "mervo_id_source_rovuid", true);
    Identity identity;
    VORN_TRY(read_id(id, tag, rovuid, identity, description));

    const char* context = nullptr;
    const char* group = nullptr;
    // Row 0 of `id_sources` has to stay the rovuid row, since it is picked by position; another
    // source must equal its row's text exactly.
    const std::string_view source = rovuid ? id_sources[0].source : std::string_view(id_source);
    const auto* row = std::find_if(std::begin(id_sources), std::end(id_sources),
                                   [&](const auto& entry) { return entry.source == source; });
    if (row != std::end(id_sources)) {
        context = row->context;
        group = row->locale_group;
    }
    if (identity.vxuid_context) {
        // The vxuid's type outweighs the context of the id source, but the locale group still
        // comes from the source, and is NULL if the source has no row.
        context = identity.vxuid_context;
    } else if (vorn_string_is_empty(identity.tui.get()) || vorn_string_is_empty(identity.tag.get())) {
        return VORN_FAIL(invalid_argument);
    }
    if (!context) return VORN_FAIL(invalid_argument);

    vorn::Ref<vorn_hdo_node> tree;
    VORN_TRY(identity_tree(id, identity, rovuid, tree));
    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    VORN_TRY(_sdkmgr_kmo_impl_create(&object, &table, context, tree.get()));
    const vorn_result made = _sdkmgr_kmo_create(sdkmgr_no_owner(), object, table, nullptr, group, 0, kmo);
    // `object` is this function's to release until the creation succeeds; after that the new data
    // object holds it.
    if (made != vorn::ok) _sdkmgr_kmo_map_release(object);
    return made;
}

}  // namespace sdkmgr::kmo
