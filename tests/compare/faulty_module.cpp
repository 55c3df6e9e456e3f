// A module for sanvel-compare's tests only, never shipped: the nine entry
// points of the real module, except that GetFio crashes on the name
// "crash here", never returns on "hang here" and prints to its standard
// output on "print here" (which must not reach the tool's protocol).
#include <cstdio>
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
    if (fullName != nullptr && std::strcmp(fullName, "print here") == 0) {
        std::printf("a module's own output\n");
        std::fflush(stdout);
    }
    while (fullName != nullptr && std::strcmp(fullName, "hang here") == 0) {
#if defined(_WIN32)
        Sleep(1000);
#else
        sleep(1);
#endif
    }
    return shippedGetFio(fullName);
}
