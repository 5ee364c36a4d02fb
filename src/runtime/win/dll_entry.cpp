// The entry of the DLL that holds the runtime. Loading starts nothing; a thread that ends leaves its record here.
#include <windows.h>

#include "runtime/core/thread.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    // Until the threads' slot exists, no thread has a record.
    if (reason == DLL_THREAD_DETACH) vorn_thread_detach_current();
    return TRUE;
}
