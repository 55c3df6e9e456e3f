// A module for sanvel-compare's tests only, never shipped: the nine entry
// points of the real module, except that GetFio crashes on the name
// "crash here" and never returns on "hang here".
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#define GetFio shippedGetFio
#include "boundary/exports.cpp"
#undef GetFio

extern "C" SANVEL_API const char* SANVEL_CALL GetFio(const char* fullName) noexcept {
    if (fullName != nullptr && std::strcmp(fullName, "crash here") == 0) __builtin_trap();
    while (fullName != nullptr && std::strcmp(fullName, "hang here") == 0) {
#if defined(_WIN32)
        Sleep(1000);
#else
        sleep(1);
#endif
    }
    return shippedGetFio(fullName);
}
