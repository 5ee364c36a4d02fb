/*
 * Makes, counts, locks and destroys nodes, and starts and stops the package that they need.
 * allocate lays a node out in one block with one reference; release drops a reference and passes a
 * node that has none left to destroy, which works through the children in a loop. Locked holds the
 * recursive NodeLock for a scope, so a function that has locked a node may call another that locks
 * it again.
 */
#include "datatree/hdo2/node.h"

#include <new>

#include "runtime/core/memory.h"
#include "runtime/core/small_packages.h"
#include "runtime/core/thread.h"
#include "runtime/os.h"
#include "runtime/text/string.h"
#include "runtime/xml/package.h"

VORN_SOURCE(hdo, "vorn_hdo2");

namespace vorn::hdo2 {
namespace {

constexpr Step steps[] = {steps::memory, steps::string, steps::threads, steps::datatypes, steps::xml};
constinit CountedStart package{steps, VORN_SOURCE_NAME("vorn_hdo2")};

// Retired is the first member of the blocks that carry it, so its address is the one to free. The
// link is read before the block goes.
void free_retired(Retired* block) {
    while (block) vorn_memory_free(std::exchange(block, block->next));
}

// Destroys a node whose last reference has gone and, without recursion, each child that it held last. A dying node
// no longer needs its parent link, so that link chains the nodes still to be destroyed.
void destroy(vorn_hdo2_node* node) {
    // The link must be empty at the start, or the loop would take a living parent for the next
    // node to destroy.
    node->parent = nullptr;
    for (vorn_hdo2_node* dying = node; dying;) {
        vorn_hdo2_node* next = dying->parent;
        names::Cursor cursor;
        while (void* entry = names::next(dying->children, cursor)) {
            vorn_hdo2_node* child = child_of(entry);
            bool last = false;
            {
                const Locked locked(child);
                // A child attached under several parents keeps its link when another of them dies.
                if (child->parent == dying) child->parent = nullptr;
                last = child->references.drop();
            }
            if (last) {
                // Done after the child's lock is given back. Last children A and B are put in
                // front in turn, so B is destroyed next, then A, then those already waiting.
                child->parent = next;
                next = child;
            }
        }
        set_value(dying, ValueType::none, nullptr, 0);
        vorn_memory_free(dying->heap);
        free_retired(dying->retired);
        if (dying->attributes) dying->attributes->index.release();
        vorn_memory_free(dying->attributes);
        names::release(dying->children);
        dying->magic = 0;
        dying->~vorn_hdo2_node();
        vorn_memory_free(dying);
        dying = next;
    }
}

}  // namespace

// The system's number for this thread costs a call into the kernel on some systems, and every lock asks for it.
static uint32_t this_thread() {
    static thread_local uint32_t id = 0;
    // 0 means not asked yet here and a free lock in NodeLock, so it cannot serve as a thread's
    // number.
    if (id == 0) id = os::thread_id();
    return id;
}

void NodeLock::lock() {
    const uint32_t self = this_thread();
    // Relaxed order is enough, since a thread's number is stored by that thread alone: finding it
    // here means that the lock is already held.
    if (owner_.load(std::memory_order_relaxed) == self) {
        ++depth_;
        return;
    }
    for (uint32_t tries = 1;; ++tries) {
        uint32_t free = 0;
        // The plain read comes first so that waiting threads do not keep writing to the word.
        // `free` is set anew in each pass because a failed exchange overwrites it.
        if (owner_.load(std::memory_order_relaxed) == 0 &&
            owner_.compare_exchange_weak(free, self, std::memory_order_acquire, std::memory_order_relaxed)) {
            break;
        }
        if (tries % 64 == 0) os::yield();
    }
    depth_ = 1;
}

void NodeLock::unlock() {
    // The release store pairs with the acquire in lock(), so the next owner sees what was changed
    // under the lock.
    if (--depth_ == 0) owner_.store(0, std::memory_order_release);
}

Locked::Locked(const vorn_hdo2_node* node) : node_(node) { node_->lock.lock(); }
Locked::~Locked() { node_->lock.unlock(); }

bool running() { return package.running(); }

vorn_result check(const vorn_hdo2_node* node) {
    if (!node) return VORN_FAIL(invalid_argument);
    if (node->magic != node_magic) return VORN_FAIL(wrong_handle_type);
    return ok;
}

vorn_result allocate(std::string_view name, uint64_t inline_size, vorn_hdo2_node** node) {
    if (!running()) return VORN_FAIL(not_initialized);
    // Both sizes are kept in 32 bits; the limit also keeps the 64-bit sum below from wrapping.
    if (inline_size > UINT32_MAX || name.size() > UINT32_MAX) return VORN_FAIL(out_of_memory);
    const uint64_t size = sizeof(vorn_hdo2_node) + inline_size + name.size() + 1;
    void* block = vorn_memory_alloc(size);
    if (!block) return VORN_FAIL(out_of_memory);

    auto* made = new (block) vorn_hdo2_node{};
    made->name_length = static_cast<uint32_t>(name.size());
    made->inline_size = static_cast<uint32_t>(inline_size);
    copy_terminated(made->inline_buffer() + inline_size, name);
    *node = made;
    return ok;
}

vorn_result add_reference(vorn_hdo2_node* node) {
    // A count that has reached zero is not raised again, because destroy may already be at work on
    // the node.
    return node->references.add_unless_zero() ? ok : VORN_FAIL(late_update);
}

void release(vorn_hdo2_node* node) {
    if (node->references.drop()) destroy(node);
}

}  // namespace vorn::hdo2

using namespace vorn::hdo2;

vorn_result vorn_hdo2_initialize() { return package.initialize(); }
vorn_result vorn_hdo2_shutdown() { return package.shutdown(); }

vorn_result vorn_hdo2_create(const char* name, vorn_hdo2_node** node) {
    if (!running()) return VORN_FAIL(not_initialized);
    if (!node) return VORN_FAIL(invalid_argument);
    return allocate(vorn::view_of(name), 0, node);
}

vorn_result vorn_hdo2_release(vorn_hdo2_node* node) {
    if (!node) return vorn::ok;
    VORN_TRY(check(node));
    release(node);
    return vorn::ok;
}

vorn_result vorn_hdo2_free(void* text) {
    if (!running()) return VORN_FAIL(not_initialized);
    vorn_memory_free(text);
    return vorn::ok;
}
