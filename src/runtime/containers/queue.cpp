#include "runtime/containers/queue.h"

#include "runtime/core/chain.h"

namespace vorn::container {

// Items leave at the front. The queue and the stack differ in the end at which they join.
struct Line {
    struct Node {
        void* item;
        Link<Node> link;
    };

    uint32_t type = 0;
    uint32_t flags = 0;
    Ref<vorn_critsec> lock;
    vorn_queue_delete on_delete = nullptr;
    uint32_t count = 0;
    Chain<Node, &Node::link> nodes;
    Owned<Node> spare;
};

}  // namespace vorn::container

struct vorn_queue_record : vorn::container::Line {
    VORN_SOURCE(datatypes, "vorn_queue");
    static constexpr uint32_t type_value = 0xABC34DEF;

    void join(Node& node) { nodes.push_back(node); }
};

struct vorn_stack_record : vorn::container::Line {
    VORN_SOURCE(datatypes, "vorn_stack");
    static constexpr uint32_t type_value = 0xABC56DEF;

    void join(Node& node) { nodes.push_front(node); }
};

namespace {

using namespace vorn::container;

template <class Record>
struct Operations {
    static constexpr vorn::Source vorn_source = Record::vorn_source;

    static vorn_result check(const Record* line) {
        return VORN_REPORT(check_record(line, vorn::Message::invalid_handle));
    }

    static vorn_result create(Record** line, uint32_t flags, vorn_queue_delete on_delete) {
        if (const vorn_result result = create_record(line, flags)) return VORN_REPORT(result);
        (*line)->on_delete = on_delete;
        return vorn::ok;
    }

    static vorn_result destroy(Record* line) {
        if (!line) return vorn::ok;
        VORN_TRY(check(line));
        while (pop(line, nullptr) == vorn::ok) continue;
        vorn::destroy(line);
        return vorn::ok;
    }

    static vorn_result push(Record* line, void* item) {
        VORN_TRY(check(line));

        const vorn::Lock held(line->lock.get());
        auto node = line->spare ? std::move(line->spare) : vorn::create<Line::Node>();
        if (!node) return VORN_FAIL(out_of_memory);
        node->item = item;
        line->join(*node.take());
        ++line->count;
        return vorn::ok;
    }

    static vorn_result pop(Record* line, void** item) {
        VORN_TRY(check(line));

        const vorn::Lock held(line->lock.get());
        Line::Node* node = line->nodes.pop_front();
        if (!node) return absent;
        void* popped = node->item;
        --line->count;
        line->spare.reset(node);

        vorn::set_if_wanted(item, popped);
        if (!item && popped && line->on_delete) line->on_delete(popped);
        return vorn::ok;
    }

    static vorn_result count(const Record* line, uint32_t* items) {
        if (!items) return VORN_FAIL(invalid_argument);
        VORN_TRY(check(line));

        const vorn::Lock held(line->lock.get());
        *items = line->count;
        return vorn::ok;
    }
};

using Queue = Operations<vorn_queue_record>;
using Stack = Operations<vorn_stack_record>;

}  // namespace

vorn_result vorn_queue_create(vorn_queue_record** queue, uint32_t flags, vorn_queue_delete on_delete) {
    return Queue::create(queue, flags, on_delete);
}
vorn_result vorn_queue_destroy(vorn_queue_record* queue) { return Queue::destroy(queue); }
vorn_result vorn_queue_push(vorn_queue_record* queue, void* item) { return Queue::push(queue, item); }
vorn_result vorn_queue_pop(vorn_queue_record* queue, void** item) { return Queue::pop(queue, item); }
vorn_result vorn_queue_count(const vorn_queue_record* queue, uint32_t* count) { return Queue::count(queue, count); }

vorn_result vorn_stack_create(vorn_stack_record** stack, uint32_t flags, vorn_queue_delete on_delete) {
    return Stack::create(stack, flags, on_delete);
}
vorn_result vorn_stack_destroy(vorn_stack_record* stack) { return Stack::destroy(stack); }
vorn_result vorn_stack_push(vorn_stack_record* stack, void* item) { return Stack::push(stack, item); }
vorn_result vorn_stack_pop(vorn_stack_record* stack, void** item) { return Stack::pop(stack, item); }
