/*
 * Builds, links, cuts and destroys trees of named nodes, which carry attributes, child nodes and
 * values. A reference is counted twice, on the node it was taken on and in the Tree that node
 * belongs to; when the tree's sum reaches zero, everything from its root down goes at once.
 * Attaching or taking out a child therefore moves its whole subtree to another Tree and carries
 * over the references counted in it. Such changes run under the tree's lock, and a tree that loses
 * its last reference during one is destroyed after the lock is let go.
 */
#include <cstring>
#include <new>

#include "datatree/hdo/records.h"
#include "runtime/core/guards.h"
#include "runtime/text/string.h"

VORN_SOURCE(hdo, "vorn_hdo_node");

namespace vorn::hdo {

namespace {

// A root made by vorn_hdo_create carries its tree in its own block.
struct Lone {
    // Must stay the first member: destroy_one turns the node's address back into that of the Lone.
    vorn_hdo_node node;
    Tree tree;
};

// Frees one node with its attributes, values and name. The children must be gone already, since
// only their table is released here and not the nodes in it. A value record that a handle still
// holds outlives the node, because the table gives up just its own share.
void destroy_one(vorn_hdo_node* node) {
    node->attributes.clear();
    retired_free(node->retired);
    names::each(node->values, [](void* value) { value_leave(value_of(value)); });
    names::release(node->values);
    names::release(node->children);
    if (node->own_name) vorn_memory_free(const_cast<char*>(node->name));
    // The block was built as a Lone, but the line below runs the node's destructor alone, so the
    // Tree behind it has to be ended by hand.
    if (node->holds_tree) reinterpret_cast<Lone*>(node)->tree.~Tree();
    node->magic = 0;
    node->~vorn_hdo_node();
    vorn_memory_free(node);
}

void destroy_tree(Tree* tree) {
    // Read before the nodes go: when the Tree lies in the root's block, destroying the root frees
    // it too, and `tree` can no longer be touched.
    const bool inside = tree->inside_root;
    node_destroy_subtree(tree->root);
    if (!inside) destroy(tree);
}

// Visits every node of the subtree, the top first, without recursion: each node keeps the place of the walk among its
// children. Runs under the lock of the subtree's tree.
template <class Visit>
void walk_subtree(vorn_hdo_node* top, Visit&& visit) {
    vorn_hdo_node* node = top;
    // An earlier walk left its cursor at the end of the children, so each node starts anew when it
    // is reached.
    node->cursor = {};
    visit(node);
    for (;;) {
        if (void* entry = names::next(node->children, node->cursor)) {
            vorn_hdo_node* child = child_of(entry);
            child->cursor = {};
            visit(child);
            node = child;
            continue;
        }
        // Tested before the step up, because `top` may still have a parent; move_subtree is called
        // while the child is still linked to it.
        if (node == top) return;
        node = node->parent;
    }
}

// Moves the subtree into `tree` and answers the references held in it.
uint32_t move_subtree(vorn_hdo_node* top, Tree* tree) {
    uint32_t held = 0;
    walk_subtree(top, [&](vorn_hdo_node* node) {
        node->tree = tree;
        held += node->own.load(std::memory_order_relaxed);
    });
    return held;
}

// Drops the name under which the node sat in its parent. A name that lies in the node's own block
// is merely forgotten; its bytes go with the block.
void clear_name(vorn_hdo_node* node) {
    if (node->own_name) vorn_memory_free(const_cast<char*>(node->name));
    node->name = nullptr;
    node->name_length = 0;
    node->own_name = false;
}

bool is_running() { return vorn_hdo_running(); }

// Takes a child out of its parent into a tree of its own, with one reference more for the caller. Answers the old
// tree when no reference is left in it, for the caller to destroy once the lock is gone.
vorn_result take_out(vorn_hdo_node* parent, uint32_t group, uint32_t ordinal, vorn_hdo_node** taken, Tree** abandoned) {
    // Allocated before anything changes, so that a lack of memory leaves the parent and its tree
    // as they were.
    auto fresh = create<Tree>();
    if (!fresh) return VORN_FAIL(out_of_memory);
    vorn_hdo_node* child = child_of(names::take(parent->children, group, ordinal));
    if (is_hidden(child)) --parent->children->hidden;
    Tree* old = parent->tree;
    // The caller's reference is added on the node and in the old tree alike, so the sum still
    // matches when the subtree's share is taken off. With a tree count of 3, of which 2 lie in the
    // subtree, the count becomes 4, `held` is 3, the new tree starts at 3 and the old one keeps 1.
    // Had all references been in the subtree, the old tree would reach 0 and be answered as
    // abandoned.
    child->own.fetch_add(1, std::memory_order_relaxed);
    old->count.fetch_add(1, std::memory_order_relaxed);
    const uint32_t held = move_subtree(child, fresh.get());
    fresh->count.store(held, std::memory_order_relaxed);
    fresh->root = child;
    child->parent = nullptr;
    clear_name(child);
    static_cast<void>(fresh.take());
    *taken = child;
    *abandoned = old->count.fetch_sub(held, std::memory_order_acq_rel) == held ? old : nullptr;
    return ok;
}

// Ends a removal once the lock is gone. The child already has a tree of its own, so destroying the
// abandoned one does not touch it. If the caller does not want the child, the reference made by
// take_out is dropped, and the child lives on only if someone else holds a reference in its
// subtree.
void finish_taking_out(vorn_hdo_node* child, vorn_hdo_node** out, Tree* abandoned) {
    if (abandoned) destroy_tree(abandoned);
    if (out) {
        *out = child;
    } else {
        vorn_hdo_release(child);
    }
}

vorn_result node_ready(const vorn_hdo_node* node) {
    if (!is_running()) return VORN_FAIL(not_initialized);
    return VORN_REPORT(check(node));
}

}  // namespace

TreeLock::TreeLock(const vorn_hdo_node* node) {
    for (;;) {
        Tree* tree = node->tree;
        tree->lock.lock();
        // The node may have moved to another tree between the read and the lock. Moves happen
        // under the old tree's lock, so once the pointer still matches with the lock held, it
        // stays so until the unlock.
        if (tree == node->tree) {
            lock_ = &tree->lock;
            return;
        }
        tree->lock.unlock();
    }
}

// Makes the node and its extras in one block: the attribute records first, then the name with its
// NUL, then the texts, whose start is given in `texts`. For the name "ab" and 2 attributes the
// texts begin 2 * sizeof(Attribute) + 3 bytes into the tail; an empty name takes no bytes. The
// node starts with no reference, so the tree's count is not touched.
vorn_hdo_node* node_allocate(Tree* tree, std::string_view name, uint32_t attributes, uint64_t text_bytes,
                             char** texts) {
    const uint64_t names = name.empty() ? 0 : name.size() + 1;
    const uint64_t extra = names + uint64_t{attributes} * sizeof(Attribute) + text_bytes;
    auto block = create_with_tail<vorn_hdo_node>(extra);
    if (!block) return nullptr;
    vorn_hdo_node* node = block.get();
    node->tree = tree;
    char* tail = vorn::tail(node);
    Attribute* items = reinterpret_cast<Attribute*>(tail);
    char* after = tail + uint64_t{attributes} * sizeof(Attribute);
    if (!name.empty()) {
        node->name = copy_terminated(after, name);
        node->name_length = static_cast<uint32_t>(name.size());
        after += names;
    }
    // The attributes start out empty; the capacity set below records the room that is waiting for
    // them.
    if (attributes) attributes_place(node->attributes, items, 0);
    node->attributes.capacity = attributes;
    if (texts) *texts = after;
    return block.take();
}

// The child's name must be set beforehand, as it is the key in the table. On failure the child is
// unchanged. The `hidden` count has to keep step with the flags, because counts and indexes of
// visible children are worked out from it.
vorn_result node_insert(vorn_hdo_node* parent, vorn_hdo_node* child, uint32_t flags) {
    if (!names::insert(parent->children, child->name_view(), child)) return VORN_FAIL(out_of_memory);
    child->parent = parent;
    child->flags = flags;
    if (flags & hidden) ++parent->children->hidden;
    return ok;
}

// Destroys the subtree from the leaves up without recursion. Each child is popped from its
// parent's table before the walk goes down to it, so a node is destroyed only when its table is
// empty, and no table keeps a destroyed child.
void node_destroy_subtree(vorn_hdo_node* top) {
    vorn_hdo_node* node = top;
    for (;;) {
        if (Table* children = node->children; children && children->size) {
            node = child_of(names::pop(children));
            continue;
        }
        // Both answers are taken while the node still exists; destroy_one frees it.
        vorn_hdo_node* parent = node->parent;
        const bool last = node == top;
        destroy_one(node);
        if (last) return;
        node = parent;
    }
}

}  // namespace vorn::hdo

