// An install description as a data object over a small tree: values and children under keys, each read from
// ordinal 1. The tree is built in C++ and handed to the data-object table as a provider.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mervo/kmo.h"
#include "mervo/manager.h"

namespace support {

// Builds a tree of string values and child nodes through chained calls and exposes it through a
// table of callbacks. description_of wraps a copy of the root in a heap Object and passes it to
// create with that table. The callbacks get the Object back as an untyped pointer and look keys up
// in its tree; child_get makes a further Object for a subtree, and object_release deletes one.
struct Tree {
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, std::vector<std::shared_ptr<Tree>>> children;

    Tree& value(const std::string& key, const std::string& text) {
        values[key].push_back(text);
        return *this;
    }
    // Returns the new child, not this node, so in child("locale").value("type", "music") the value
    // lands in the child. The reference survives later additions under the key, because the vector
    // holds pointers.
    Tree& child(const std::string& key) {
        children[key].push_back(std::make_shared<Tree>());
        return *children[key].back();
    }
};

namespace tree_provider {

constexpr mervo_result absent = 0x10800003;

// Shares ownership of its node, so a child Object stays usable after its parent's is deleted.
struct Object {
    std::shared_ptr<Tree> tree;
};

inline Tree& of(void* object) { return *static_cast<Object*>(object)->tree; }

inline const sdkmgr_kmo_provider table{
    .reserved0 = nullptr,
    .context_name_get = [](void*, const char** name) -> mervo_result {
        *name = "mervo_ctx_install";
        return 0;
    },
    .child_count = [](void* object, const char* key, uint32_t* count) -> mervo_result {
        const auto found = of(object).children.find(key);
        if (found == of(object).children.end()) return absent;
        *count = static_cast<uint32_t>(found->second.size());
        return 0;
    },
    .child_get = [](void* object, const char* key, uint32_t ordinal, uint8_t, void** child,
                    const sdkmgr_kmo_provider** child_table) -> mervo_result {
        const auto found = of(object).children.find(key);
        // Zero is refused before the subtraction, which would wrap. With two children, 1 and 2 are
        // read, 0 and 3 are absent.
        if (found == of(object).children.end() || ordinal == 0 || ordinal > found->second.size()) return absent;
        *child = new Object{found->second[ordinal - 1]};
        *child_table = &table;
        return 0;
    },
    .value_count = [](void* object, const char* key, uint32_t* count) -> mervo_result {
        // Unlike child_count, a missing key succeeds with a count of 0.
        const auto found = of(object).values.find(key);
        *count = found == of(object).values.end() ? 0 : static_cast<uint32_t>(found->second.size());
        return 0;
    },
    .value_get = [](void* object, const char* key, uint32_t ordinal, const char** value) -> mervo_result {
        const auto found = of(object).values.find(key);
        // The text handed out points into the tree and lasts only while that string is unchanged.
        if (found == of(object).values.end() || ordinal == 0 || ordinal > found->second.size()) return absent;
        *value = found->second[ordinal - 1].c_str();
        return 0;
    },
    .reserved6 = nullptr,
    .value_enumerate = nullptr,
    .locale_set = nullptr,
    .default_locale_get = nullptr,
    .object_release = [](void* object) -> mervo_result {
        delete static_cast<Object*>(object);
        return 0;
    },
    .reserved11 = nullptr,
};

}  // namespace tree_provider

// A data object over the tree, which the caller releases; NULL when the table refuses it.
inline mervo_kmo_handle description_of(const mervo_kmo_interface* kmo, const Tree& tree) {
    // Copies the root's maps, but child nodes stay shared with the caller's tree, so later edits
    // to them show through.
    auto* object = new tree_provider::Object{std::make_shared<Tree>(tree)};
    mervo_kmo_handle made = nullptr;
    if (kmo->create(MERVO_NO_OWNER, object, &tree_provider::table, nullptr, nullptr, 0, &made) != 0) {
        delete object;
        return nullptr;
    }
    return made;
}

}  // namespace support
