/*
 * Builds, replaces and reads a node's attributes. A change makes a complete new block, swaps it
 * into the node and then frees the old one or, if a text of it was handed out, retires it to the
 * node's list. The readers set that mark under the node's lock, and the next replacement tests and
 * clears it. vorn_hdo2_attr_set stores the whole list again with one entry more.
 */
#include <cstring>
#include <new>

#include "datatree/hdo2/node.h"
#include "runtime/core/memory.h"
#include "runtime/text/string.h"

VORN_SOURCE(hdo, "vorn_hdo2_attr");

namespace vorn::hdo2 {
namespace {

auto names_of(const Attribute* entries) {
    return [entries](uint32_t i) { return std::string_view(entries[i].name); };
}

}  // namespace

vorn_result set_attributes(vorn_hdo2_node* node, const Attribute* entries, uint32_t count) {
    const Locked locked(node);
    return store_attributes(node, entries, count);
}

vorn_result store_attributes(vorn_hdo2_node* node, const Attribute* entries, uint32_t count) {
    // The last value of each name, in the place where the name came first, each text measured once. The index of
    // the names kept becomes the block's.
    struct Kept {
        std::string_view name;
        std::string_view value;
    };
    Block<Kept> kept_entries = vorn::allocate<Kept>(count ? count : 1);
    if (!kept_entries) return VORN_FAIL(out_of_memory);
    Kept* kept = kept_entries.get();
    const auto kept_names = [kept](uint32_t i) { return kept[i].name; };
    names::Index index;
    index.expect(count);
    uint32_t kept_count = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view name = entries[i].name;
        const uint32_t at = index.find(name, kept_count, kept_names);
        if (at != names::none) {
            // Only the value changes, so the first spelling and place stay: x=1, y=2, x=3 is kept
            // as x=3, y=2.
            kept[at].value = view_of(entries[i].value);
            continue;
        }
        kept[kept_count++] = {name, view_of(entries[i].value)};
        index.added(kept_count, kept_names);
    }
    // The 2 is for the NULs behind name and value: x=3, y=2 takes 4 + 4 = 8 bytes.
    uint64_t bytes = 0;
    for (uint32_t k = 0; k < kept_count; ++k) bytes += kept[k].name.size() + kept[k].value.size() + 2;

    // Attributes declares one entry but the block holds kept_count of them, so the size is counted
    // from the offset of the array; the texts start right behind the last entry.
    const uint64_t head = offsetof(Attributes, entries) + uint64_t{kept_count} * sizeof(Attribute);
    void* block = vorn_memory_alloc(head + bytes);
    if (!block) {
        // No block has taken the index over yet, so it is released by hand here.
        index.release();
        return VORN_FAIL(out_of_memory);
    }
    auto* made = new (block) Attributes{};
    made->count = kept_count;
    made->index = index;
    char* text = static_cast<char*>(block) + head;
    const auto keep = [&](std::string_view source) {
        const char* copy = copy_terminated(text, source);
        text += source.size() + 1;
        return copy;
    };
    for (uint32_t k = 0; k < kept_count; ++k) {
        made->entries[k].name = keep(kept[k].name);
        made->entries[k].value = keep(kept[k].value);
    }

    // The swap waits until the texts are copied, because entries passed by vorn_hdo2_attr_set
    // still point into the old block.
    if (Attributes* old = std::exchange(node->attributes, made)) {
        // A lent block stays allocated for its texts, but lookups go to the new block from here
        // on, so the old index can go at once.
        old->index.release();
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
    const Attributes* attributes = node->attributes;
    const uint32_t at = attributes->index.find(name, attributes->count, names_of(attributes->entries));
    if (at == names::none) return container::absent;
    node->attributes_lent = true;
    set_if_wanted(value, attributes->entries[at].value);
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
    // This copies the pointers, not the texts; the lock keeps the old block in place until
    // store_attributes has copied those.
    if (count != 0) std::memcpy(entries.get(), old->entries, count * sizeof(Attribute));
    entries.get()[count] = {name, value ? value : ""};
    // A name that the node already has is now in the list twice; store_attributes puts the last
    // value in the first one's place.
    return set_attributes(node, entries.get(), count + 1);
}

vorn_result vorn_hdo2_attr_get(vorn_hdo2_node* node, const char* name, const char** value) {
    VORN_TRY(check(node));
    if (!name) return VORN_FAIL(invalid_argument);
    return attribute(node, name, value);
}