using namespace vorn::hdo;

vorn_result vorn_hdo_create(vorn_hdo_node** node) {
    if (!is_running()) return VORN_FAIL(not_initialized);
    if (!node) return VORN_FAIL(invalid_argument);
    auto lone = vorn::create<Lone>();
    if (!lone) return VORN_FAIL(out_of_memory);
    // Node and tree point at each other inside the one block, and the caller's reference is
    // entered in both counts.
    lone->node.tree = &lone->tree;
    lone->node.holds_tree = true;
    lone->node.own.store(1, std::memory_order_relaxed);
    lone->tree.count.store(1, std::memory_order_relaxed);
    lone->tree.root = &lone->node;
    lone->tree.inside_root = true;
    *node = &lone.take()->node;
    return vorn::ok;
}

vorn_result vorn_hdo_addref(vorn_hdo_node* node) {
    if (!is_running()) return VORN_FAIL(not_initialized);
    if (!node) return vorn::ok;
    VORN_TRY(VORN_REPORT(check(node)));
    node->own.fetch_add(1, std::memory_order_relaxed);
    node->tree->count.fetch_add(1, std::memory_order_relaxed);
    return vorn::ok;
}

vorn_result vorn_hdo_release(vorn_hdo_node* node) {
    if (!node) return vorn::ok;
    VORN_TRY(VORN_REPORT(check(node)));
    uint32_t own = node->own.load(std::memory_order_relaxed);
    // Refuses to go below zero, so a surplus release on one node cannot use up a reference counted
    // on another node of the tree.
    do {
        if (own == 0) return VORN_FAIL(invalid_argument);
    } while (!node->own.compare_exchange_weak(own, own - 1, std::memory_order_relaxed));
    Tree* tree = node->tree;
    // The tree goes as a whole. With one reference on the root and one on a child the count is 2:
    // releasing the root leaves 1 and the parents stay alive; releasing the child then destroys
    // everything.
    if (tree->count.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy_tree(tree);
    return vorn::ok;
}

vorn_result vorn_hdo_free(void* block) {
    if (!is_running()) return VORN_FAIL(not_initialized);
    vorn_memory_free(block);
    return vorn::ok;
}

vorn_result vorn_hdo_attr_set(vorn_hdo_node* node, const char* name, const char* value) {
    VORN_TRY(VORN_REPORT(check(node)));
    if (vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    const TreeLock lock(node);
    // A replaced text that was lent goes to `retired`, so a pointer from vorn_hdo_attr_get lasts
    // through later sets.
    return VORN_REPORT(node->attributes.set(name, value, &node->retired));
}

vorn_result vorn_hdo_attr_get(vorn_hdo_node* node, const char* name, const char** value) {
    VORN_TRY(VORN_REPORT(check(node)));
    if (!name) return VORN_FAIL(invalid_argument);
    const TreeLock lock(node);
    // A node without attributes answers differently from one that merely lacks this name.
    if (node->attributes.count == 0) return no_entry;
    Attribute* found = node->attributes.find(name);
    if (!found) return no_such_name;
    found->lent = true;
    vorn::set_if_wanted(value, found->value);
    return vorn::ok;
}

vorn_result vorn_hdo_attr_remove(vorn_hdo_node* node, const char* name) {
    VORN_TRY(VORN_REPORT(check(node)));
    if (!name) return VORN_FAIL(invalid_argument);
    const TreeLock lock(node);
    if (node->attributes.count == 0) return no_entry;
    return node->attributes.remove(name) ? vorn::ok : no_such_name;
}

vorn_result vorn_hdo_child_add(vorn_hdo_node* parent, const char* name, vorn_hdo_node* child, uint32_t flags) {
    if (!parent || !child || parent == child || vorn_string_is_empty(name)) return VORN_FAIL(invalid_argument);
    VORN_TRY(VORN_REPORT(check(parent)));
    VORN_TRY(VORN_REPORT(check(child)));
    // The child that is replaced may carry the last references into the parent's tree: the call holds one of its own,
    // so that the tree goes, if it goes at all, once the lock is gone.
    vorn::Ref<vorn_hdo_node> keep;
    if (flags & replace) {
        VORN_TRY(vorn_hdo_addref(parent));
        keep.reset(parent);
    }
    // Declared after `keep`, so it is unlocked before that reference is dropped.
    const TreeLock parent_lock(parent);
    // The top of the parent's own tree would hold itself.
    if (!child->parent && child->tree == parent->tree) return VORN_FAIL(invalid_argument);

    if ((flags & replace) && parent->children) {
        // Takes the same lock again on this thread, so the lock must allow re-entry. Only the
        // first child of the name gives way; the new one goes behind those that remain.
        if (const vorn_result result = vorn_hdo_child_remove(parent, name, 0, nullptr); vorn_failed(result)) {
            return result;
        }
    }

    vorn::Ref<vorn_hdo_node> copy;
    vorn_hdo_node* attached = child;
    // Asked after the replacement, which may have just taken this very child out of the parent; it
    // is then attached itself. A child that still sits somewhere stays there, and a copy is
    // attached.
    if (child->parent) {
        VORN_TRY(vorn_hdo_copy(child, copy.out(), 1));
        attached = copy.get();
    }

    Tree* old = nullptr;
    {
        const TreeLock child_lock(attached);
        char* own_name = text_copy(name);
        if (!own_name) return VORN_FAIL(out_of_memory);
        attached->name = own_name;
        attached->name_length = static_cast<uint32_t>(std::strlen(own_name));
        attached->own_name = true;
        // Inserted before the move, so a failure leaves the subtree in its own tree with just the
        // name to undo.
        if (const vorn_result result = node_insert(parent, attached, flags & ~replace)) {
            clear_name(attached);
            return result;
        }
        old = attached->tree;
        const uint32_t held = move_subtree(attached, parent->tree);
        // If the child holds 1 reference and a node below it 2, a parent count of 1 becomes 4. The
        // old tree's count needs no change, as no node belongs to it any more.
        parent->tree->count.fetch_add(held, std::memory_order_relaxed);
    }
    // Done once `child_lock` has let go of the mutex inside it. A Tree within the root's block
    // stays there unused until destroy_one frees that node.
    if (!old->inside_root) vorn::destroy(old);
    // The table holds the copy now; the reference it was made with goes.
    return copy ? vorn_hdo_release(copy.take()) : vorn::ok;
}

vorn_result vorn_hdo_child_get(vorn_hdo_node* node, const char* name, uint32_t ordinal, vorn_hdo_node** child) {
    VORN_TRY(node_ready(node));
    if (!child || !name) return VORN_FAIL(invalid_argument);
    const TreeLock lock(node);
    if (!node->children) return no_entry;
    vorn_hdo_node* found = child_of(names::entry_at(node->children, name, ordinal));
    if (!found) return no_such_name;
    // Taken under the lock, before another thread can take the child out and let it go.
    vorn_hdo_addref(found);
    *child = found;
    return vorn::ok;
}

vorn_result vorn_hdo_child_get_by_index(vorn_hdo_node* node, uint32_t index, const char** name, vorn_hdo_node** child) {
    VORN_TRY(VORN_REPORT(check(node)));
    const TreeLock lock(node);
    Table* children = node->children;
    // The index runs over visible children: with 5 entries, 2 of them hidden, 0 to 2 are valid.
    if (!children || index >= children->size - children->hidden) return no_entry;
    vorn_hdo_node* found = child_of(entry_by_index(children, index, [](void* e) { return is_hidden(child_of(e)); }));
    vorn::set_if_wanted(name, found->name);
    if (child) {
        vorn_hdo_addref(found);
        *child = found;
    }
    return vorn::ok;
}

vorn_result vorn_hdo_child_count(vorn_hdo_node* node, const char* name, uint32_t* count) {
    VORN_TRY(VORN_REPORT(check(node)));
    if (!count) return VORN_FAIL(invalid_argument);
    const TreeLock lock(node);
    const Table* children = node->children;
    if (!vorn_string_is_empty(name)) {
        *count = names::entry_count(children, name);
    } else {
        *count = children ? children->size - children->hidden : 0;
    }
    return vorn::ok;
}

vorn_result vorn_hdo_child_remove(vorn_hdo_node* node, const char* name, uint32_t ordinal, vorn_hdo_node** child) {
    VORN_TRY(node_ready(node));
    if (!name) return VORN_FAIL(invalid_argument);
    vorn_hdo_node* taken = nullptr;
    Tree* abandoned = nullptr;
    {
        const TreeLock lock(node);
        if (!node->children) return no_entry;
        const uint32_t group = names::find_group(node->children, name);
        // The ordinal counts within the name: three children called "a" accept 0 to 2.
        if (group == none || ordinal >= node->children->groups()[group].count) return no_such_name;
        VORN_TRY(take_out(node, group, ordinal, &taken, &abandoned));
    }
    finish_taking_out(taken, child, abandoned);
    return vorn::ok;
}

vorn_result vorn_hdo_detach(vorn_hdo_node* node) {
    VORN_TRY(VORN_REPORT(check(node)));
    vorn_hdo_node* taken = nullptr;
    Tree* abandoned = nullptr;
    {
        const TreeLock lock(node);
        vorn_hdo_node* parent = node->parent;
        if (!parent) return vorn::ok;
        if (is_hidden(node)) return VORN_FAIL(not_found);
        // Children may share a name, so the name finds the group and the node's address finds its
        // place in it.
        const uint32_t group = names::find_group(parent->children, node->name_view());
        const uint32_t ordinal = names::ordinal_of(parent->children, group, node);
        if (ordinal == none) return VORN_FAIL(not_found);
        VORN_TRY(take_out(parent, group, ordinal, &taken, &abandoned));
    }
    finish_taking_out(taken, nullptr, abandoned);
    return vorn::ok;
}

vorn_result vorn_hdo_get_parent(vorn_hdo_node* node, vorn_hdo_node** parent) {
    VORN_TRY(VORN_REPORT(check(node)));
    if (!parent) return VORN_FAIL(invalid_argument);
    const TreeLock lock(node);
    if (!node->parent) return no_entry;
    vorn_hdo_addref(node->parent);
    *parent = node->parent;
    return vorn::ok;
}

namespace {

// Empties the node under its tree's lock. A child that someone still holds leaves as a tree of its own; the rest goes
// at once. When the last references into the node's tree were on such a child, that tree is answered in `abandoned`,
// for the caller to destroy once the lock is gone.
vorn_result clear_entries(vorn_hdo_node* node, Tree** abandoned) {
    const TreeLock lock(node);
    if (Table* values = node->values) {
        node->values = nullptr;
        names::each(values, [](void* value) { value_leave(value_of(value)); });
        names::release(values);
    }
    while (Table* children = node->children) {
        if (children->size == 0) {
            names::release(node->children);
            break;
        }
        // Works from the back, where no later entries have to close up.
        const uint32_t group = children->group_count - 1;
        const names::Group& last = children->groups()[group];
        vorn_hdo_node* child = child_of(last.entries()[last.count - 1]);
        uint32_t held = 0;
        // The subtree's references decide: with none, it can be destroyed in place, and the tree's
        // count stays right.
        walk_subtree(child, [&](vorn_hdo_node* below) { held += below->own.load(std::memory_order_relaxed); });
        if (held == 0) {
            names::take(children, group, last.count - 1);
            if (is_hidden(child)) --children->hidden;
            child->parent = nullptr;
            node_destroy_subtree(child);
            continue;
        }
        vorn_hdo_node* taken = nullptr;
        Tree* left = nullptr;
        VORN_TRY(take_out(node, group, last.count - 1, &taken, &left));
        // Once this is set the tree's count is 0, so the children that remain go by the branch
        // above.
        if (left) *abandoned = left;
        // Drops the reference take_out added; those counted in `held` keep the child's new tree
        // alive.
        vorn_hdo_release(taken);
    }
    return vorn::ok;
}

}  // namespace

// Removes values and children but leaves the attributes. An abandoned tree is destroyed even if
// clearing stopped early for lack of memory.
vorn_result vorn_hdo_clear(vorn_hdo_node* node) {
    if (!node) return vorn::ok;
    VORN_TRY(VORN_REPORT(check(node)));
    Tree* abandoned = nullptr;
    const vorn_result result = clear_entries(node, &abandoned);
    if (abandoned) destroy_tree(abandoned);
    return result;
}
