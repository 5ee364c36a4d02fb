#include "kmo/serialize/serialize.h"

#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "kmo/render/kinds.h"
#include "kmo/render/render.h"
#include "kmo/xml/key_map.h"
#include "kmo/xml/object.h"
#include "manager/handles/table.h"
#include "manager/interfaces/serialization.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_kmo_map");

namespace {

struct FreeHdoText {
    void operator()(char* text) const { vorn_hdo_free(text); }
};
using HdoText = vorn::Guard<char, FreeHdoText>;

// The root of a reference form: it names another object instead of holding it.
constexpr const char* reference_root = "mervo_ctx_extdata";

const vorn_result no_such_type = vorn::status(vorn::Package::datatypes, vorn::Message::not_found);

// The decoded document of a serialized text, as a tree and the name of its root.
vorn_result decode(const char* serialized, vorn::Ref<vorn_hdo_node>& tree, HdoText& root_name) {
    vorn::Block<char> xml;
    VORN_TRY(_sdkmgr_serialization_decode_string(serialized, xml.out()));
    return vorn_hdo_from_xml(xml.get(), tree.out(), root_name.out());
}

const char* text_at(vorn_hdo_node* node, const char* path) {
    const char* text = nullptr;
    return vorn_hdo_vxpath_get_string(node, path, nullptr, 0, &text) == vorn::ok ? text : nullptr;
}

// The reference form rebuilt as the document of the object it names: TUI (with its TAG) and the ordinal, as a track's
// ORD or as the matched track of another object, and the genre of its QX group. The tree is built directly, so
// no text of the reference reaches a parser, and a part that the reference lacks is simply absent.
vorn_result rebuild_reference(vorn::Ref<vorn_hdo_node>& tree, HdoText& root_name) {
    vorn_hdo_node* old_root = tree.get();
    const char* id = text_at(old_root, "TUI/$ID");
    const char* tag = text_at(old_root, "TUI/$TAG");
    const char* type = text_at(old_root, "TUI/@TYPE");
    const char* ordinal = text_at(old_root, "TUI/@ORD");

    vorn::Ref<vorn_hdo_node> qx;
    if (vorn_hdo_child_get(old_root, "QX", 0, qx.out()) == vorn::ok) {
        vorn::Ref<vorn_hdo_node> genre;
        if (vorn_hdo_child_get(qx.get(), "GE", 0, genre.out()) == vorn::ok) {
            if (const char* text = text_at(genre.get(), "$1")) {
                VORN_TRY(vorn_hdo_value_add_string(qx.get(), "GE", text, 0, nullptr));
                VORN_TRY(vorn_hdo_detach(genre.get()));
            }
        }
    }

    const char* context = type ? sdkmgr::kmo_xml::context_of_type(type) : nullptr;
    if (!context) return no_such_type;

    vorn::Ref<vorn_hdo_node> rebuilt;
    VORN_TRY(vorn_hdo_create(rebuilt.out()));
    if (id) {
        vorn::Ref<vorn_hdo_value_handle> tui;
        VORN_TRY(vorn_hdo_value_add_string(rebuilt.get(), "TUI", id, 0, tui.out()));
        if (tag) VORN_TRY(vorn_hdo_value_attr_set(tui.get(), "TAG", tag));
    }
    if (ordinal) {
        const bool track = vorn_string_equal(context, "mervo_ctx_track", true);
        VORN_TRY(vorn_hdo_value_add_string(rebuilt.get(), track ? "ORD" : "TRACK_MATCHED", ordinal, 0, nullptr));
    }
    if (qx) VORN_TRY(vorn_hdo_child_add(rebuilt.get(), "QX", qx.get(), 0));

    HdoText name(static_cast<char*>(vorn_memory_dup(context, vorn_string_size(context))));
    if (!name) return VORN_FAIL(out_of_memory);
    tree = std::move(rebuilt);
    root_name = std::move(name);
    return vorn::ok;
}

// Which group default locales are set at this moment.
uint32_t default_locales_set() {
    constexpr struct {
        const char* group;
        uint32_t bit;
    } groups[] = {
        {"mervo_locale_music", sdkmgr::kmo_xml::music_default},
        {"mervo_locale_video", sdkmgr::kmo_xml::video_default},
        {"mervo_locale_epg", sdkmgr::kmo_xml::epg_default},
        {"mervo_locale_playlist", sdkmgr::kmo_xml::playlist_default},
    };
    uint32_t set = 0;
    for (const auto& [group, bit] : groups) {
        mervo_locale_handle locale = nullptr;
        if (sdkmgr::kmo::group_default_locale(group, &locale) == vorn::ok && locale) {
            set |= bit;
            _sdkmgr_handle_release(locale);
        }
    }
    return set;
}

constexpr uint32_t max_unpack_depth = 256;

void unpack(vorn_hdo_node* node, uint32_t depth);

// Takes over the identity and the QX group of the first serialized object of the node.
vorn_result unpack_value(vorn_hdo_node* node) {
    vorn::Ref<vorn_hdo_value_handle> kmo;
    VORN_TRY(vorn_hdo_value_remove(node, "KMO", 0, kmo.out()));
    const char* serialized = nullptr;
    VORN_TRY(vorn_hdo_value_get_string(kmo.get(), &serialized));

    vorn::Ref<vorn_hdo_node> tree;
    HdoText root_name;
    VORN_TRY(decode(serialized, tree, root_name));

    vorn::Ref<vorn_hdo_value_handle> tui;
    if (vorn_hdo_value_remove(tree.get(), "TUI", 0, tui.out()) == vorn::ok) {
        VORN_TRY(vorn_hdo_value_attach(node, "TUI", tui.get()));
    }
    vorn::Ref<vorn_hdo_node> qx;
    if (vorn_hdo_child_remove(tree.get(), "QX", 0, qx.out()) == vorn::ok) {
        VORN_TRY(vorn_hdo_child_add(node, "QX", qx.get(), 0));
    }
    return vorn::ok;
}

// Children first, then the node itself. A node that fails is left as it is; the others are unpacked all the same.
void unpack(vorn_hdo_node* node, uint32_t depth) {
    if (depth < max_unpack_depth) {
        for (uint32_t index = 0;; ++index) {
            vorn::Ref<vorn_hdo_node> child;
            if (vorn_hdo_child_get_by_index(node, index, nullptr, child.out()) != vorn::ok) break;
            unpack(child.get(), depth + 1);
        }
    }
    static_cast<void>(unpack_value(node));
}

}  // namespace

