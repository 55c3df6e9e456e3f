// Keeps a DLL loaded, as a running server keeps its plugins, until a stop
// file appears (two minutes at most), so that the installer's tests can
// show it refusing to touch a server that has SANVEL loaded.
//   hold_dll.exe DLL STOP_FILE     prints "loaded" once the DLL is in
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: hold_dll.exe DLL STOP_FILE\n");
        return 2;
    }
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr) {
        std::printf("LoadLibrary %s: error %lu\n", argv[1], static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::printf("loaded\n");
    std::fflush(stdout);
    for (int wait = 0; wait < 1200 && GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; ++wait) Sleep(100);
    FreeLibrary(module);
    return 0;
}
