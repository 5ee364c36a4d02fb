// What the tests of the first-generation tree share.
#pragma once

#include <string>

#include "datatree/hdo/hdo.h"
#include "runtime/io/stream.h"
#include "support/fixture.h"

namespace support {

struct Trees : Fixture {
    Trees() : Fixture({vorn::steps::hdo, vorn::steps::stream}) {}
};

using Node = vorn::Ref<vorn_hdo_node>;
using Value = vorn::Ref<vorn_hdo_value_handle>;

inline Node read_xml(const char* document) {
    Node root;
    EXPECT_OK(vorn_hdo_from_xml(document, root.out(), nullptr)) << document;
    return root;
}

// The tree written unformatted under the root name "R", without declaration.
inline std::string written(vorn_hdo_node* node) {
    char* text = nullptr;
    EXPECT_OK(vorn_hdo_render_xml(node, "R", 0, 0, &text));
    return take_text(text);
}

inline Node new_node() {
    Node node;
    EXPECT_OK(vorn_hdo_create(node.out()));
    return node;
}

inline std::string string_of(vorn_hdo_value_handle* value) {
    const char* text = nullptr;
    EXPECT_OK(vorn_hdo_value_get_string(value, &text));
    return text ? text : "<NULL>";
}

}  // namespace support
