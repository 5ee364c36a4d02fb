#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "trees.h"

namespace {

using support::new_node;
using support::Node;
using support::read_xml;
using support::Value;
using support::written;

struct HdoNames : support::Trees {};

// A prefix and a number: one text, spelt so that the compiler sees no overlap.
std::string label(const char* prefix, uint32_t n) { return std::string(prefix).append(std::to_string(n)); }

std::string folded(std::string name) {
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// What a node should hold: its groups in the order of their first entry, each with the texts of its entries.
struct Model {
    struct Group {
        std::string name;
        std::vector<std::string> entries;
    };
    std::vector<Group> groups;

    Group* find(const std::string& name) {
        const auto found = std::ranges::find(groups, folded(name), [](const Group& g) { return g.name; });
        return found == groups.end() ? nullptr : &*found;
    }
    void add(const std::string& name, const std::string& text) {
        if (Group* group = find(name)) {
            group->entries.push_back(text);
        } else {
            groups.push_back({folded(name), {text}});
        }
    }
    void remove(const std::string& name, size_t ordinal) {
        Group* group = find(name);
        group->entries.erase(group->entries.begin() + static_cast<ptrdiff_t>(ordinal));
        if (group->entries.empty()) groups.erase(groups.begin() + (group - groups.data()));
    }
    std::vector<std::string> positions() const {
        std::vector<std::string> all;
        for (const Group& group : groups) all.insert(all.end(), group.entries.begin(), group.entries.end());
        return all;
    }
};

// Forty names, so that a node holds more than a few, spelt in either case by turns.
std::string name_of(uint32_t n, uint32_t spelling) {
    std::string name = label("Name", n % 40);
    return spelling % 2 ? folded(name) : name;
}

std::string child_text(vorn_hdo_node* child) {
    Value value;
    EXPECT_OK(vorn_hdo_value_get(child, "T", 0, value.out()));
    return support::string_of(value.get());
}

void expect_children(vorn_hdo_node* node, Model& model, uint32_t step) {
    const std::vector<std::string> positions = model.positions();
    uint32_t count = 0;
    EXPECT_OK(vorn_hdo_child_count(node, nullptr, &count));
    ASSERT_EQ(count, positions.size()) << "step " << step;
    for (uint32_t i = 0; i < count; ++i) {
        Node child;
        ASSERT_OK(vorn_hdo_child_get_by_index(node, i, nullptr, child.out()));
        EXPECT_EQ(child_text(child.get()), positions[i]) << "step " << step << ", position " << i;
    }
    for (uint32_t n = 0; n < 40; ++n) {
        const Model::Group* group = model.find(name_of(n, 0));
        const std::string asked = name_of(n, n + step);
        EXPECT_OK(vorn_hdo_child_count(node, asked.c_str(), &count));
        ASSERT_EQ(count, group ? group->entries.size() : 0) << asked << ", step " << step;
        for (uint32_t ordinal = 0; ordinal < count; ++ordinal) {
            Node child;
            ASSERT_OK(vorn_hdo_child_get(node, asked.c_str(), ordinal, child.out()));
            EXPECT_EQ(child_text(child.get()), group->entries[ordinal]) << asked << "(" << ordinal << ")";
        }
    }
}

// Children of many names added, replaced, removed and detached in a random order, against what they should give.
TEST_F(HdoNames, ChildrenOfManyNamesKeepTheirOrderThroughEveryChange) {
    Node root = new_node();
    Model model;
    std::mt19937 random(20);
    std::vector<std::string> texts;
    for (uint32_t step = 0; step < 600; ++step) {
        const uint32_t n = random() % 40;
        const std::string name = name_of(n, random());
        const Model::Group* group = model.find(name);
        const uint32_t action = random() % 10;
        if (action < 6 || !group) {
            const std::string text = std::to_string(step);
            Node child = new_node();
            ASSERT_OK(vorn_hdo_value_add_string(child.get(), "T", text.c_str(), 0, nullptr));
            const uint32_t flags = action == 5 && group ? 0x20 : 0;
            ASSERT_OK(vorn_hdo_child_add(root.get(), name.c_str(), child.get(), flags));
            if (flags) model.remove(name, 0);
            model.add(name, text);
        } else if (action < 9) {
            const auto ordinal = static_cast<uint32_t>(random() % group->entries.size());
            ASSERT_OK(vorn_hdo_child_remove(root.get(), name.c_str(), ordinal, nullptr));
            model.remove(name, ordinal);
        } else {
            const auto ordinal = static_cast<uint32_t>(random() % group->entries.size());
            Node child;
            ASSERT_OK(vorn_hdo_child_get(root.get(), name.c_str(), ordinal, child.out()));
            ASSERT_OK(vorn_hdo_detach(child.get()));
            model.remove(name, ordinal);
        }
        if (step % 25 == 0) expect_children(root.get(), model, step);
    }
    expect_children(root.get(), model, 600);

    // A copy and a written document keep the order too.
    Node copy;
    ASSERT_OK(vorn_hdo_copy(root.get(), copy.out(), 1));
    expect_children(copy.get(), model, 601);
    EXPECT_EQ(written(copy.get()), written(root.get()));
}

// Values of many names, added with and without replacing, removed, read by position and by name.
TEST_F(HdoNames, ValuesOfManyNamesKeepTheirOrderThroughEveryChange) {
    Node root = new_node();
    Model model;
    std::mt19937 random(21);
    for (uint32_t step = 0; step < 600; ++step) {
        const std::string name = name_of(random() % 40, random());
        const Model::Group* group = model.find(name);
        if (random() % 4 != 0 || !group) {
            const std::string text = std::to_string(step);
            const uint32_t flags = group && random() % 5 == 0 ? 0x20 : 0;
            ASSERT_OK(vorn_hdo_value_add_string(root.get(), name.c_str(), text.c_str(), flags, nullptr));
            if (flags) {
                model.find(name)->entries[0] = text;
            } else {
                model.add(name, text);
            }
        } else {
            const auto ordinal = static_cast<uint32_t>(random() % group->entries.size());
            ASSERT_OK(vorn_hdo_value_remove(root.get(), name.c_str(), ordinal, nullptr));
            model.remove(name, ordinal);
        }
    }
    const std::vector<std::string> positions = model.positions();
    for (uint32_t i = 0; i < positions.size(); ++i) {
        Value by_position, by_index;
        ASSERT_OK(vorn_hdo_value_get(root.get(), nullptr, i, by_position.out()));
        ASSERT_OK(vorn_hdo_value_get_by_index(root.get(), i, nullptr, by_index.out()));
        EXPECT_EQ(support::string_of(by_position.get()), positions[i]) << i;
        EXPECT_EQ(support::string_of(by_index.get()), positions[i]) << i;
    }
    for (const Model::Group& group : model.groups) {
        const std::string asked = name_of(std::stoi(group.name.substr(4)), 0);
        for (uint32_t ordinal = 0; ordinal < group.entries.size(); ++ordinal) {
            Value value;
            ASSERT_OK(vorn_hdo_value_get(root.get(), asked.c_str(), ordinal, value.out()));
            EXPECT_EQ(support::string_of(value.get()), group.entries[ordinal]) << asked << "(" << ordinal << ")";
        }
    }
}

// Attributes of many names: a name set again in another case keeps its place and spelling, and takes the new text.
TEST_F(HdoNames, AttributesOfManyNamesAreFoundSetAndRemovedByName) {
    // Names set twice keep the second text: every third one.
    const auto text_of = [](uint32_t n) {
        std::string text = n % 3 ? "" : "x";
        return text.append(std::to_string(n));
    };
    for (const bool reading : {true, false}) {
        Node root = reading ? Node() : new_node();
        std::string opening = "<E";
        const auto attribute = [](const char* prefix, uint32_t n, const std::string& text) {
            return std::string(" ").append(label(prefix, n)).append("=\"").append(text).append("\"");
        };
        const auto attribute_text = [&](uint32_t n) { return attribute("a", n, text_of(n)); };
        for (uint32_t n = 0; n < 40; ++n) opening += attribute("a", n, std::to_string(n));
        for (uint32_t n = 0; n < 40; n += 3) opening += attribute("A", n, text_of(n));
        opening += "/>";
        Node element;
        if (reading) {
            root = read_xml(("<R>" + opening + "</R>").c_str());
            ASSERT_OK(vorn_hdo_child_get(root.get(), "E", 0, element.out()));
        } else {
            element = new_node();
            for (uint32_t n = 0; n < 40; ++n) {
                const std::string name = label("a", n);
                ASSERT_OK(vorn_hdo_attr_set(element.get(), name.c_str(), std::to_string(n).c_str()));
            }
            for (uint32_t n = 0; n < 40; n += 3) {
                const std::string name = label("A", n);
                ASSERT_OK(vorn_hdo_attr_set(element.get(), name.c_str(), text_of(n).c_str()));
            }
        }
        for (uint32_t n = 0; n < 40; n += 2) {
            const std::string name = label("A", n);
            ASSERT_OK(vorn_hdo_attr_remove(element.get(), name.c_str())) << name;
        }
        for (uint32_t n = 0; n < 40; ++n) {
            std::string name = n % 4 ? "A" : "a";
            name += std::to_string(n);
            const char* text = nullptr;
            if (n % 2 == 0) {
                EXPECT_RESULT(vorn_hdo_attr_get(element.get(), name.c_str(), &text), 0x100D0003) << name;
                continue;
            }
            ASSERT_OK(vorn_hdo_attr_get(element.get(), name.c_str(), &text)) << name;
            EXPECT_EQ(text, text_of(n)) << name;
        }
        std::string left = "<E";
        for (uint32_t n = 1; n < 40; n += 2) {
            left += attribute_text(n);
        }
        Node holder = new_node();
        ASSERT_OK(vorn_hdo_child_add(holder.get(), "E", element.get(), 0));
        EXPECT_EQ(written(holder.get()), "<R>" + left + "/></R>") << (reading ? "read" : "set");
    }
}

}  // namespace

namespace {

// A value attached under another name than its own is found under that name, also after the first of it goes.
TEST_F(HdoNames, AnAttachedValueIsFoundUnderTheNameItWasGiven) {
    Node node = new_node();
    Value own;
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "OWN", "a", 0, own.out()));
    ASSERT_OK(vorn_hdo_value_add_string(node.get(), "GIVEN", "b", 0, nullptr));
    ASSERT_OK(vorn_hdo_value_attach(node.get(), "given", own.get()));
    ASSERT_OK(vorn_hdo_value_remove(node.get(), "GIVEN", 0, nullptr));
    uint32_t count = 0;
    ASSERT_OK(vorn_hdo_value_count(node.get(), "Given", &count));
    EXPECT_EQ(count, 1U);
    ASSERT_OK(vorn_hdo_value_count(node.get(), "OWN", &count));
    EXPECT_EQ(count, 1U);
    Value found;
    ASSERT_OK(vorn_hdo_value_get(node.get(), "GIVEN", 0, found.out()));
    EXPECT_EQ(support::string_of(found.get()), "a");
}

}  // namespace
