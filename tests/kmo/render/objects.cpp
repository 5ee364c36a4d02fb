#include "objects.h"

#include <gtest/gtest.h>

#include "kmo/core/kmo.h"
#include "manager/handles/client.h"

namespace testing_kmo {

namespace {

constexpr vorn_result not_found = 0x10800003;

// What a provider object is: one reference on a node, and the texts made up for it.
struct Object {
    std::shared_ptr<Node> node;
    std::map<std::string, std::string> made_up;
};

Node& of(void* object) { return *static_cast<Object*>(object)->node; }

std::string context_of(const std::string& key) { return key.substr(0, key.find('!')); }

extern const sdkmgr_kmo_provider provider;

mervo_result context_name_get(void* object, const char** name) {
    *name = of(object).context.c_str();
    return 0;
}

mervo_result count(void* object, const char* key, uint32_t* out) {
    const Node& node = of(object);
    auto value = node.values.find(key);
    auto child = node.children.find(key);
    *out = value != node.values.end()     ? static_cast<uint32_t>(value->second.size())
           : child != node.children.end() ? static_cast<uint32_t>(child->second.size())
                                          : 0;
    return 0;
}

mervo_result child_get(void* object, const char* key, uint32_t ordinal, uint8_t, void** child,
                       const sdkmgr_kmo_provider** table) {
    const Node& node = of(object);
    if (auto failing = node.failing.find(key); failing != node.failing.end()) return failing->second;
    if (auto handed = node.handed.find(key); handed != node.handed.end()) {
        if (ordinal > 1) return not_found;
        EXPECT_EQ(_sdkmgr_kmo_addref(handed->second), 0u);
        *child = handed->second;
        *table = nullptr;
        return 0;
    }
    std::shared_ptr<Node> found;
    if (auto children = node.children.find(key); children != node.children.end()) {
        if (ordinal > children->second.size()) return not_found;
        found = children->second[ordinal - 1];
    } else if (node.answers_everything > 1 && ordinal <= 2 && std::string(key).find('!') != std::string::npos) {
        found = std::make_shared<Node>();
        found->context = context_of(key);
        found->answers_everything = node.answers_everything - 1;
        found->every_value = node.every_value;
    } else {
        return not_found;
    }
    *child = new Object{found, {}};
    *table = &provider;
    return 0;
}

mervo_result value_get(void* object, const char* key, uint32_t ordinal, const char** text) {
    const Node& node = of(object);
    if (auto failing = node.failing.find(key); failing != node.failing.end()) return failing->second;
    if (auto values = node.values.find(key); values != node.values.end()) {
        if (ordinal > values->second.size()) return not_found;
        *text = values->second[ordinal - 1].c_str();
        return 0;
    }
    if (node.answers_everything > 0 && ordinal <= 2) {
        *text = node.every_value.c_str();
        return 0;
    }
    return not_found;
}

mervo_result value_enumerate(void* object, uint32_t index, const char** key, const char** value) {
    const Node& node = of(object);
    if (index >= node.enumerated.size()) return not_found;
    *key = node.enumerated[index].first.c_str();
    *value = node.enumerated[index].second.c_str();
    return 0;
}

mervo_result object_release(void* object) {
    delete static_cast<Object*>(object);
    return 0;
}

const sdkmgr_kmo_provider provider = {
    .context_name_get = context_name_get,
    .child_count = count,
    .child_get = child_get,
    .value_count = count,
    .value_get = value_get,
    .object_release = object_release,
};

const sdkmgr_kmo_provider enumerating = [] {
    sdkmgr_kmo_provider table = provider;
    table.value_enumerate = value_enumerate;
    return table;
}();

}  // namespace

std::shared_ptr<Node> node(const std::string& context) {
    auto made = std::make_shared<Node>();
    made->context = context;
    return made;
}

mervo_kmo_handle wrap(std::shared_ptr<Node> node, uint32_t flags) {
    const sdkmgr_kmo_provider* table = node->enumerates ? &enumerating : &provider;
    auto* object = new Object{std::move(node), {}};
    mervo_kmo_handle kmo = nullptr;
    EXPECT_EQ(_sdkmgr_kmo_create(sdkmgr_no_owner(), object, table, nullptr, nullptr, flags, &kmo), 0u);
    if (!kmo) delete object;
    return kmo;
}

}  // namespace testing_kmo
