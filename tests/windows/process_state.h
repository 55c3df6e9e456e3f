// What the Windows cycle tests watch of their own process: the next free
// thread-storage slot and the committed private memory.
#ifndef SANVEL_TESTS_WINDOWS_PROCESS_STATE_H
#define SANVEL_TESTS_WINDOWS_PROCESS_STATE_H

#include <windows.h>

namespace sanvel::test {

// The lowest thread-storage index free now: it grows when a module takes a
// slot and never gives it back.
inline DWORD nextFreeSlot() {
    const DWORD slot = TlsAlloc();
    if (slot != TLS_OUT_OF_INDEXES) TlsFree(slot);
    return slot;
}

// Committed private memory, summed over the address space (what Windows
// reports as private bytes; Wine leaves that counter at 0).
inline SIZE_T privateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    }
    return total;
}

}  // namespace sanvel::test

#endif
