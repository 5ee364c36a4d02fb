// Small steps over a REQUEST tree, shared by the request builders.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "datatree/hdo/hdo.h"
#include "runtime/core/guards.h"

namespace vorn::yelt {

using Node = Ref<vorn_hdo_node>;

// The hidden value that holds a REQUEST's type, in the machine's byte order.
inline constexpr char type_value_name[] = "_VORN_YELT_LOOKUP_TYPE_FLAGS";

// Replaces the first value of the name, or adds one.
vorn_result put_value(vorn_hdo_node* node, const char* name, const char* text);
// Always adds a value.
vorn_result add_value(vorn_hdo_node* node, const char* name, const char* text);
vorn_result put_value_attribute(vorn_hdo_node* node, const char* value, uint32_t ordinal, const char* name,
                                const char* text);

// The first child of the name, made when there is none.
vorn_result child(vorn_hdo_node* node, const char* name, Node& out);
// The child of the name at `ordinal`; a new one is appended when there is none.
vorn_result child_at(vorn_hdo_node* node, const char* name, uint32_t ordinal, Node& out);
// A new child, in place of the first of the name when `replacing`, else after the others.
vorn_result new_child(vorn_hdo_node* node, const char* name, bool replacing, Node& out);

// The type that a REQUEST was made for; 0 for a node without one. Fails only where the node cannot be read.
vorn_result type_of(vorn_hdo_node* request, uint32_t& type);

// Where one item of data goes: which node, and what it becomes there.
enum class Where : uint8_t {
    request,   // the REQUEST itself
    child,     // its first child of the name, made when absent
    numbered,  // its child of the name at the item's index, appended when absent
    fresh,     // a new child of the name in place of the first
    appended,  // a new child of the name after the others
};
enum class What : uint8_t { value, added_value, attribute };

struct Place {
    std::string_view key;
    Where where;
    const char* child;
    What what;
    const char* name;
};

// The row for the key, or NULL.
const Place* place_for(std::span<const Place> places, std::string_view key);

// Puts the text where the row says.
vorn_result put(vorn_hdo_node* request, const Place& place, const char* text, uint32_t index);

}  // namespace vorn::yelt
