// Windows only: SANVEL.dll keeps itself loaded from its first load until the
// process ends, and frees a thread's result areas as the thread exits.
//
// The result areas (boundary/thread_areas.h) hang from a TlsAlloc slot taken
// at the DLL's load and never given back. A server unloads a UDF module
// whenever the last user of a database detaches, and loads it again at the
// next call: every unload would leak the slot (after about a thousand the
// process would run out) and the blocks of every thread still alive.
// Pinned, the module is loaded once, its slot is taken once, and each
// thread's block is freed at that thread's exit.
//
// The pin is taken while the loader runs DllMain. That is safe there: it
// only raises the module's own reference count under the loader lock the
// thread already holds, and neither loads anything nor waits on another
// thread; freeing a block takes only the heap's own lock.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "boundary/thread_areas.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        HMODULE self = nullptr;
        // Should the pin fail, the DLL still works; it is then unloaded as
        // any other module is.
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCWSTR>(&DllMain), &self);
    }
    if (reason == DLL_THREAD_DETACH) sanvel::threadAreasEnd();
    return TRUE;
}
