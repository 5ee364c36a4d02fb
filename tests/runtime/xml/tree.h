// Element trees as expressions.
#pragma once

#include <string_view>

#include "runtime/xml/render.h"
#include "support/fixture.h"

namespace support {

using Element = vorn::Ref<vorn_xml_element>;

template <class... Children>
Element with_children(Element parent, Children... children) {
    const std::initializer_list<vorn_xml_element*> taken{children.take()...};
    for (vorn_xml_element* child : taken) EXPECT_OK(vorn_xml_element_add_child(parent.get(), child));
    return parent;
}

template <class... Children>
Element element(const char* name, const char* text = nullptr, Children... children) {
    return with_children(Element(vorn_xml_element_create_text(name, text)), std::move(children)...);
}

inline Element binary(const char* name, std::string_view bytes) {
    return Element(vorn_xml_element_create_binary(name, bytes.data(), bytes.size()));
}

// Without declaration, indentation or line breaks.
inline std::string rendered(const Element& root) { return take_text(vorn_xml_render(root.get(), false, false, false)); }

}  // namespace support
