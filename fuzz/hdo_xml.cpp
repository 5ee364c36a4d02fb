// A document read into a first-generation tree reads the same from a stream, and its writing reads back into a tree
// that writes the same once more.
#include <functional>
#include <string>

#include "datatree/hdo/hdo.h"
#include "runtime/core/guards.h"
#include "support/source.h"
#include "support/target.h"

namespace {

using Tree = vorn::Ref<vorn_hdo_node>;

std::string written(vorn_hdo_node* node, const char* name, bool formatted) {
    char* text = nullptr;
    uint64_t length = 0;
    FUZZ_CHECK(vorn_hdo_render_xml_len(node, name, 1, formatted, &text, &length) == 0);
    std::string result(text, length);
    vorn_hdo_free(text);
    return result;
}

// The answer, with the tree and the root name on success.
vorn_result read(const std::string& document, Tree& tree, std::string& name) {
    char* root_name = nullptr;
    const vorn_result result = vorn_hdo_from_xml(document.c_str(), tree.out(), &root_name);
    if (result == 0) name = root_name;
    vorn_hdo_free(root_name);
    return result;
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::hdo, vorn::steps::stream) {
    const std::string document(input);
    Tree tree;
    std::string name;
    const vorn_result result = read(document, tree, name);

    Tree streamed;
    const size_t piece = 1 + std::hash<std::string_view>()(input) % 97;
    const auto stream = support::source_of(input, piece);
    const vorn_result from_stream = vorn_hdo_from_xml_stream(stream.get(), nullptr, streamed.out(), nullptr);
    // A NUL ends the text but not the stream.
    if (document.find('\0') == std::string::npos) FUZZ_CHECK(from_stream == result || vorn_failed(result));
    if (result != 0) {
        FUZZ_CHECK(vorn_failed(result));
        return;
    }
    const std::string first = written(tree.get(), name.c_str(), false);
    if (from_stream == 0 && document.find('\0') == std::string::npos) {
        FUZZ_CHECK(written(streamed.get(), name.c_str(), false) == first);
    }

    // Leading blanks of a text that a reference made are lost once; after that the writing stays.
    Tree again, third;
    std::string again_name, third_name;
    FUZZ_CHECK(read(first, again, again_name) == 0);
    const std::string second = written(again.get(), again_name.c_str(), true);
    FUZZ_CHECK(read(second, third, third_name) == 0);
    FUZZ_CHECK(written(third.get(), third_name.c_str(), true) == second);
}
