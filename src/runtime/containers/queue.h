// The queue (first in, first out) and the stack (last in, first out) of pointers. A push that follows a pop allocates
// nothing. Items may be NULL, and those never reach the delete callback, which runs under the recursive lock.
#pragma once

#include <cstdint>

#include "runtime/containers/view.h"

struct vorn_queue_record;
struct vorn_stack_record;

using vorn_queue_delete = void (*)(void* item);

// Flags: locked. The callback may be NULL.
vorn_result vorn_queue_create(vorn_queue_record** queue, uint32_t flags, vorn_queue_delete on_delete);
vorn_result vorn_stack_create(vorn_stack_record** stack, uint32_t flags, vorn_queue_delete on_delete);

vorn_result vorn_queue_destroy(vorn_queue_record* queue);
vorn_result vorn_stack_destroy(vorn_stack_record* stack);
inline void vorn_dispose(vorn_queue_record* queue) { vorn_queue_destroy(queue); }
inline void vorn_dispose(vorn_stack_record* stack) { vorn_stack_destroy(stack); }

vorn_result vorn_queue_push(vorn_queue_record* queue, void* item);
vorn_result vorn_stack_push(vorn_stack_record* stack, void* item);

// Hands the item back or, when `item` is NULL, gives it to the delete callback. Answers absent when there is none.
vorn_result vorn_queue_pop(vorn_queue_record* queue, void** item);
vorn_result vorn_stack_pop(vorn_stack_record* stack, void** item);

vorn_result vorn_queue_count(const vorn_queue_record* queue, uint32_t* count);

namespace vorn::container {

template <class T, class Record, auto create_operation, auto push_operation, auto pop_operation>
class BasicLine : public View<Record> {
    using Taken = typename Items<T>::Taken;

public:
    using View<Record>::View;
    using View<Record>::record;

    vorn_result create() { return this->make(create_operation, Items<T>::release); }

    vorn_result push(typename Items<T>::Given item) {
        if (const vorn_result result = create()) return result;
        return Items<T>::give(item, [&](void* given) { return push_operation(record(), given); });
    }

    // NULL when there is nothing: `while (auto item = queue.pop())`.
    Taken pop() {
        void* item = nullptr;
        if (record()) pop_operation(record(), &item);
        return Taken(static_cast<typename Items<T>::Pointer>(item));
    }

    // For a queue only.
    uint32_t size() const { return this->counted(vorn_queue_count); }
    bool empty() const { return size() == 0; }
};

}  // namespace vorn::container

namespace vorn {

template <class T>
using Queue =
    container::Scoped<container::BasicLine<T, vorn_queue_record, vorn_queue_create, vorn_queue_push, vorn_queue_pop>>;

template <class T>
using Stack =
    container::Scoped<container::BasicLine<T, vorn_stack_record, vorn_stack_create, vorn_stack_push, vorn_stack_pop>>;

}  // namespace vorn
