#include <cstring>
#include <new>

#include "datatree/hdo2/node.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"

VORN_SOURCE(hdo, "vorn_hdo2_attr");

namespace vorn::hdo2 {
namespace {

// The first entry of that name, or NULL.
const Attribute* find(const Attribute* entries, uint32_t count, std::string_view name) {
    for (uint32_t i = 0; i < count; ++i) {
        if (same_name(entries[i].name, name)) return &entries[i];
    }
    return nullptr;
}

}  // namespace

vorn_result set_attributes(vorn_hdo2_node* node, const Attribute* entries, uint32_t count) {
    const Locked locked(node);
    return store_attributes(node, entries, count);
}

vorn_result store_attributes(vorn_hdo2_node* node, const Attribute* entries, uint32_t count) {
    // The last value of each name, in the place where the name came first.
    uint32_t kept = 0;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (find(entries, i, entries[i].name)) continue;
        ++kept;
        bytes += vorn_string_size(entries[i].name);
    }
    for (uint32_t i = 0; i < count; ++i) {
        bool last = true;
        for (uint32_t j = i + 1; j < count && last; ++j) last = !same_name(entries[i].name, entries[j].name);
        if (last) bytes += vorn_string_size(entries[i].value);
    }

    const uint64_t head = offsetof(Attributes, entries) + uint64_t{kept} * sizeof(Attribute);
    void* block = vorn_memory_alloc(head + bytes);
    if (!block) return VORN_FAIL(out_of_memory);
    auto* made = new (block) Attributes{};
    made->count = kept;
    char* text = static_cast<char*>(block) + head;
    const auto keep = [&](const char* source) {
        const char* copy = text;
        text = copy_terminated(text, view_of(source)) + vorn_string_size(source);
        return copy;
    };
    for (uint32_t i = 0, k = 0; i < count; ++i) {
        if (find(entries, i, entries[i].name)) continue;
        const Attribute* latest = &entries[i];
        for (uint32_t j = i + 1; j < count; ++j) {
            if (same_name(entries[i].name, entries[j].name)) latest = &entries[j];
        }
        made->entries[k].name = keep(entries[i].name);
        made->entries[k++].value = latest->value;
    }
    for (uint32_t k = 0; k < kept; ++k) made->entries[k].value = keep(made->entries[k].value);

    if (Attributes* old = std::exchange(node->attributes, made)) {
        if (std::exchange(node->attributes_lent, false)) {
            old->retired.next = node->retired;
            node->retired = &old->retired;
        } else {
            vorn_memory_free(old);
        }
    }
    return ok;
}

vorn_result attribute(const vorn_hdo2_node* node, std::string_view name, const char** value) {
    const Locked locked(node);
    if (!node->attributes) return VORN_STATUS(not_found);
    const Attribute* found = find(node->attributes->entries, node->attributes->count, name);
    if (!found) return container::absent;
    node->attributes_lent = true;
    set_if_wanted(value, found->value);
    return ok;
}

vorn_result attribute_at(const vorn_hdo2_node* node, uint32_t index, const char** name, const char** value) {
    const Locked locked(node);
    if (!node->attributes) return VORN_STATUS(not_found);
    if (index >= node->attributes->count) return container::past_the_end;
    node->attributes_lent = true;
    *name = node->attributes->entries[index].name;
    *value = node->attributes->entries[index].value;
    return ok;
}

}  // namespace vorn::hdo2

using namespace vorn::hdo2;

vorn_result vorn_hdo2_attr_set(vorn_hdo2_node* node, const char* name, const char* value) {
    VORN_TRY(check(node));
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);

    // The new block holds the old entries, then this one. The lock is held throughout, so no other change is lost.
    const Locked locked(node);
    const Attributes* old = node->attributes;
    const uint32_t count = old ? old->count : 0;
    vorn::Block<Attribute> entries = vorn::allocate<Attribute>(uint64_t{count} + 1);
    if (!entries) return VORN_FAIL(out_of_memory);
    if (count != 0) std::memcpy(entries.get(), old->entries, count * sizeof(Attribute));
    entries.get()[count] = {name, value ? value : ""};
    return set_attributes(node, entries.get(), count + 1);
}

vorn_result vorn_hdo2_attr_get(vorn_hdo2_node* node, const char* name, const char** value) {
    VORN_TRY(check(node));
    if (!name) return VORN_FAIL(invalid_argument);
    return attribute(node, name, value);
}