vorn_result _sdkmgr_kmo_map_serialize(mervo_kmo_handle kmo, char** text) {
    if (!kmo || !text) return VORN_FAIL(invalid_argument);
    const sdkmgr::kmo::Locked lock(kmo);
    const char* context = nullptr;
    static_cast<void>(_sdkmgr_kmo_type_get(kmo, &context));
    vorn::Block<char> xml;
    VORN_TRY(_sdkmgr_kmo_render_xml(context, kmo, sdkmgr::render::flag::serialization, 1, xml.out()));
    return VORN_REPORT(_sdkmgr_serialization_encode_string(xml.get(), text));
}

vorn_result _sdkmgr_kmo_map_deserialize(const char* text, mervo_kmo_handle* kmo) {
    if (vorn_string_is_empty(text) || !kmo) return VORN_FAIL(invalid_argument);
    VORN_TRY(_sdkmgr_kmo_impl_init());

    vorn::Ref<vorn_hdo_node> tree;
    HdoText root_name;
    VORN_TRY(decode(text, tree, root_name));
    if (vorn_string_equal(root_name.get(), reference_root, true)) VORN_TRY(rebuild_reference(tree, root_name));

    // Unlike XML text handed in, a root that the type map does not know makes no object.
    const char* context = sdkmgr::kmo_xml::context_of_type(root_name.get());
    if (!context) return no_such_type;

    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    VORN_TRY(_sdkmgr_kmo_impl_create(&object, &table, context, tree.get()));
    const char* group = sdkmgr::kmo_xml::locale_group_of(context, default_locales_set());
    const vorn_result made = _sdkmgr_kmo_create(sdkmgr_no_owner(), object, table, nullptr, group, 0, kmo);
    if (made != vorn::ok) _sdkmgr_kmo_map_release(object);
    return made;
}

vorn_result _sdkmgr_kmo_impl_unpack_serialized(vorn_hdo_node* node) {
    if (!node) return VORN_FAIL(invalid_argument);
    unpack(node, 0);
    return vorn::ok;
}
