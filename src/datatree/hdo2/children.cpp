// Children of second-generation nodes: attaching, and looking them up by position and by name.
#include <algorithm>
#include <cstring>
#include <new>

#include "datatree/hdo2/node.h"
#include "runtime/containers/hashmap.h"
#include "runtime/core/bytes.h"
#include "runtime/core/guards.h"
#include "runtime/core/memory.h"

VORN_SOURCE(hdo, "vorn_hdo2_child");

namespace vorn::hdo2 {
namespace {

Group* find_group(const vorn_hdo2_node* node, std::string_view name) {
    // Documents add to the name they added last, so that one is tried first.
    if (!node->children) return nullptr;
    Group* groups = node->children->groups();
    for (uint32_t i = node->children->group_count; i-- != 0;) {
        if (same_name(groups[i].first->name_view(), name)) return &groups[i];
    }
    return nullptr;
}

template <class T>
bool grow(T*& items, uint32_t& capacity, uint64_t wanted) {
    if (wanted <= capacity) return true;
    const uint64_t more = std::max<uint64_t>({wanted, uint64_t{capacity} * 2, 4});
    if (more > UINT32_MAX) return false;
    void* grown = vorn_memory_realloc(items, more * vorn::size_of<T>);
    if (!grown) return false;
    items = static_cast<T*>(grown);
    capacity = static_cast<uint32_t>(more);
    return true;
}

// Whether `wanted` is `start` or lies below it. Shared subtrees are walked once.
vorn_result lies_below(vorn_hdo2_node* start, const vorn_hdo2_node* wanted, bool* found) {
    vorn_hdo2_node** stack = nullptr;
    uint32_t depth = 0, capacity = 0;
    const Finally free_stack([&] { vorn_memory_free(stack); });
    Map64<vorn_hdo2_node> seen;

    for (vorn_hdo2_node* node = start;; node = stack[--depth]) {
        if (node == wanted) {
            *found = true;
            return ok;
        }
        const auto key = reinterpret_cast<uintptr_t>(node);
        const Locked locked(node);
        const uint32_t count = node->child_total();
        if (count != 0 && !seen.find(key)) {
            if (seen.insert(key, node) || !grow(stack, capacity, depth + count)) return VORN_FAIL(out_of_memory);
            std::memcpy(stack + depth, node->children->items(), count * vorn::size_of<vorn_hdo2_node*>);
            depth += count;
        }
        if (depth == 0) break;
    }
    *found = false;
    return ok;
}

// Room for one more child and, when asked, one more name: a new block with both arrays moved over.
vorn_result grow_children(vorn_hdo2_node* parent, bool new_group) {
    Children* old = parent->children;
    const uint32_t count = old ? old->count : 0, groups = old ? old->group_count : 0;
    const auto room = [](uint32_t used, uint32_t capacity, bool more) -> uint64_t {
        if (!more || used < capacity) return capacity;
        return std::max<uint64_t>(4, uint64_t{capacity} * 2);
    };
    const uint64_t capacity = room(count, old ? old->capacity : 0, true);
    const uint64_t group_capacity = room(groups, old ? old->group_capacity : 0, new_group);
    if (capacity > UINT32_MAX || group_capacity > UINT32_MAX) return VORN_FAIL(out_of_memory);

    void* block = vorn_memory_alloc(sizeof(Children) + capacity * vorn::size_of<vorn_hdo2_node*> +
                                    group_capacity * sizeof(Group));
    if (!block) return VORN_FAIL(out_of_memory);
    auto* table = new (block) Children{.count = count,
                                       .capacity = static_cast<uint32_t>(capacity),
                                       .group_count = groups,
                                       .group_capacity = static_cast<uint32_t>(group_capacity)};
    if (old) {
        std::memcpy(table->items(), old->items(), count * vorn::size_of<vorn_hdo2_node*>);
        std::memcpy(table->groups(), old->groups(), groups * sizeof(Group));
    }
    vorn_memory_free(std::exchange(parent->children, table));
    return ok;
}

}  // namespace

// The child's parent link is read and cleared under the child's lock, by any parent that it has.
vorn_result insert_child(vorn_hdo2_node* parent, vorn_hdo2_node* child) {
    const Locked locked(parent);
    const Locked child_locked(child);
    return insert_new_child(parent, child);
}

vorn_result insert_new_child(vorn_hdo2_node* parent, vorn_hdo2_node* child) {
    Group* group = find_group(parent, child->name_view());
    const Children* before = parent->children;
    if (!before || before->count == before->capacity || (!group && before->group_count == before->group_capacity)) {
        VORN_TRY(grow_children(parent, !group));
        group = find_group(parent, child->name_view());
    }

    Children* table = parent->children;
    vorn_hdo2_node** items = table->items();
    const uint32_t count = table->count;
    if (group) {
        const uint32_t place = group->start + group->count++;
        std::memmove(items + place + 1, items + place, (count - place) * vorn::size_of<vorn_hdo2_node*>);
        items[place] = child;
        for (Group* later = group + 1; later != table->groups() + table->group_count; ++later) ++later->start;
    } else {
        table->groups()[table->group_count++] = {child, count, 1};
        items[count] = child;
    }
    ++table->count;
    if (!child->parent) child->parent = parent;
    return ok;
}

uint32_t child_count(const vorn_hdo2_node* node, std::string_view name) {
    const Locked locked(node);
    if (name.empty()) return node->child_total();
    const Group* group = find_group(node, name);
    return group ? group->count : 0;
}

vorn_result child_at(const vorn_hdo2_node* node, uint32_t index, vorn_hdo2_node** child) {
    const Locked locked(node);
    if (!node->children) return VORN_STATUS(not_found);
    if (index >= node->child_total()) return container::absent;
    *child = node->child(index);
    return ok;
}

vorn_result child_by_name(const vorn_hdo2_node* node, std::string_view name, uint32_t ordinal, vorn_hdo2_node** child) {
    const Locked locked(node);
    if (!node->children) return VORN_STATUS(not_found);
    const Group* group = find_group(node, name);
    if (!group || ordinal >= group->count) return container::absent;
    *child = node->child(group->start + ordinal);
    return ok;
}

}  // namespace vorn::hdo2

using namespace vorn::hdo2;

vorn_result vorn_hdo2_child_add(vorn_hdo2_node* parent, vorn_hdo2_node* child) {
    if (!parent || !child || parent == child) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(parent));
    VORN_TRY(check(child));

    bool cycle = false;
    VORN_TRY(lies_below(child, parent, &cycle));
    if (cycle) return VORN_FAIL(invalid_argument);

    VORN_TRY(add_reference(child));
    if (const vorn_result result = insert_child(parent, child)) {
        release(child);
        return result;
    }
    return vorn::ok;
}
