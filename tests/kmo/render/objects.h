// Data objects of the tests' own: a provider over a tree of nodes that a test builds, wrapped by the data-object
// record, so that rendering is seen through the data-object operations as it is in the library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mervo/kmo.h"
#include "runtime/core/result.h"

namespace testing_kmo {

struct Node {
    std::string context;
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, std::vector<std::shared_ptr<Node>>> children;
    std::map<std::string, vorn_result> failing;                   // a key that answers this code, value or child
    std::vector<std::pair<std::string, std::string>> enumerated;  // with `enumerates`
    bool enumerates = false;
    std::map<std::string, mervo_kmo_handle> handed;  // a child key that hands over a reference on this object
    // Answers every value key with `every_value` at ordinals 1 and 2, and every child key with a child of the context
    // before its "!", down to this many levels.
    int answers_everything = 0;
    std::string every_value;

    Node& value(const std::string& key, std::vector<std::string> texts) {
        values[key] = std::move(texts);
        return *this;
    }
    Node& child(const std::string& key, std::shared_ptr<Node> node) {
        children[key].push_back(std::move(node));
        return *this;
    }
};

std::shared_ptr<Node> node(const std::string& context);

// A new data object over the node; the caller releases it with mervo_manager_kmo_release.
mervo_kmo_handle wrap(std::shared_ptr<Node> node, uint32_t flags = 0);

}  // namespace testing_kmo
