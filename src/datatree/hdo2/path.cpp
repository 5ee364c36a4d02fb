// Path queries over second-generation trees: the shared engine, through the traits of this tree.
#include "datatree/hdo2/node.h"
#include "datatree/path/engine.h"
#include "runtime/text/string.h"

VORN_SOURCE(hdo, "vorn_hdo2_xpath");

namespace vorn::hdo2 {
namespace {

// The tree has no values apart from its nodes: a Value is never set.
struct NoValue;

struct Tree {
    using Node = const vorn_hdo2_node*;
    using Value = const NoValue*;
    using Variables = const vorn_stringmap_record*;
    using Child = Node;

    static constexpr path::Dialect dialect{
        .values = false,
        .numbers_are_literals = false,
        .trims_blanks = true,
        .rooted_by_name = true,
        .digit_ordinals = true,
        .missing_left_reads_right = true,
    };

    static uint32_t child_count(Node node, path::Name name) { return hdo2::child_count(node, name.view()); }
    static Child child(Node node, path::Name name, uint32_t ordinal) {
        vorn_hdo2_node* found = nullptr;
        child_by_name(node, name.view(), ordinal, &found);
        return found;
    }
    static Node get(Child child) { return child; }
    static vorn_result missing(Node node, bool) {
        const Locked locked(node);
        return node->children ? container::absent : VORN_STATUS(not_found);
    }

    static Node parent(Node node) { return node->parent; }
    static bool has_name(Node node, path::Name name) { return same_name(node->name_view(), name.view()); }

    // What a query reads is lent: it may be handed out, and it must not move while it is compared.
    static const char* node_text(Node node) { return string_value(node, true); }
    static const char* value_text(Value) { return nullptr; }

    static vorn_result attribute(Node node, path::Name name, const char** text) {
        return hdo2::attribute(node, name.view(), text);
    }
    static vorn_result value_attribute(Value, path::Name, const char**) { return VORN_STATUS(not_found); }
    static vorn_result variable(Variables variables, path::Name name, const char** text) {
        return vorn_stringmap_lookup(variables, name.text, 0, text);
    }
};

template <class Take>
vorn_result query(vorn_hdo2_node* node, const char* path, const vorn_stringmap_record* variables, uint32_t ordinal,
                  const void* out, Take take) {
    if (!path || !out) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(node));
    const Locked locked(node);
    return VORN_REPORT(path::find<Tree>(path, node, variables, ordinal, take));
}

}  // namespace
}  // namespace vorn::hdo2

vorn_result vorn_hdo2_xpath_get_node(vorn_hdo2_node* node, const char* path, const vorn_stringmap_record* variables,
                                     uint32_t ordinal, vorn_hdo2_node** found) {
    return vorn::hdo2::query(node, path, variables, ordinal, found, [&](const auto& match) {
        if (!match.node) return vorn::path::invalid_path;
        auto* result = const_cast<vorn_hdo2_node*>(match.node);
        VORN_TRY(vorn::hdo2::add_reference(result));
        *found = result;
        return vorn::ok;
    });
}

vorn_result vorn_hdo2_xpath_get_value(vorn_hdo2_node* node, const char* path, const vorn_stringmap_record* variables,
                                      uint32_t ordinal, const char** text) {
    return vorn::hdo2::query(node, path, variables, ordinal, text, [&](const auto& match) {
        if (!match.text) return vorn::path::not_found;
        *text = match.text;
        return vorn::ok;
    });
}
