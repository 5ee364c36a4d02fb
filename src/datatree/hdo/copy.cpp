#include "datatree/hdo/records.h"
#include "runtime/core/guards.h"

VORN_SOURCE(hdo, "vorn_hdo_copy");

using namespace vorn::hdo;

namespace {

// Copies the values that are not hidden, sharing their records, and, when deep, the attributes.
vorn_result copy_content(const vorn_hdo_node* source, vorn_hdo_node* target, bool deep) {
    Cursor cursor;
    while (void* entry = names::next(source->values, cursor)) {
        vorn_hdo_value* value = value_of(entry);
        if (is_hidden(value)) continue;
        if (!names::insert(target->values, value->name_view(), value)) return VORN_FAIL(out_of_memory);
        value->count.fetch_add(1, std::memory_order_relaxed);
        value->tables.fetch_add(1, std::memory_order_relaxed);
    }
    if (!deep) return vorn::ok;
    return VORN_REPORT(attributes_copy(target->attributes, source->attributes));
}

}  // namespace

vorn_result vorn_hdo_copy(vorn_hdo_node* node, vorn_hdo_node** copy, uint8_t deep) {
    if (!node) return vorn::ok;
    if (!copy) return VORN_FAIL(invalid_argument);
    VORN_TRY(VORN_REPORT(check(node)));
    const TreeLock lock(node);
    vorn::Ref<vorn_hdo_node> root;
    VORN_TRY(vorn_hdo_create(root.out()));
    VORN_TRY(copy_content(node, root.get(), deep));
    if (deep) {
        // Walks the source and builds the copy beside it, without recursion.
        vorn_hdo_node* source = node;
        vorn_hdo_node* target = root.get();
        source->cursor = {};
        for (;;) {
            if (void* entry = names::next(source->children, source->cursor)) {
                vorn_hdo_node* child = child_of(entry);
                if (is_hidden(child)) continue;
                vorn_hdo_node* made = node_allocate(root->tree, child->name_view(), 0, 0, nullptr);
                if (!made) return VORN_FAIL(out_of_memory);
                if (const vorn_result result = node_insert(target, made, 0)) {
                    node_destroy_subtree(made);
                    return result;
                }
                VORN_TRY(copy_content(child, made, true));
                child->cursor = {};
                source = child;
                target = made;
                continue;
            }
            if (source == node) break;
            source = source->parent;
            target = target->parent;
        }
    }
    *copy = root.take();
    return vorn::ok;
}
