/*
 * Answers path queries on a tree. Each entry point goes through query, which checks the arguments,
 * locks the start node's tree and runs the path engine with PathTree as its view of the nodes. In
 * the three get calls a callback turns the engine's match into a text, a node or a value handle.
 */
#include "datatree/hdo/vxpath.h"

#include "runtime/core/guards.h"

VORN_SOURCE(hdo, "vorn_hdo_vxpath");

namespace vorn::hdo {

// Looks at the first value of that name and gives no_entry unless it is a string with data. The
// variables may belong to another tree than the one query has locked, so their lock is taken here.
vorn_result PathTree::variable(Variables variables, path::Name name, const char** text) {
    const TreeLock lock(variables);
    vorn_hdo_value* value = value_of(names::entry_at(variables->values, name.view(), 0));
    if (!value || value->type != Type::string || !value->data) return no_entry;
    *text = value_text(value);
    return ok;
}

namespace {

// The checks of every query, and its run under the lock of the node's tree.
template <class Run>
vorn_result query(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, const void* out, Run&& run) {
    if (!node || !path || !out) return VORN_FAIL(invalid_argument);
    VORN_TRY(VORN_REPORT(check(node)));
    if (variables) VORN_TRY(VORN_REPORT(check(variables)));
    // Held over the callbacks too, so that a match cannot go away before its reference is counted
    // or its text is marked as lent.
    const TreeLock lock(node);
    return VORN_REPORT(run());
}

}  // namespace

}  // namespace vorn::hdo

using namespace vorn::hdo;
using Match = vorn::path::Match<PathTree>;

vorn_result vorn_hdo_vxpath_get_string(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables,
                                       uint32_t ordinal, const char** text) {
    return query(node, path, variables, text, [&] {
        return vorn::path::find<PathTree>(path, node, variables, ordinal, [&](const Match& match) {
            // A path that ends on a node has no text to give.
            if (match.node) return no_entry;
            *text = match.text;
            return vorn::ok;
        });
    });
}

vorn_result vorn_hdo_vxpath_get_node(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t ordinal,
                                     vorn_hdo_node** result) {
    return query(node, path, variables, result, [&] {
        return vorn::path::find<PathTree>(path, node, variables, ordinal, [&](const Match& match) {
            if (!match.node) return vorn::path::invalid_path;
            // Counted under the lock; the caller gets this reference and has to release it.
            vorn_hdo_addref(match.node);
            *result = match.node;
            return vorn::ok;
        });
    });
}

vorn_result vorn_hdo_vxpath_get_value(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t ordinal,
                                      vorn_hdo_value_handle** value) {
    return query(node, path, variables, value, [&] {
        return vorn::path::find<PathTree>(path, node, variables, ordinal, [&](const Match& match) {
            if (!match.value) return vorn::path::invalid_path;
            return handle_make(node, match.value, value);
        });
    });
}

vorn_result vorn_hdo_vxpath_count(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, uint32_t* count) {
    return query(node, path, variables, count,
                 [&] { return vorn::path::count<PathTree>(path, node, variables, count); });
}
