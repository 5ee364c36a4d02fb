// What the three restructurings of answers share: reading a node's texts and children, setting a value, a node's
// identity as a table key, and adding a copy of a node from another tree.
//
// Each build first resolves every locator against the tree as the service sent it and only then moves nodes: the
// positions in locator paths ("/DVD_SET(2)") and later locators into the same album or object would otherwise point at
// what an earlier move left. A node that two locators name is copied for the later one before anything changes.
#pragma once

#include <cstdint>

#include "lookup/engine/engine.h"
#include "lookup/engine/followup_kit.h"
#include "lookup/responses/handler_kit.h"
#include "runtime/text/numbers.h"
#include "service/query/response_codes.h"

namespace sdkmgr::lookup::restructure {

using Node = vorn::Ref<vorn_hdo_node>;

inline constexpr uint32_t single_match = vorn::yelt::code::single_match;
inline constexpr char no_match[] = "10004";

using followup::text_at;

inline bool node_at(vorn_hdo_node* node, const char* path, vorn_hdo_node* variables, Node& out) {
    out.reset();
    return node && vorn_hdo_vxpath_get_node(node, path, variables, 0, out.out()) == vorn::ok && out;
}

inline bool child_at(vorn_hdo_node* node, const char* name, uint32_t ordinal, Node& out) {
    out.reset();
    return node && vorn_hdo_child_get(node, name, ordinal, out.out()) == vorn::ok && out;
}

inline const char* full_result_for(uint32_t code) { return code == single_match ? "1" : "0"; }

inline vorn_result put(vorn_hdo_node* node, const char* name, const char* text) {
    const char* stored = nullptr;
    return value_put(node, name, text, false, Existing::replace, &stored);
}

inline vorn_result variables_number(Node& variables, const char* name, uint32_t number) {
    char digits[16];
    vorn_string_from_uint(number, digits, sizeof digits);
    return variables_with(variables, name, digits);
}

// A node's identity as a table key.
struct Identity {
    char text[24];
    explicit Identity(const void* node) {
        vorn_string_from_uint64(reinterpret_cast<uintptr_t>(node), text, sizeof text);
    }
};

// Adds a deep copy of a node that lies in another tree. The copy is made first, under its own tree's lock alone: an
// attach that copies takes the parent's lock and then the other tree's, and the builds attach across trees both ways.
vorn_result add_copy(vorn_hdo_node* parent, const char* name, vorn_hdo_node* node, uint32_t flags = 0);

}  // namespace sdkmgr::lookup::restructure
