#include <process.h>
#include <windows.h>

#include <cerrno>
#include <new>

#include "runtime/os.h"

namespace vorn::os {

Mutex::Mutex() { InitializeCriticalSection(native_.as<CRITICAL_SECTION>()); }
Mutex::~Mutex() { DeleteCriticalSection(native_.as<CRITICAL_SECTION>()); }
void Mutex::lock() { EnterCriticalSection(native_.as<CRITICAL_SECTION>()); }
void Mutex::unlock() { LeaveCriticalSection(native_.as<CRITICAL_SECTION>()); }

namespace {

ThreadError last_error() {
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_GEN_FAILURE;
}

ThreadError check(BOOL answer) { return answer ? 0 : last_error(); }

Wait wait_for(HANDLE handle, uint32_t timeout_ms) {
    switch (WaitForSingleObject(handle, timeout_ms)) {
        case WAIT_OBJECT_0: return Wait::done;
        case WAIT_TIMEOUT: return Wait::timed_out;
        case WAIT_FAILED: return Wait::failed;
        default: return Wait::unknown;  // abandoned, which only a mutex can be
    }
}

}  // namespace

Event::~Event() {
    if (open_) CloseHandle(*native_.as<HANDLE>());
}

ThreadError Event::open(bool signalled, bool manual_reset) {
    const HANDLE event = CreateEventW(nullptr, manual_reset, signalled, nullptr);
    if (!event) return last_error();
    *native_.as<HANDLE>() = event;
    open_ = true;
    return 0;
}

ThreadError Event::signal() { return check(SetEvent(*native_.as<HANDLE>())); }
ThreadError Event::reset() { return check(ResetEvent(*native_.as<HANDLE>())); }
Wait Event::wait(uint32_t timeout_ms) { return wait_for(*native_.as<HANDLE>(), timeout_ms); }

namespace {

struct NativeThread {
    Thread::Routine routine;
    void* argument;
    HANDLE handle = nullptr;
    uint32_t id = 0;
};

unsigned __stdcall run(void* native) {
    // A detached thread's routine may end the record, and the starter is still filling in the handle and the id.
    const auto* thread = static_cast<const NativeThread*>(native);
    const Thread::Routine routine = thread->routine;
    void* const argument = thread->argument;
    routine(argument);
    return 0;
}

constexpr int levels[] = {
    THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,  THREAD_PRIORITY_NORMAL,
    THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
};

}  // namespace

// The C runtime's start, so that the thread may use all of it; its failures are C runtime error numbers.
ThreadError Thread::start(Routine routine, void* argument, uint32_t stack_size, bool detached) {
    auto* thread = new (native_.as<NativeThread>()) NativeThread{routine, argument};
    unsigned id = 0;
    const uintptr_t handle = _beginthreadex(nullptr, stack_size, run, thread, 0, &id);
    if (handle == 0) {
        const int error = errno;
        return error != 0 ? static_cast<ThreadError>(error) : EAGAIN;
    }
    if (detached) {
        CloseHandle(reinterpret_cast<HANDLE>(handle));
        return 0;
    }
    thread->handle = reinterpret_cast<HANDLE>(handle);
    thread->id = id;
    return 0;
}

Wait Thread::join(uint32_t timeout_ms) {
    NativeThread* thread = native_.as<NativeThread>();
    const Wait waited = wait_for(thread->handle, timeout_ms);
    if (waited != Wait::done) return waited;
    CloseHandle(thread->handle);
    thread->~NativeThread();
    return Wait::done;
}

ThreadError Thread::set_priority(Priority priority) {
    return check(SetThreadPriority(native_.as<NativeThread>()->handle, levels[static_cast<size_t>(priority)]));
}

uint32_t Thread::id() { return native_.as<NativeThread>()->id; }

uint32_t thread_id() { return GetCurrentThreadId(); }

void yield() { Sleep(0); }

// A slot is the storage index itself, which other libraries read as such. Index 0 would read as no slot, so it is
// given back once another is held. The DLL entry frees what a thread leaves, so the exit callback is not needed here.
ThreadSlot slot_allocate(void (*)(void*)) {
    DWORD index = TlsAlloc();
    if (index == 0) {
        index = TlsAlloc();
        TlsFree(0);
    }
    return index != TLS_OUT_OF_INDEXES ? index : no_slot;
}

void slot_free(ThreadSlot slot) {
    if (slot != no_slot) TlsFree(slot);
}

void* slot_get(ThreadSlot slot) { return slot != no_slot ? TlsGetValue(slot) : nullptr; }

bool slot_set(ThreadSlot slot, void* value) { return slot != no_slot && TlsSetValue(slot, value); }

}  // namespace vorn::os
