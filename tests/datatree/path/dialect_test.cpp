// The engine over a tree of named nodes with one text each, in the dialect of such trees.

// g++ 12 sees an overlap in std::string's copies that is not there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datatree/path/engine.h"
#include "runtime/text/string.h"
#include "support/fixture.h"

namespace {

struct Element {
    std::string name, text;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<Element>> children;
    Element* parent = nullptr;

    Element& add(const char* child_name, const char* child_text = "") {
        auto child = std::make_unique<Element>();
        child->name.assign(child_name);
        child->text.assign(child_text);
        child->parent = this;
        children.push_back(std::move(child));
        return *children.back();
    }
};

bool same(const std::string& a, vorn::path::Name b) { return vorn_string_equal(a.c_str(), b.text, true); }

struct NamedTree {
    using Node = const Element*;
    using Value = std::nullptr_t;
    using Variables = const std::map<std::string, std::string>*;
    using Child = const Element*;

    static constexpr vorn::path::Dialect dialect{.values = false,
                                                 .numbers_are_literals = false,
                                                 .trims_blanks = true,
                                                 .rooted_by_name = true,
                                                 .digit_ordinals = true,
                                                 .missing_left_reads_right = true};

    static uint32_t child_count(Node node, vorn::path::Name name) {
        uint32_t count = 0;
        for (const auto& child : node->children) count += same(child->name, name);
        return count;
    }
    static Child child(Node node, vorn::path::Name name, uint32_t ordinal) {
        for (const auto& child : node->children) {
            if (same(child->name, name) && ordinal-- == 0) return child.get();
        }
        return nullptr;
    }
    static Node get(Child child) { return child; }
    static uint32_t value_count(Node, vorn::path::Name) { return 0; }
    static Value value(Node, vorn::path::Name, uint32_t) { return nullptr; }
    static vorn_result missing(Node, bool) { return vorn::path::not_found; }
    static Node parent(Node node) { return node->parent; }
    static bool has_name(Node node, vorn::path::Name name) { return same(node->name, name); }
    static const char* node_text(Node node) { return node->text.empty() ? nullptr : node->text.c_str(); }
    static const char* value_text(Value) { return nullptr; }
    static vorn_result attribute(Node node, vorn::path::Name name, const char** text) {
        for (const auto& [key, value] : node->attributes) {
            if (same(key, name)) {
                *text = value.c_str();
                return 0;
            }
        }
        return vorn::path::not_found;
    }
    static vorn_result value_attribute(Value, vorn::path::Name, const char**) { return vorn::path::not_found; }
    static vorn_result variable(Variables variables, vorn::path::Name name, const char** text) {
        const auto found = variables->find(name.text);
        if (found == variables->end()) return vorn::path::not_found;
        *text = found->second.c_str();
        return 0;
    }
};

struct PathDialect : support::Fixture {
    Element root;
    std::map<std::string, std::string> variables{{"v", "y"}};

    PathDialect() {
        root.name.assign("R");
        Element& first = root.add("A");
        first.add("B", "x");
        first.attributes.emplace("k", "1");
        root.add("A").add("B", "y");
        root.add("7", "seven");
        root.add("C", "c");
    }

    // The text of the match, its node's name, or the code in hex.
    std::string find(const char* path, uint32_t ordinal = 0, vorn::path::Effort* effort = nullptr) {
        std::string answer;
        const vorn_result result = vorn::path::find<NamedTree>(
            path, &root, &variables, ordinal,
            [&](const vorn::path::Match<NamedTree>& match) -> vorn_result {
                answer = match.text ? std::string(match.text) : std::string("<").append(match.node->name).append(">");
                return 0;
            },
            effort);
        if (result != 0) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", result);
            return code;
        }
        return answer;
    }
};

TEST_F(PathDialect, ServesATreeOfNamedNodes) {
    const struct {
        const char* path;
        uint32_t ordinal;
        const char* answer;
    } cases[] = {
        {"A/B", 1, "y"},
        {" A / B ", 1, "y"},
        {"/R/A", 0, "<A>"},
        {"/R", 0, "<R>"},
        {"/R", 1, "0x10110003"},
        {"/Q/A", 0, "0x10110003"},
        {"A(2)/B", 0, "y"},
        {"A(2)", 0, "<A>"},
        {"A(2)", 1, "0x10110003"},
        {"7", 0, "seven"},
        {"$C", 0, "c"},
        {"A[@k=*]/B", 0, "y"},
        {"A[@k=\"!\"]/B", 0, "y"},
        {"A[@k=x]/B", 0, "0x10110003"},
        {"A[@k=\"*\"]/B", 0, "x"},
        {"A[@k=*]/B", 1, "0x10110003"},
        {"A[B=%v]/B", 0, "y"},
        {"A[B=\"Y\"]/B", 0, "y"},
        {"A[B]", 1, "<A>"},
    };
    for (const auto& [path, ordinal, answer] : cases) EXPECT_EQ(find(path, ordinal), answer) << path;
}

