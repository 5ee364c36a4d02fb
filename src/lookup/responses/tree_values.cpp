#include "lookup/responses/tree_values.h"

#include "datatree/hdo/hdo.h"
#include "kmo/values/ids.h"
#include "runtime/codec/identifiers.h"
#include "runtime/core/atomic.h"
#include "runtime/core/guards.h"
#include "runtime/text/numbers.h"
#include "runtime/text/string.h"

VORN_SOURCE(manager, "sdkmgr_impl_lookup_yelt_map");

namespace sdkmgr::lookup {

namespace {

// Writers of computed values check and write under this word, so that no writer frees a text that another has just
// handed out. Writes are few: each value is computed once per tree.
uint32_t write_word = 0;

// Where replaced values go: a hidden child of the node, which neither renders nor is found by other names.
constexpr const char* kept_name = "_KEPT";

vorn_result kept_of(vorn_hdo_node* node, vorn::Ref<vorn_hdo_node>& kept) {
    if (vorn_not_found(vorn_hdo_child_get(node, kept_name, 0, kept.out()))) {
        vorn::Ref<vorn_hdo_node> made;
        VORN_TRY(vorn_hdo_create(made.out()));
        VORN_TRY(vorn_hdo_child_add(node, kept_name, made.get(), vorn::hdo::hidden));
        VORN_TRY(vorn_hdo_child_get(node, kept_name, 0, kept.out()));
    }
    return kept ? vorn::ok : VORN_FAIL(unexpected_call);
}

vorn_result keep(vorn_hdo_node* node, const char* name, vorn_hdo_value_handle* old) {
    vorn::Ref<vorn_hdo_node> kept;
    VORN_TRY(kept_of(node, kept));
    return vorn_hdo_value_attach(kept.get(), name, old);
}

// A child taken out of the tree, kept under the hidden child so that its texts stay where they are.
vorn_result kept_node(vorn_hdo_node* node, vorn_hdo_node* old) {
    vorn::Ref<vorn_hdo_node> kept;
    VORN_TRY(kept_of(node, kept));
    return vorn_hdo_child_add(kept.get(), "TUI", old, 0);
}

constexpr vorn_result vxuid_missing = vorn::failure(vorn::Package::manager_support, vorn::Message::invalid_argument);

}  // namespace

vorn_result node_text(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t index,
                      const char** text) {
    if (!node) return vorn::status(vorn::Package::hdo, vorn::Message::not_found);
    return vorn_hdo_vxpath_get_string(node, path, variables, index, text);
}

uint32_t node_count(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables) {
    uint32_t count = 0;
    if (!node || vorn_failed(vorn_hdo_vxpath_count(node, path, variables, &count))) return 0;
    return count;
}

vorn_result path_text(const sdkmgr_yelt_response* object, const char* path, vorn_hdo_node* variables, uint32_t index,
                      const char** text) {
    const vorn_result result = node_text(object->primary, path, variables, index, text);
    if (result == vorn::ok || !object->secondary) return result;
    return node_text(object->secondary, path, variables, index, text);
}

vorn_result path_node(const sdkmgr_yelt_response* object, const char* path, vorn_hdo_node* variables, uint32_t index,
                      vorn_hdo_node** node) {
    vorn_result result = object->primary ? vorn_hdo_vxpath_get_node(object->primary, path, variables, index, node)
                                         : vorn::status(vorn::Package::hdo, vorn::Message::not_found);
    if (result == vorn::ok || !object->secondary) return result;
    return vorn_hdo_vxpath_get_node(object->secondary, path, variables, index, node);
}

vorn_result value_text(vorn_hdo_node* node, const char* name, uint32_t index, const char** text) {
    if (!node) return vorn::status(vorn::Package::hdo, vorn::Message::not_found);
    vorn::Ref<vorn_hdo_value_handle> value;
    VORN_TRY(vorn_hdo_value_get(node, name, index, value.out()));
    const char* found = nullptr;
    VORN_TRY(vorn_hdo_value_get_string(value.get(), &found));
    *text = found ? found : "";
    return vorn::ok;
}

vorn_result value_put(vorn_hdo_node* node, const char* name, const char* text, bool hidden, Existing existing,
                      const char** stored) {
    if (!node || !name || !text || !stored) return VORN_FAIL(invalid_argument);
    const vorn::SpinLock lock(write_word);
    vorn::Ref<vorn_hdo_value_handle> old;
    const char* there = nullptr;
    if (vorn_hdo_value_get(node, name, 0, old.out()) == vorn::ok &&
        vorn_hdo_value_get_string(old.get(), &there) == vorn::ok) {
        if (existing == Existing::answer || vorn_string_equal(there ? there : "", text, false)) {
            *stored = there ? there : "";
            return vorn::ok;
        }
        VORN_TRY(keep(node, name, old.get()));
    }
    const uint32_t flags = (hidden ? vorn::hdo::hidden : 0) | (old ? vorn::hdo::replace : 0);
    VORN_TRY(vorn_hdo_value_add_string(node, name, text, flags, nullptr));
    return value_text(node, name, 0, stored);
}

vorn_result vxuid_copy(const sdkmgr_yelt_response* parent, const sdkmgr_yelt_response* child) {
    if (!parent || !child) return VORN_REPORT(vxuid_missing);
    if (!child->primary) return vorn::ok;
    const char* tui = nullptr;
    const char* tag = nullptr;
    const char* stored = nullptr;
    if (node_text(parent->primary, "TUI/$ID", nullptr, 0, &tui) == vorn::ok &&
        node_text(parent->primary, "TUI/$TAG", nullptr, 0, &tag) == vorn::ok && tui && tag) {
        char rendered[vorn::vxuid_size] = {};
        VORN_TRY(vorn_vxuid_render(vorn_string_to_uint(tui), tag, sdkmgr::kmo::vxuid_type_of(parent->context), rendered,
                                   sizeof rendered));
        return value_put(child->primary, "VXUID", rendered, false, Existing::replace, &stored);
    }
    const char* own = nullptr;
    if (value_text(parent->primary, "VXUID", 0, &own) != vorn::ok) return vorn::ok;
    return value_put(child->primary, "VXUID", own, false, Existing::replace, &stored);
}

vorn_result variables_with(vorn::Ref<vorn_hdo_node>& variables, const char* name, const char* text) {
    if (!variables) VORN_TRY(vorn_hdo_create(variables.out()));
    return vorn_hdo_value_add_string(variables.get(), name, text, vorn::hdo::replace, nullptr);
}

vorn_result owner_tui_put(vorn_hdo_node* node, vorn_hdo_node* tui, const char* context) {
    if (!node || !tui || !context) return VORN_FAIL(invalid_argument);
    const vorn::SpinLock lock(write_word);
    vorn::Ref<vorn_hdo_node> there;
    if (vorn_hdo_child_get(node, "TUI", 0, there.out()) == vorn::ok) {
        const char* owner = nullptr;
        if (vorn_hdo_attr_get(there.get(), "CTX", &owner) == vorn::ok && vorn_string_equal(owner, context, false)) {
            return vorn::ok;
        }
    }
    vorn::Ref<vorn_hdo_node> copy;
    VORN_TRY(vorn_hdo_copy(tui, copy.out(), 1));
    VORN_TRY(vorn_hdo_attr_set(copy.get(), "CTX", context));
    if (there) {
        vorn::Ref<vorn_hdo_node> old;
        VORN_TRY(vorn_hdo_child_remove(node, "TUI", 0, old.out()));
        VORN_TRY(kept_node(node, old.get()));
    }
    return vorn_hdo_child_add(node, "TUI", copy.get(), 0);
}

}  // namespace sdkmgr::lookup
