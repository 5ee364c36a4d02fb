// A test program links the runtime statically, so no DLL entry sees its threads end. The program's own thread-local
// callback takes that entry's place: a thread that ends leaves its record, as it does with the DLL.
#include <windows.h>

#include "runtime/core/thread.h"

namespace {

void NTAPI thread_ends(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_DETACH) vorn_thread_detach_current();
}

}  // namespace

// The loader calls what lies in the .CRT$XL* sections at each thread's start and end.
extern "C" __attribute__((section(".CRT$XLM"), used)) const PIMAGE_TLS_CALLBACK mervo_test_thread_ends = thread_ends;
