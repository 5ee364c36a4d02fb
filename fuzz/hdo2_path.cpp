// Any path on a fixed second-generation tree: its node and its text are those of one and the same match.
#include <cstring>
#include <string>

#include "datatree/hdo2/node.h"
#include "support/target.h"

namespace {

// Reads this document into a new tree for each input and asks the path for a node and for a text,
// with ordinals 0 to 2. Both answers must be of an expected kind, and where a node is found, its
// own text must equal the text that the path gave.
constexpr std::string_view document =
    R"(<R id="r"><A k="1" n="2"><B>x</B><B/><C t="c">7</C></A><A><B>y</B><D><E>e</E></D></A><N7>3</N7><7>2</7></R>)";

constexpr vorn_result invalid_path = 0x90110366;
constexpr vorn_result not_a_number = 0x90110003;

}  // namespace

FUZZ_TARGET(input, vorn::steps::hdo2) {
    vorn::Ref<vorn_hdo2_node> root;
    FUZZ_CHECK(vorn_hdo2_from_xml(document.data(), document.size(), root.out()) == vorn::ok);
    vorn::StringMap variables;
    FUZZ_CHECK(variables.insert("v", "y") == vorn::ok && variables.insert("n", "2") == vorn::ok);

    const std::string path(input.substr(0, input.find('\0')));
    for (uint32_t ordinal = 0; ordinal < 3; ++ordinal) {
        vorn::Ref<vorn_hdo2_node> node;
        const vorn_result found =
            vorn_hdo2_xpath_get_node(root.get(), path.c_str(), variables.record(), ordinal, node.out());
        const char* text = nullptr;
        const vorn_result read =
            vorn_hdo2_xpath_get_value(root.get(), path.c_str(), variables.record(), ordinal, &text);

        for (const vorn_result result : {found, read}) {
            FUZZ_CHECK(result == vorn::ok || (vorn_not_found(result) && !vorn_failed(result)) ||
                       result == invalid_path || result == not_a_number);
        }
        FUZZ_CHECK((found == vorn::ok) == static_cast<bool>(node));
        // Any text comes out of the document, so one as long as the document would be wrong.
        if (read == vorn::ok) FUZZ_CHECK(text && std::strlen(text) < document.size());
        if (found != vorn::ok) continue;

        FUZZ_CHECK(node->magic == vorn::hdo2::node_magic);
        const char* own = vorn::hdo2::string_value(node.get(), false);
        // A matched node may have no text of its own; the text call must then answer 0x10110003
        // although the node was found.
        FUZZ_CHECK(own ? read == vorn::ok && text == own : read == 0x10110003);
    }
}
