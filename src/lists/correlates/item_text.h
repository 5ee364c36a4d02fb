// The CORRELATES text of one item, which both stores render: its pairs as CORR children with their weights.
#pragma once

#include <cstdint>

#include "lists/correlates/correlates.h"
#include "runtime/xml/element.h"

namespace vorn::lists::correlates {

class ItemText {
public:
    // The XML store writes its combined revision unsigned, the storage store signed.
    ItemText(int64_t version, uint32_t item);

    void add(const Pair& pair);
    // The text, which the caller frees; or the first failure.
    vorn_result finish(char** text);

private:
    Ref<vorn_xml_element> root_;
    vorn_result result_ = ok;
};

// An element with a text, or with an attribute, of a number.
vorn_result add_number(vorn_xml_element* parent, const char* name, int64_t value, vorn_xml_element** added = nullptr);
vorn_result set_number(vorn_xml_element* element, const char* name, int64_t value);

// Renders a tree as the correlates texts are: without declaration, indented, with line breaks.
vorn_result render(const vorn_xml_element* root, char** text);

}  // namespace vorn::lists::correlates
