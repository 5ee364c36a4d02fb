/*
 * Exercises threads, keyed per-thread values, mutexes, events and read-write locks with real
 * threads. Order between threads is set by events: one side signals a point it has reached, the
 * other waits for it without a limit. That something is held back is shown by a wait of
 * a_moment_ms that must time out; a slow machine can hide a fault there but cannot cause a false
 * failure. Threads use locals of the test body, so each test waits for its threads before those
 * locals go.
 */
#include "runtime/core/thread.h"

#include <atomic>
#include <future>
#include <thread>

#include "support/fixture.h"

namespace {

// Long enough to show a thread that should be held back and is not.
constexpr uint32_t a_moment_ms = 30;

struct Threads : support::Fixture {
    // The base starts the thread package before the key is made. Keys are plain numbers, and tests
    // also use numbers near this one that they never created.
    Threads() : Fixture({vorn::steps::threads}) { vorn_tls_key_create(&key); }

    // Manual reset is the default, so a signal stays for later waits and it does not matter which
    // side arrives first.
    static vorn::Ref<vorn_event> make_event(bool signalled = false, bool manual_reset = true) {
        vorn::Ref<vorn_event> event;
        EXPECT_OK(vorn_event_create(event.out(), signalled, manual_reset));
        return event;
    }

    // The thread gets only the address of the work, so the caller must keep the work alive until
    // the thread has ended.
    template <class Work>
    static vorn_result start(Work& work, vorn_thread_record** thread, uint32_t stack_size = 0) {
        return vorn_thread_create([](void* argument) { (*static_cast<Work*>(argument))(); }, stack_size, &work, thread);
    }

    // As a keyed value it notes on which thread it was destroyed, and how often.
    struct Value {
        std::atomic<int> destroyed = 0;
        std::atomic<uint32_t> on_thread = 0;

        static void destructor(void* value) {
            // The id is stored before the count rises, so whoever sees the new count also sees the
            // thread that belongs to it.
            static_cast<Value*>(value)->on_thread = vorn::os::thread_id();
            ++static_cast<Value*>(value)->destroyed;
        }
    };

