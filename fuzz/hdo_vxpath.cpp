// Any path on a fixed tree answers a result of its kind, the same each time, and leaves nothing allocated.
#include <functional>
#include <string>

#include "datatree/hdo/hdo.h"
#include "runtime/core/guards.h"
#include "support/target.h"

namespace {

using Tree = vorn::Ref<vorn_hdo_node>;

// Puts one path to this tree in four ways, as text, node, value and count, and then does it all a
// second time on the same tree. `ask` gathers the results in an `Answers`, so a call that altered
// the tree or the variables in a way that changes a later answer shows up as a difference between
// the two.
constexpr const char* document = R"(<ALBUM ID="a1">
  <TUI TYPE="album">A1</TUI><NAME>Unnamed</NAME><NAME TYPE="Official">The Name</NAME>
  <TRACK_MATCHED>1</TRACK_MATCHED><TRACK_MATCHED>2</TRACK_MATCHED>
  <TRACK N="1"><ORD>1</ORD><TUI>t1</TUI><MEDIA TYPE="audio"><TUI><ID>m1</ID></TUI></MEDIA></TRACK>
  <TRACK N="2"><ORD>2</ORD><TUI>t2</TUI><MEDIA/></TRACK>
  <CREDIT><PARTICIPATION ID="p1"><ROLE ID="r1"/></PARTICIPATION><NAME>c1</NAME></CREDIT>
  <CREDIT><ROLE ID="r2"/><NAME>c2</NAME><NAME>*</NAME><NAME>!</NAME></CREDIT>
  <EMPTY k=""/>
</ALBUM>)";

bool expected_kind(vorn_result result) {
    if (result == 0 || (vorn_not_found(result) && !vorn_failed(result))) return true;
    return result == 0x90110366 || result == 0x90110001 || result == 0x90110003 || result == 0x90110002;
}

struct Answers {
    vorn_result text, node, value, count;
    std::string found;
    uint32_t counted = 0;

    // Compares the four results as well as the text and the number found.
    bool operator==(const Answers&) const = default;
};

Answers ask(vorn_hdo_node* tree, vorn_hdo_node* variables, const char* path, uint32_t ordinal) {
    Answers answers{};
    const char* text = nullptr;
    answers.text = vorn_hdo_vxpath_get_string(tree, path, variables, ordinal, &text);
    // A success may come with a null text, which `std::string` must not be built from; it then
    // counts as empty.
    if (answers.text == 0 && text) answers.found = text;
    vorn::Ref<vorn_hdo_node> node;
    answers.node = vorn_hdo_vxpath_get_node(tree, path, variables, ordinal, node.out());
    vorn::Ref<vorn_hdo_value_handle> value;
    answers.value = vorn_hdo_vxpath_get_value(tree, path, variables, ordinal, value.out());
    answers.count = vorn_hdo_vxpath_count(tree, path, variables, &answers.counted);
    for (const vorn_result result : {answers.text, answers.node, answers.value, answers.count}) {
        FUZZ_CHECK(expected_kind(result));
    }
    // A handle must be set exactly when its call succeeded: none after a failure, and no success
    // without one.
    FUZZ_CHECK((answers.node == 0) == static_cast<bool>(node));
    FUZZ_CHECK((answers.value == 0) == static_cast<bool>(value));
    return answers;
}

}  // namespace

FUZZ_TARGET(input, vorn::steps::hdo) {
    // Made for each input, so that all it holds is freed before the target counts the bytes.
    Tree tree, variables;
    FUZZ_CHECK(vorn_hdo_from_xml(document, tree.out(), nullptr) == 0);
    FUZZ_CHECK(vorn_hdo_create(variables.out()) == 0);
    // ORD and ID hold values that occur in the document, the second track's "2" and the
    // participation's "p1", so a comparison with them can match. B is binary, so that a path can
    // also meet a variable that is not a string.
    FUZZ_CHECK(vorn_hdo_value_add_string(variables.get(), "ORD", "2", 0, nullptr) == 0);
    FUZZ_CHECK(vorn_hdo_value_add_string(variables.get(), "ID", "p1", 0, nullptr) == 0);
    FUZZ_CHECK(vorn_hdo_value_add_binary(variables.get(), "B", "x", 1, 0, nullptr) == 0);

    const std::string path(input);
    // Taken from the hash, so the path keeps all the input's bytes and both rounds use the same
    // ordinal, 0 to 3; a hash of 10 gives 10 % 4 = 2.
    const uint32_t ordinal = static_cast<uint32_t>(std::hash<std::string_view>()(input) % 4);
    const Answers first = ask(tree.get(), variables.get(), path.c_str(), ordinal);
    FUZZ_CHECK(ask(tree.get(), variables.get(), path.c_str(), ordinal) == first);
}
