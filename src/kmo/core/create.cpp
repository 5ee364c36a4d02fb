// Data objects made from XML text.
#include "datatree/hdo/hdo.h"
#include "kmo/core/kmo.h"
#include "kmo/render/kinds.h"
#include "kmo/serialize/serialize.h"
#include "kmo/xml/xml_object.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_intf_kmo");

vorn_result _sdkmgr_kmo_create_from_xml(sdkmgr_client* owner, const char* xml, mervo_user_handle user,
                                        const char* locale_group, mervo_kmo_handle* kmo) {
    if (vorn_string_is_empty(xml) || !kmo) return VORN_FAIL(invalid_argument);
    VORN_TRY(_sdkmgr_kmo_impl_init());

    vorn::Ref<vorn_hdo_node> tree;
    sdkmgr::kmo::TreeText root_name;
    VORN_TRY(vorn_hdo_from_xml(xml, tree.out(), root_name.out()));

    // A root that the type map does not know names the context itself.
    const char* context = root_name.get();
    if (const char* known = nullptr; _sdkmgr_kmo_impl_type_get(root_name.get(), &known) == vorn::ok) context = known;
    _sdkmgr_kmo_impl_unpack_serialized(tree.get());

    return sdkmgr::kmo::create_over_tree(owner, context, tree.get(), user, locale_group,
                                         sdkmgr::render::flag::from_xml_text, kmo);
}

vorn_result sdkmgr::kmo::create_over_tree(sdkmgr_client* owner, const char* context, vorn_hdo_node* tree,
                                          mervo_user_handle user, const char* locale_group, uint32_t flags,
                                          mervo_kmo_handle* kmo) {
    void* object = nullptr;
    const sdkmgr_kmo_provider* table = nullptr;
    VORN_TRY(_sdkmgr_kmo_impl_create(&object, &table, context, tree));
    const vorn_result made = _sdkmgr_kmo_create(owner, object, table, user, locale_group, flags, kmo);
    if (made != vorn::ok) _sdkmgr_kmo_map_release(object);
    return made;
}
