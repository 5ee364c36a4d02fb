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

// Grows to the largest of `wanted`, twice the capacity and 4, so that adding one by one
// reallocates seldom: from 4, a wish for 5 gives 8 and a wish for 20 gives 20. On false, `items`
// and `capacity` are as they were.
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
        // The lock lasts for this pass of the loop, so the walk holds one node at a time and not
        // the whole way down.
        const Locked locked(node);
        const uint32_t count = node->child_total();
        // A node without children has nothing to push and is not worth an entry in `seen`.
        if (count != 0 && !seen.find(key)) {
            // The room is made before the push, which does not test it: 3 waiting and 5 children
            // need 8. Both happen under one lock, so the count still fits.
            if (seen.insert(key, node) || !grow(stack, capacity, uint64_t{depth} + count)) {
                return VORN_FAIL(out_of_memory);
            }
            names::each(node->children, [&](void* child) { stack[depth++] = child_of(child); });
        }
        // Tested here because the loop's step takes from the stack at once, and a depth of 0 would
        // wrap.
        if (depth == 0) break;
    }
    *found = false;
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
    // The table takes over a reference that the caller must already hold for it; destroy drops it
    // again.
    if (!names::insert(parent->children, child->name_view(), child)) return VORN_FAIL(out_of_memory);
    if (!child->parent) child->parent = parent;
    return ok;
}

uint32_t child_count(const vorn_hdo2_node* node, std::string_view name) {
    const Locked locked(node);
    if (name.empty()) return node->child_total();
    return names::entry_count(node->children, name);
}

vorn_result child_at(const vorn_hdo2_node* node, uint32_t index, vorn_hdo2_node** child) {
    const Locked locked(node);
    if (!node->children) return VORN_STATUS(not_found);
    if (index >= node->child_total()) return container::absent;
    // Positions are worked out once after children came under earlier names, not on each call.
    names::settle(node->children);
    *child = child_of(names::at(node->children, index));
    return ok;
}

vorn_result child_by_name(const vorn_hdo2_node* node, std::string_view name, uint32_t ordinal, vorn_hdo2_node** child) {
    const Locked locked(node);
    if (!node->children) return VORN_STATUS(not_found);
    // The ordinal counts within the name: among A, A, B, name A with ordinal 1 is the second A.
    void* found = names::entry_at(node->children, name, ordinal);
    if (!found) return container::absent;
    *child = child_of(found);
    return ok;
}

}  // namespace vorn::hdo2

using namespace vorn::hdo2;

vorn_result vorn_hdo2_child_add(vorn_hdo2_node* parent, vorn_hdo2_node* child) {
    if (!parent || !child || parent == child) return VORN_FAIL(invalid_argument);
    VORN_TRY(check(parent));
    VORN_TRY(check(child));

    bool cycle = false;
    // The walk starts at the child: if the parent is found there, attaching would close a ring
    // whose references keep each other from reaching zero.
    VORN_TRY(lies_below(child, parent, &cycle));
    if (cycle) return VORN_FAIL(invalid_argument);

    // Taken before the child enters the table, so that no entry is without its reference, and
    // given back when the insertion fails.
    VORN_TRY(add_reference(child));
    if (const vorn_result result = insert_child(parent, child)) {
        release(child);
        return result;
    }
    return vorn::ok;
}
