/*
 * Sends the same pushes and pops through a queue and a stack and compares the order in which items
 * leave, then checks which pushes need memory. Items dropped by a container and items handed back
 * end up in one list, so a single comparison covers both.
 */
#include "runtime/containers/queue.h"

#include "containers_fixture.h"

namespace {

struct QueueAndStack : ContainersFixture {
    // Pushes a, b, NULL, c and d, and takes them out in each of the three ways.
    template <class Record>
    static std::vector<std::string> leaving_order(vorn_result (*create)(Record**, uint32_t, vorn_queue_delete),
                                                  auto push, auto pop) {
        vorn::Ref<Record> line;
        EXPECT_OK(create(line.out(), 0x01, note));
        EXPECT_RESULT(pop(line.get(), nullptr), 0x100D0003);
        // The null leaves no entry in released, and it must not disturb the items around it.
        for (const char* text : {"a", "b", static_cast<const char*>(nullptr), "c", "d"}) {
            EXPECT_OK(push(line.get(), item(text)));
        }
        void* popped = nullptr;
        EXPECT_OK(pop(line.get(), &popped));
        released.push_back("popped " + std::string(static_cast<char*>(popped)));
        // With nowhere to put the item, pop gives it to the delete callback: b for the queue, c
        // for the stack.
        EXPECT_OK(pop(line.get(), nullptr));
        released.push_back("end");
        line.reset();
        return take_released();
    }
};

TEST_F(QueueAndStack, ItemsLeaveInTheirOrder) {
    EXPECT_THAT(leaving_order(vorn_queue_create, vorn_queue_push, vorn_queue_pop),
                ElementsAre("popped a", "b", "end", "c", "d"));
    EXPECT_THAT(leaving_order(vorn_stack_create, vorn_stack_push, vorn_stack_pop),
                ElementsAre("popped d", "c", "end", "b", "a"));
}

TEST_F(QueueAndStack, OnlyThePushAfterAPopNeedsNoMemory) {
    vorn::Ref<vorn_queue_record> queue;
    ASSERT_OK(vorn_queue_create(queue.out(), 0, nullptr));
    for (int n = 0; n < 2; ++n) ASSERT_OK(vorn_queue_push(queue.get(), nullptr));
    for (int n = 0; n < 2; ++n) ASSERT_OK(vorn_queue_pop(queue.get(), nullptr));

    const support::allocator::Refusal refusal;
    // Two pops leave room for one push, not two; the refused second push leaves the count at 1.
    EXPECT_OK(vorn_queue_push(queue.get(), nullptr));
    EXPECT_RESULT(vorn_queue_push(queue.get(), nullptr), 0x900D0002);
    uint32_t count = 0;
    EXPECT_OK(vorn_queue_count(queue.get(), &count));
    EXPECT_EQ(count, 1U);
}

}  // namespace