TEST_F(PathDialect, CountsAndRefusesAsTheOtherDialect) {
    uint32_t count = 0;
    ASSERT_OK(vorn::path::count<NamedTree>("A/B", &root, nullptr, &count));
    EXPECT_EQ(count, 2U);
    EXPECT_RESULT(vorn::path::count<NamedTree>("A/[B] |C", &root, nullptr, &count), 0x90110366);
    EXPECT_RESULT(vorn::path::count<NamedTree>("%v", &root, nullptr, &count), 0x90110366);
    EXPECT_RESULT(vorn::path::count<NamedTree>("/", &root, nullptr, &count), 0x90110366);
}

TEST_F(PathDialect, AProgramRunsAgainAndAgain) {
    vorn::path::Program program;
    ASSERT_OK(program.compile("A[B=%v]/B", NamedTree::dialect));
    for (int i = 0; i < 3; ++i) {
        const char* text = nullptr;
        ASSERT_OK(vorn::path::find<NamedTree>(program, &root, &variables, 0, [&](const auto& match) -> vorn_result {
            text = match.text;
            return 0;
        }));
        EXPECT_STREQ(text, "y");
    }
}

// `levels` copies of `level`, then `last`.
std::string repeated(const char* level, uint32_t levels, const char* last) {
    std::string path;
    for (uint32_t i = 0; i < levels; ++i) path.append(level);
    return path.append(last);
}

// The operands of a join share what follows it. Each level here doubles or triples the ways through it, so that run
// way by way 22 levels take millions of steps. They answer as their short forms do, which end before any shortcut.
TEST_F(PathDialect, JoinsInARowCostWhatTheirLengthDoes) {
    Element* chain = &root;
    for (int i = 0; i < 24; ++i) chain = &chain->add("N", "n");
    const struct {
        const char* level;
        const char* last;
        uint32_t ordinal;
    } cases[] = {
        {"B|C|D(", "Z", 0},    // each operand asks the ordinal behind the join again
        {"!X|!Y/", "Z", 0},    // a negation runs the rest where it stands
        {"@k|@j/", "Z", 0},    // and so do attributes
        {"[N]|[C]/", "Z", 0},  // and predicates
        {"N|n/", "Z", 2},      // the same node down two names
        {"N|n/", "N", 3},      // found at last
        {"[N|n/", "N=z]", 0},  // in a predicate's side
    };
    for (const auto& [level, last, ordinal] : cases) {
        const std::string path = repeated(level, 22, last);
        vorn::path::Effort effort;
        EXPECT_EQ(find(path.c_str(), ordinal, &effort), find(repeated(level, 2, last).c_str(), ordinal)) << path;
        EXPECT_LT(effort.steps, 50 * path.size()) << path;
    }

    // A count sees every way, and pays for each step once.
    const std::string path = repeated("N|n/", 20, "N");
    uint32_t count = 0;
    vorn::path::Effort effort;
    ASSERT_OK(vorn::path::count<NamedTree>(path, &root, nullptr, &count, &effort));
    EXPECT_EQ(count, 1U << 20);
    EXPECT_LT(effort.steps, 50 * path.size());

    // So does a query for a late match.
    for (const auto& [ordinal, answer] : {std::pair{(1U << 20) - 1, "n"}, std::pair{1U << 20, "0x10110003"}}) {
        EXPECT_EQ(find(path.c_str(), ordinal, &effort), answer);
        EXPECT_LT(effort.steps, 50 * path.size());
    }
}

// A tree of `size` X and `size` Y, each with a T; the texts of X and Y meet once, at the last X and the first Y, so
// that a comparison of the two sides holds only after trying every other pair.
void crossing(Element& root, int size) {
    for (int i = 0; i < size; ++i) {
        root.add("X").add("T", std::to_string(i).c_str());
        root.add("Y").add("T", std::to_string(i + size - 1).c_str());
    }
}

// Nested predicates whose sides start at the root hold alike at every node, and cost what the tree holds, not the
// product of their levels' matches.
TEST_F(PathDialect, NestedPredicatesCostWhatTheTreeHolds) {
    const char* path = "X[/R/X[/R/X/T=/R/Y/T]/T=/R/Y/T]/T";
    uint64_t steps[2] = {};
    for (const int size : {10, 40}) {
        Element tree;
        tree.name.assign("R");
        crossing(tree, size);
        uint32_t count = 0;
        vorn::path::Effort effort;
        ASSERT_OK(vorn::path::count<NamedTree>(path, &tree, nullptr, &count, &effort));
        EXPECT_EQ(count, static_cast<uint32_t>(size));
        steps[size == 40] = effort.steps;
    }
    EXPECT_LT(steps[1], 20 * steps[0]);
}

}  // namespace
