/*
 * Provides mutexes, events, threads and thread-local slots on top of pthreads. The native objects
 * are built in place inside the storage of their public classes, so construction and destruction
 * are explicit here. An event keeps a chain of its waiters and releases them under its own mutex.
 * A joinable thread uses two such events, one to hand its id to the starter and one to give join a
 * time-out.
 */
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <new>

#include "runtime/core/chain.h"
#include "runtime/core/guards.h"
#include "runtime/os.h"

namespace vorn::os {

// Recursive, so the thread that holds the mutex may lock it again and must unlock it as many
// times.
Mutex::Mutex() { new (native_.as<pthread_mutex_t>()) pthread_mutex_t PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP; }
Mutex::~Mutex() { pthread_mutex_destroy(native_.as<pthread_mutex_t>()); }
void Mutex::lock() { pthread_mutex_lock(native_.as<pthread_mutex_t>()); }
void Mutex::unlock() { pthread_mutex_unlock(native_.as<pthread_mutex_t>()); }

namespace {

// On the stack of a thread that waits for an event.
struct Waiter {
    // Read and written only with the event's mutex held.
    bool released = false;
    Link<Waiter> link;
};

// A signal releases its waiters there and then, as on Windows: a reset, a second signal or another waiter that comes
// before they have woken takes nothing from them.
struct NativeEvent {
    // With automatic reset this stays true only when no waiter was there to take the signal; the
    // next wait then uses it up.
    bool signalled;
    bool manual_reset;
    Chain<Waiter, &Waiter::link> waiters{};
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t condition = PTHREAD_COND_INITIALIZER;

    // The mutex is held for as long as the returned guard lives, so the caller has to keep it in a
    // variable.
    auto hold() {
        pthread_mutex_lock(&mutex);
        return Finally([this] { pthread_mutex_unlock(&mutex); });
    }

    // With the mutex held.
    void sleep_until_released(const Waiter& waiter, uint32_t timeout_ms) {
        constexpr int64_t ns_per_second = 1'000'000'000;
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        // The nanoseconds must stay below a billion, so whole seconds are carried over. For 1,500
        // ms from a clock at 0.8 s, ns is 2,300,000,000, which adds 2 seconds and leaves
        // 300,000,000.
        const int64_t ns = deadline.tv_nsec + int64_t{timeout_ms} * 1'000'000;
        deadline = {.tv_sec = deadline.tv_sec + ns / ns_per_second, .tv_nsec = ns % ns_per_second};

        // Waiters share one condition and may also wake without cause, so each looks at its own
        // flag and sleeps again if it was not meant. A time-out arrives as an error and ends the
        // loop.
        for (int error = 0; error == 0 && !waiter.released;) {
            error = timeout_ms == forever ? pthread_cond_wait(&condition, &mutex)
                                          : pthread_cond_clockwait(&condition, &mutex, CLOCK_MONOTONIC, &deadline);
        }
    }
};

}  // namespace

Event::~Event() {
    if (!open_) return;
    pthread_cond_destroy(&native_.as<NativeEvent>()->condition);
    pthread_mutex_destroy(&native_.as<NativeEvent>()->mutex);
}

// Must come before any signal, reset or wait, since it builds the native event they use.
ThreadError Event::open(bool signalled, bool manual_reset) {
    new (native_.as<NativeEvent>()) NativeEvent{signalled, manual_reset};
    open_ = true;
    return 0;
}

ThreadError Event::signal() {
    NativeEvent& event = *native_.as<NativeEvent>();
    const auto held = event.hold();
    event.signalled = true;
    // With automatic reset the first round clears the flag, so only the longest waiting thread is
    // released. With manual reset the loop empties the chain and the flag stays set.
    while (event.signalled && !event.waiters.empty()) {
        event.waiters.pop_front()->released = true;
        event.signalled = event.manual_reset;
    }
    // Wakes all of them, because a single wake-up could reach a thread that was not released.
    pthread_cond_broadcast(&event.condition);
    return 0;
}

ThreadError Event::reset() {
    NativeEvent& event = *native_.as<NativeEvent>();
    const auto held = event.hold();
    event.signalled = false;
    return 0;
}

Wait Event::wait(uint32_t timeout_ms) {
    NativeEvent& event = *native_.as<NativeEvent>();
    const auto held = event.hold();
    if (event.signalled) {
        event.signalled = event.manual_reset;
        return Wait::done;
    }

    Waiter waiter;
    event.waiters.push_back(waiter);
    event.sleep_until_released(waiter, timeout_ms);
    // Decided by the flag and not by the time-out: a signal that came just as the time ran out has
    // already taken this waiter off the chain and would otherwise be lost.
    if (waiter.released) return Wait::done;
    // The waiter lives on this stack, so it must leave the chain before the function returns.
    event.waiters.remove(waiter);
    return Wait::timed_out;
}

namespace {

struct NativeThread {
    Thread::Routine routine;
    void* argument;
    pthread_t handle{};
    uint32_t id = 0;
    Event started{};  // only the thread itself can learn its id
    Event ended{};    // pthread_join has no time-out
};

void* run_joinable(void* native) {
    NativeThread& thread = *static_cast<NativeThread*>(native);
    thread.id = thread_id();
    thread.started.signal();
    thread.routine(thread.argument);
    // The last use of the thread's storage; join destroys it only after this signal and the end of
    // the thread.
    thread.ended.signal();
    return nullptr;
}

void* run_detached(void* native) {
    const NativeThread& thread = *static_cast<NativeThread*>(native);
    thread.routine(thread.argument);
    return nullptr;
}

int create_thread(pthread_t* handle, NativeThread* thread, uint32_t stack_size, bool detached) {
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes)) return error;
    const Finally destroy_attributes([&] { pthread_attr_destroy(&attributes); });

