/*
 * Makes and frees the XML-backed provider objects, and answers which locale group a context has
 * and which context a type name means. _sdkmgr_kmo_impl_create passes a terminated name to
 * object_create, which builds one block and pairs it with map_table; the slots of that table read
 * the object from then on. The release slot of the same table ends it.
 */
#include "datatree/hdo/hdo.h"
#include "kmo/xml/key_map.h"
#include "kmo/xml/object.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_kmo");

namespace {

// An XML-backed object enumerates no values, hears of no locale change and has no default locale of its own.
constexpr sdkmgr_kmo_provider map_table{
    .context_name_get = _sdkmgr_kmo_map_context_name_get,
    .child_count = _sdkmgr_kmo_map_count,
    .child_get = _sdkmgr_kmo_map_child_get,
    .value_count = _sdkmgr_kmo_map_count,
    .value_get = _sdkmgr_kmo_map_value_get,
    .object_release = _sdkmgr_kmo_map_release,
};

}  // namespace

namespace sdkmgr::kmo_xml {

// The name is stored behind the record in the same block, so it needs no free of its own; the
// extra byte is its terminator. "mervo_ctx_contributor", 21 characters, takes 22.
vorn_result object_create(std::string_view context, vorn_hdo_node* tree, sdkmgr_kmo_xml** object,
                          const sdkmgr_kmo_provider** table) {
    if (!object || !table) return VORN_FAIL(invalid_argument);
    auto made = vorn::create_with_tail<sdkmgr_kmo_xml>(context.size() + 1);
    if (!made) return VORN_FAIL(out_of_memory);
    made->context = vorn::copy_terminated(vorn::tail(made.get()), context);
    if (tree) {
        // The pointer is stored only once its reference is taken, so an object that fails here
        // holds no tree it would have to release.
        VORN_TRY(vorn_hdo_addref(tree));
        made->tree = tree;
    }
    *object = made.take();
    *table = &map_table;
    return vorn::ok;
}

// For a contributor, 0x9 gives the music group, as music goes before playlist; 0x6 gives video;
// 0x3 mixes both kinds and gives NULL.
const char* locale_group_of(const char* context, uint32_t defaults_set) {
    const char* group = nullptr;
    if (!context || !locale_group_entry(context, &group)) return nullptr;
    if (std::string_view(context) != "mervo_ctx_contributor") return group;

    const bool music = defaults_set & (music_default | playlist_default);
    const bool video = defaults_set & (video_default | epg_default);
    if (music && video) return nullptr;
    if (music) return defaults_set & music_default ? "mervo_locale_music" : "mervo_locale_playlist";
    if (defaults_set & video_default) return "mervo_locale_video";
    if (defaults_set & epg_default) return "mervo_locale_epg";
    return nullptr;
}

}  // namespace sdkmgr::kmo_xml

// The maps are constant: there is nothing to make or to count.
vorn_result _sdkmgr_kmo_impl_init() { return vorn::ok; }

vorn_result _sdkmgr_kmo_impl_create(void** object, const sdkmgr_kmo_provider** table, const char* context,
                                    vorn_hdo_node* tree) {
    if (!object || !context) return VORN_FAIL(invalid_argument);
    sdkmgr_kmo_xml* made = nullptr;
    VORN_TRY(sdkmgr::kmo_xml::object_create(context, tree, &made, table));
    *object = made;
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_map_release(void* object) {
    auto* xml = static_cast<sdkmgr_kmo_xml*>(object);
    if (!xml) return vorn::ok;
    // The tree goes first, while the block that holds its pointer still stands.
    vorn_hdo_release(xml->tree);
    vorn::destroy(xml);
    return vorn::ok;
}

vorn_result _sdkmgr_kmo_impl_type_get(const char* name, const char** context) {
    if (!name || !context) return VORN_FAIL(invalid_argument);
    *context = sdkmgr::kmo_xml::context_of_type(name);
    return *context ? vorn::ok : vorn::status(vorn::Package::datatypes, vorn::Message::not_found);
}
