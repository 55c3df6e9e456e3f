# Cross build of SANVEL.dll for x86 Windows servers with Debian's MinGW-w64:
#   cmake -S . -B build-win-x86 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The CPU floor of the x86 DLL is SSE2, which every CPU that runs a Firebird
# server has: the 16-byte vector code of Lower and GetPalata is real SSE2
# there, not emulated a lane at a time. A 32-bit server built by another
# compiler keeps its stack aligned to 4 bytes only, so every function that
# keeps 16-byte values on the stack realigns it (tests/windows/test_stack_x86.cpp).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