    pthread_attr_setdetachstate(&attributes, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    if (stack_size != 0) {
        // pthreads refuses a stack below its minimum, so smaller sizes are raised to it. A size of
        // 0 keeps the system's default.
        pthread_attr_setstacksize(&attributes, std::max<size_t>(stack_size, static_cast<size_t>(PTHREAD_STACK_MIN)));
    }
    return pthread_create(handle, &attributes, detached ? run_detached : run_joinable, thread);
}

}  // namespace

ThreadError Thread::start(Routine routine, void* argument, uint32_t stack_size, bool detached) {
    auto* thread = new (native_.as<NativeThread>()) NativeThread{routine, argument};
    if (detached) {
        // A detached thread gets no open events, so it must not be joined, and its id stays 0.
        pthread_t unused{};
        return static_cast<ThreadError>(create_thread(&unused, thread, stack_size, true));
    }

    // Manual reset keeps both signals standing, so a thread that ends before anyone joins it is
    // still seen as ended.
    thread->started.open(false, true);
    thread->ended.open(false, true);
    if (const int error = create_thread(&thread->handle, thread, stack_size, false)) {
        thread->~NativeThread();
        return static_cast<ThreadError>(error);
    }
    // Once this returns the id has been stored, so id() can be called right after start.
    thread->started.wait(forever);
    return 0;
}

Wait Thread::join(uint32_t timeout_ms) {
    NativeThread* thread = native_.as<NativeThread>();
    // A time-out changes nothing, and join may be called again. After Wait::done the native thread
    // is destroyed, and neither join nor id may follow.
    if (thread->ended.wait(timeout_ms) == Wait::timed_out) return Wait::timed_out;
    if (pthread_join(thread->handle, nullptr) != 0) return Wait::failed;
    thread->~NativeThread();
    return Wait::done;
}

// A thread that has made itself nicer may not go back, so priorities are left alone.
ThreadError Thread::set_priority(Priority) { return 0; }

uint32_t Thread::id() { return native_.as<NativeThread>()->id; }

uint32_t thread_id() { return static_cast<uint32_t>(gettid()); }

void yield() { sched_yield(); }

// A slot is its key plus 1, because 0 is a valid key.
ThreadSlot slot_allocate(void (*at_thread_exit)(void*)) {
    // pthreads calls at_thread_exit for a thread that ends with a non-null value in the slot.
    pthread_key_t key = 0;
    return pthread_key_create(&key, at_thread_exit) == 0 ? key + 1 : no_slot;
}

// Calls no exit function, so values that threads still hold in the slot are left to the caller.
void slot_free(ThreadSlot slot) {
    if (slot != no_slot) pthread_key_delete(slot - 1);
}

void* slot_get(ThreadSlot slot) { return slot != no_slot ? pthread_getspecific(slot - 1) : nullptr; }

bool slot_set(ThreadSlot slot, void* value) { return slot != no_slot && pthread_setspecific(slot - 1, value) == 0; }

}  // namespace vorn::os