    uint32_t key = 0;
};

TEST_F(Threads, AJoinThatTimesOutLeavesTheThreadJoinable) {
    const auto may_end = make_event();
    Value value;
    uint32_t own_id = 0, id = 0;
    auto work = [&] {
        vorn_thread_get_id(nullptr, &own_id);
        EXPECT_OK(vorn_tls_set(nullptr, key, &value, Value::destructor));
        // Succeeds, but on a thread that can still be joined it does not destroy the values: that
        // is left to the join, as the last check shows.
        EXPECT_OK(vorn_thread_detach_current());
        vorn_event_wait(may_end.get(), vorn::forever);
    };
    vorn_thread_record* thread = nullptr;
    ASSERT_OK(start(work, &thread, 1));

    EXPECT_OK(vorn_thread_get_id(thread, &id));
    EXPECT_OK(vorn_thread_set_priority(thread, -5));
    EXPECT_RESULT(vorn_thread_set_priority(thread, 6), 0x90020001);
    EXPECT_RESULT(vorn_thread_set_priority(thread, -6), 0x90020001);
    // The thread still waits for may_end, so this join must time out, and it must leave the record
    // usable for the second join.
    EXPECT_RESULT(vorn_thread_join(thread, 0), 0x10020084);

    vorn_event_signal(may_end.get());
    // After this join the thread has ended, so own_id can be read without a lock and the locals it
    // used may go.
    EXPECT_OK(vorn_thread_join(thread, vorn::forever));
    EXPECT_EQ(id, own_id);
    EXPECT_NE(id, vorn::os::thread_id());
    EXPECT_EQ(value.on_thread, vorn::os::thread_id()) << "the joining thread destroys the values";
}

// Signals its event as the thread that set it ends, after all that the runtime does on that thread.
struct AtThreadEnd {
    vorn::os::Event* event = nullptr;
    ~AtThreadEnd() {
        if (event) event->signal();
    }
};
thread_local AtThreadEnd at_thread_end;

TEST_F(Threads, ADetachedThreadFreesItself) {
    // Static because the thread function takes the event as its only argument and, having no
    // captures, can reach nothing else of this body. The count is set back for the case that the
    // test is repeated in one process.
    static Value value;
    static uint32_t own_key;
    own_key = key;
    value.destroyed = 0;
    vorn::os::Event ended;
    ASSERT_EQ(ended.open(false, true), 0U);
    // Taken before the thread exists, so its record and its table of values must both be gone for
    // the counts to match.
    const int64_t blocks = support::allocator::live_blocks();
    ASSERT_OK(vorn_thread_create(
        [](void* event) {
            at_thread_end.event = static_cast<vorn::os::Event*>(event);
            vorn_tls_set(nullptr, own_key, &value, Value::destructor);
        },
        0, &ended, nullptr));

    // The thread is waited for to its very end: the next test sets the memory provider that its last free reads.
    ASSERT_EQ(ended.wait(vorn::os::forever), vorn::os::Wait::done);
    EXPECT_EQ(value.destroyed, 1);
    EXPECT_EQ(support::allocator::live_blocks(), blocks);
    EXPECT_NE(value.on_thread, vorn::os::thread_id());
}

TEST_F(Threads, ValuesOfOtherThreadsGoAtTheirEndOrAtTheLastStop) {
    Value replaced, mine, theirs;
    void* found = nullptr;
    EXPECT_RESULT(vorn_tls_get(nullptr, key, &found), 0x90020003);
    EXPECT_OK(vorn_tls_set(nullptr, key, &replaced, Value::destructor));
    // A stored null counts as a value: key + 40 is found later, while key + 39, never set, gives
    // 0x90020003. The destructor writes through its argument, so it must not be called for this
    // null.
    EXPECT_OK(vorn_tls_set(nullptr, key + 40, nullptr, Value::destructor));
    EXPECT_OK(vorn_tls_set(nullptr, key, &mine, Value::destructor));
    // Storing another value under the same key destroys the old one at once, on the storing
    // thread.
    EXPECT_EQ(replaced.destroyed, 1);

    support::run_on_threads(1, [&](int) {
        EXPECT_RESULT(vorn_tls_get(nullptr, key, &found), 0x90020003);
        EXPECT_OK(vorn_tls_set(nullptr, key, &theirs, Value::destructor));
#ifdef _WIN32
        // A program linked with the runtime has no DLL entry to see the thread end; the DLL's test shows that entry.
        vorn_thread_detach_current();
#endif
    });
    EXPECT_EQ(theirs.destroyed, 1);

    EXPECT_OK(vorn_tls_get(nullptr, key, &found));
    EXPECT_EQ(found, &mine);
    EXPECT_OK(vorn_tls_get(nullptr, key + 40, &found));
    EXPECT_RESULT(vorn_tls_get(nullptr, key + 39, &found), 0x90020003);
    EXPECT_RESULT(vorn_tls_get(nullptr, 0x80000000, &found), 0x90020001);
    EXPECT_RESULT(vorn_tls_set(nullptr, 0x80000000, &mine, nullptr), 0x90020001);

    EXPECT_NE(vorn_thread_tls_index, 0U);
    stop_packages();
    EXPECT_EQ(mine.destroyed, 1);
    EXPECT_EQ(vorn_thread_tls_index, 0U);
}

TEST_F(Threads, BadCallsGetTheirCodes) {
    uint32_t id = 0, next_key = 0;
    // Zeroed memory in place of a record: the calls must notice that it is none and answer
    // 0x90020321.
    uint64_t no_record[64] = {};
    auto* foreign = reinterpret_cast<vorn_thread_record*>(no_record);
    EXPECT_RESULT(vorn_thread_create(nullptr, 0, nullptr, nullptr), 0x90020001);
    EXPECT_RESULT(vorn_thread_join(nullptr, 0), 0x90020001);
    EXPECT_RESULT(vorn_thread_get_id(foreign, &id), 0x90020321);
    EXPECT_RESULT(vorn_tls_set(foreign, key, nullptr, nullptr), 0x90020321);
    EXPECT_RESULT(vorn_critsec_enter(nullptr), 0x90020001);
    EXPECT_RESULT(vorn_event_wait(nullptr, 0), 0x90020001);
    EXPECT_RESULT(vorn::thread_result(11), 0x90020280);
    EXPECT_RESULT(vorn::thread_result(5), 0x9002003E);
    EXPECT_OK(vorn_tls_key_next(&next_key));
    EXPECT_EQ(next_key, key + 1);

    stop_packages();
    EXPECT_RESULT(vorn_thread_create([](void*) {}, 0, nullptr, nullptr), 0x90020007);
    EXPECT_RESULT(vorn_thread_get_id(nullptr, &id), 0x90020007);
}

TEST_F(Threads, RefusedAllocationsLeakNothing) {
    support::refuse_each_allocation([&](const support::allocator::Refusal& refusal) {
        vorn::Ref<vorn_critsec> mutex;
        vorn::Ref<vorn_event> event;
        vorn::Ref<vorn_rwlock> lock;
        vorn_thread_record* thread = nullptr;
        vorn_result result = vorn_critsec_create(mutex.out());
        if (!result) result = vorn_event_create(event.out(), false, false);
        if (!result) result = vorn_rwlock_create(lock.out());
        // The first store on a thread allocates its record and table, so these are among the
        // allocations that get refused.
        if (!result) result = vorn_tls_set(nullptr, key, &thread, nullptr);
        if (!result) result = vorn_thread_create([](void*) {}, 0, nullptr, &thread);
        if (!result) result = vorn_thread_join(thread, vorn::forever);
        // The chain stops at its first failure, so a refusal anywhere must come out as this one
        // code and may not be swallowed.
        EXPECT_RESULT(result, refusal.happened() ? 0x90020002 : 0);
        // Drops this thread's record with the value that points at a local, so the next round has
        // to allocate it again.
        vorn_thread_detach_current();
    });
}

TEST_F(Threads, TheMutexOpensOnlyAtTheLastLeave) {
    vorn_critsec mutex;
    const auto entered = make_event();
    for (int i = 0; i < 3; ++i) vorn_critsec_enter(&mutex);
    // Declared after the mutex and the event, so it is joined before they are destroyed.
    const std::jthread other([&] {
        const vorn::Lock held(mutex);
        vorn_event_signal(entered.get());
    });

    // Three enters need three leaves. After two the count is still 1 and the other thread must
    // stay outside.
    for (int i = 0; i < 2; ++i) vorn_critsec_leave(&mutex);
    EXPECT_RESULT(vorn_event_wait(entered.get(), a_moment_ms), 0x10020084);
    vorn_critsec_leave(&mutex);
    EXPECT_OK(vorn_event_wait(entered.get(), vorn::forever));
}

TEST_F(Threads, AManualEventStaysAndAnAutomaticOneLetsOneGo) {
    const auto manual = make_event(true, true);
    EXPECT_OK(vorn_event_wait(manual.get(), 0));
    EXPECT_OK(vorn_event_wait(manual.get(), 0));
    EXPECT_OK(vorn_event_reset(manual.get()));
    EXPECT_RESULT(vorn_event_wait(manual.get(), 0), 0x10020084);

    const auto turn = make_event(false, false), passed = make_event(false, false);
    const auto pass = [&] {
        vorn_event_wait(turn.get(), vorn::forever);
        vorn_event_signal(passed.get());
    };
    const std::jthread first(pass), second(pass);
    for (int i = 0; i < 2; ++i) {
        vorn_event_signal(turn.get());
        EXPECT_OK(vorn_event_wait(passed.get(), vorn::forever));
        // The wait above used up the one signal, so a second one here would mean that a single
        // turn had let both threads go.
        EXPECT_RESULT(vorn_event_wait(passed.get(), a_moment_ms), 0x10020084);
    }
}

TEST_F(Threads, AWriterWaitsForTheLastReaderAndHoldsOthersOut) {
    vorn::Ref<vorn_rwlock> lock;
    ASSERT_OK(vorn_rwlock_create(lock.out()));
    EXPECT_RESULT(vorn_rwlock_unlock(lock.get()), 0x90020001);

    const auto writing = make_event(), may_finish = make_event(), reading = make_event();
    EXPECT_OK(vorn_rwlock_read_lock(lock.get()));
    // The lock counts readers, not threads: this thread holds it twice, and the writer gets in
    // only after the second unlock.
    EXPECT_OK(vorn_rwlock_read_lock(lock.get()));
    const std::jthread writer([&] {
        const vorn::WriteLock held(lock.get());
        vorn_event_signal(writing.get());
        vorn_event_wait(may_finish.get(), vorn::forever);
    });
    EXPECT_OK(vorn_rwlock_unlock(lock.get()));
    EXPECT_RESULT(vorn_event_wait(writing.get(), a_moment_ms), 0x10020084);
    EXPECT_OK(vorn_rwlock_unlock(lock.get()));
    EXPECT_OK(vorn_event_wait(writing.get(), vorn::forever));

    const std::jthread reader([&] {
        const vorn::ReadLock held(lock.get());
        vorn_event_signal(reading.get());
    });
    EXPECT_RESULT(vorn_event_wait(reading.get(), a_moment_ms), 0x10020084);
    // Must come before the end of the body: the reader is joined first, and it cannot finish until
    // the writer lets go.
    vorn_event_signal(may_finish.get());
}

// The readers never pause, so the writers get through only because they hold new readers back.
TEST_F(Threads, ReadersNeverSeeHalfAWriteAndDoNotStarveTheWriters) {
    vorn::Ref<vorn_rwlock> lock;
    ASSERT_OK(vorn_rwlock_create(lock.out()));
    constexpr int writers = 2, writes = 300;
    int left = 0, right = 0;

    support::run_on_threads(6, [&](int index) {
        // Threads 0 and 1 write first and then read like the other four, until left reaches 2 *
        // 300 = 600.
        for (int i = 0; index < writers && i < writes; ++i) {
            const vorn::WriteLock held(lock.get());
            ++left;
            // Gives other threads a turn while left is one ahead of right, so a reader let in too
            // early would see the difference.
            std::this_thread::yield();
            ++right;
        }
        for (bool done = false; !done;) {
            const vorn::ReadLock held(lock.get());
            ASSERT_EQ(left, right);
            done = left == writers * writes;
        }
    });
}

TEST_F(Threads, AMemoryWarningMayStoreAValueWhileOneIsBeingStored) {
    // Static so that the callback, which has no captures, can reach inner; the key comes to it as
    // the context.
    static Value outer, inner;
    const auto store_inner = [](void* own_key, uint64_t, uint64_t) {
        EXPECT_OK(vorn_tls_set(nullptr, *static_cast<uint32_t*>(own_key), &inner, nullptr));
    };
    // The first store makes the thread's record, the second moves its table.
    for (const uint32_t outer_key : {key + 1, key + 1000}) {
        // With a threshold of 1 byte, an allocation made by the store below can raise the warning,
        // which then stores a value on the same thread.
        vorn_memory_set_warn(store_inner, &key, 1);
        EXPECT_OK(vorn_tls_set(nullptr, outer_key, &outer, nullptr));
        // A warning put off during the store would come with the next allocation, and this block
        // provides one before the callback is removed.
        vorn::allocate<char>(1).reset();
        vorn_memory_set_warn(nullptr, nullptr, 0);

        void *found_outer = nullptr, *found_inner = nullptr;
        EXPECT_OK(vorn_tls_get(nullptr, outer_key, &found_outer));
        EXPECT_OK(vorn_tls_get(nullptr, key, &found_inner));
        EXPECT_EQ(found_outer, &outer);
        EXPECT_EQ(found_inner, &inner);
    }
}

}  // namespace
