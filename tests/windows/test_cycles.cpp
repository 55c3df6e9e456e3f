// SANVEL.dll loaded, called and unloaded again and again, as a server does
// when the last user of a database leaves and the next one comes: each
// cycle LoadLibrary, eight new threads call all nine functions and check
// every result, FreeLibrary while those threads are still alive, then they
// exit. The main thread, which outlives every unload, calls too. After the
// warm-up the next free thread-storage slot must not move and the private
// bytes must grow by less than 1 MB.
//   test_cycles.exe path\to\SANVEL.dll [cycles]
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "cycle_calls.h"
#include "process_state.h"

namespace {

using sanvel::test::CycleCase;
using sanvel::test::EntryPoints;
using sanvel::test::nextFreeSlot;
using sanvel::test::privateBytes;

constexpr int kThreads = 8;
constexpr int kWarmUp = 50;
constexpr SIZE_T kMemoryBound = 1024 * 1024;

struct Worker {
    const EntryPoints* entries = nullptr;
    const CycleCase* calls = nullptr;
    HANDLE called = nullptr;    // set by the worker once its calls are done
    HANDLE released = nullptr;  // set by the main thread after the unload
    int wrong = 0;
};

DWORD WINAPI work(LPVOID parameter) {
    auto* worker = static_cast<Worker*>(parameter);
    worker->wrong = worker->calls->run(*worker->entries);
    SetEvent(worker->called);
    WaitForSingleObject(worker->released, INFINITE);
    return 0;
}

// One cycle; the number of wrong results, or -1 when the DLL or a thread
// could not be had.
int cycle(const char* path, const CycleCase (&cases)[kThreads + 1]) {
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) return -1;
    EntryPoints entries;
    if (!entries.resolve([&](const char* name) { return GetProcAddress(module, name); })) return -1;

    Worker workers[kThreads];
    HANDLE threads[kThreads], called[kThreads];
    HANDLE released = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    int started = 0;
    for (; started < kThreads; ++started) {
        Worker& w = workers[started];
        w.entries = &entries;
        w.calls = &cases[started];
        w.called = called[started] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        w.released = released;
        threads[started] = CreateThread(nullptr, 0, work, &w, 0, nullptr);
        if (threads[started] == nullptr) break;
    }
    int wrong = cases[kThreads].run(entries);
    WaitForMultipleObjects(started, called, TRUE, INFINITE);
    FreeLibrary(module);
    SetEvent(released);
    WaitForMultipleObjects(started, threads, TRUE, INFINITE);
    for (int i = 0; i < started; ++i) {
        wrong += workers[i].wrong;
        CloseHandle(threads[i]);
        CloseHandle(called[i]);
    }
    if (started < kThreads) CloseHandle(called[started]);
    CloseHandle(released);
    return started == kThreads ? wrong : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "SANVEL.dll";
    const int cycles = argc > 2 ? std::atoi(argv[2]) : 5000;
    // Eight workers with tags 0 to 7, the main thread with tag 8.
    const CycleCase cases[kThreads + 1] = {CycleCase(0), CycleCase(1), CycleCase(2), CycleCase(3), CycleCase(4),
                                           CycleCase(5), CycleCase(6), CycleCase(7), CycleCase(8)};
    const DWORD startTick = GetTickCount();
    DWORD baseSlot = nextFreeSlot();
    SIZE_T baseBytes = privateBytes();
    long wrong = 0;
    int done = 0;
    for (; done < cycles; ++done) {
        const int result = cycle(path, cases);
        if (result < 0) {
            std::printf("FAILED: cycle %d: could not load the DLL or start the threads\n", done + 1);
            break;
        }
        wrong += result;
        if (done + 1 == kWarmUp || (kWarmUp > cycles && done == 0)) {
            baseSlot = nextFreeSlot();
            baseBytes = privateBytes();
        }
        if ((done + 1) % 1000 == 0 || done + 1 == kWarmUp)
            std::printf("cycle %d: next free slot %lu, private bytes %lu KB\n", done + 1,
                        static_cast<unsigned long>(nextFreeSlot()), static_cast<unsigned long>(privateBytes() / 1024));
    }
    const DWORD endSlot = nextFreeSlot();
    const SIZE_T endBytes = privateBytes();
    const long growth = static_cast<long>(endBytes) - static_cast<long>(baseBytes);
    std::printf("%d cycles of %d threads in %lu ms: slot %lu -> %lu, private bytes %+ld KB after cycle %d\n", done,
                kThreads, static_cast<unsigned long>(GetTickCount() - startTick), static_cast<unsigned long>(baseSlot),
                static_cast<unsigned long>(endSlot), growth / 1024, kWarmUp);
    int failed = 0;
    if (done < cycles) ++failed;
    if (wrong != 0) {
        std::printf("FAILED: %ld wrong results\n", wrong);
        ++failed;
    }
    if (endSlot != baseSlot) {
        std::printf("FAILED: the next free thread-storage slot moved\n");
        ++failed;
    }
    if (growth >= static_cast<long>(kMemoryBound)) {
        std::printf("FAILED: private bytes grew by 1 MB or more\n");
        ++failed;
    }
    std::printf("%s\n", failed == 0 ? "cycles passed" : "cycles FAILED");
    return failed;
}
