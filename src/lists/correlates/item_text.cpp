#include "lists/correlates/item_text.h"

#include "runtime/text/numbers.h"
#include "runtime/xml/render.h"

VORN_SOURCE(lists, "vorn_lists_correlates_xml");

namespace vorn::lists::correlates {

namespace {

struct Digits {
    explicit Digits(int64_t value) { vorn_string_from_int64(value, text, sizeof text); }
    char text[number_text_size];
};

}  // namespace

vorn_result add_number(vorn_xml_element* parent, const char* name, int64_t value, vorn_xml_element** added) {
    vorn_xml_element* child = vorn_xml_element_create_text(name, Digits(value).text);
    if (!child) return VORN_FAIL(out_of_memory);
    if (const vorn_result result = vorn_xml_element_add_child(parent, child)) {
        vorn_xml_element_free(child);
        return VORN_REPORT(result);
    }
    set_if_wanted(added, child);
    return ok;
}

vorn_result set_number(vorn_xml_element* element, const char* name, int64_t value) {
    return VORN_REPORT(vorn_xml_element_set_attribute(element, name, Digits(value).text));
}

vorn_result render(const vorn_xml_element* root, char** text) {
    char* rendered = vorn_xml_render(root, false, true, true);
    if (!rendered) return VORN_FAIL(out_of_memory);
    *text = rendered;
    return ok;
}

ItemText::ItemText(int64_t version, uint32_t item) : root_(vorn_xml_element_create("CORRELATES")) {
    if (!root_) {
        result_ = VORN_FAIL(out_of_memory);
        return;
    }
    result_ = set_number(root_.get(), "VERSION", version);
    if (result_ == ok) result_ = set_number(root_.get(), "ID", item);
}

void ItemText::add(const Pair& pair) {
    if (result_ != ok) return;
    vorn_xml_element* corr = nullptr;
    result_ = add_number(root_.get(), "CORR", pair.id, &corr);
    if (result_ == ok) result_ = set_number(corr, "WEIGHT", pair.weight);
}

vorn_result ItemText::finish(char** text) {
    VORN_TRY(result_);
    return render(root_.get(), text);
}

}  // namespace vorn::lists::correlates
