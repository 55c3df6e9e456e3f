// Calls on fresh threads with the heap full, in a child process whose
// address space is capped (RLIMIT_AS) just above what it uses: each call
// must answer (the empty text where its result area cannot be had) and
// the process must go on; once memory is free again, a call on another
// fresh thread gives its full result. The legacy edition's module here;
// the UDR edition's in test_udr_host.cpp. A program of its own: the
// sanitizers reserve far more address space than any cap allows.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "cycle_calls.h"
#include "memory_cap.h"

namespace sanvel::test {
namespace {

// The six functions that return a text from a result area, on one set of
// arguments each; the results copied into fixed arrays, so that nothing is
// allocated but by the module.
struct Results {
    char texts[6][64] = {};
};

Results callAll(const EntryPoints& e) {
    const std::int16_t two = 2, prefix = 3;
    const char* got[] = {e.Lower("ABC"),
                         e.RepSub("abcb", "b", "x"),
                         e.GetPalata("one;two;three", &two),
                         e.GetBrigada("Smith", "Jones", "", "", &prefix),
                         e.GetAgeStr("2000-01-01", "2010-06-01"),
                         e.GetFio("Petrov Ivan Sergeevich")};
    Results r;
    for (int i = 0; i < 6; ++i) std::strncpy(r.texts[i], got[i] ? got[i] : "(null)", sizeof r.texts[i] - 1);
    return r;
}

// 0 when each call gave what `expected` holds, else the number of the
// first that did not.
int compare(const Results& got, const Results& expected) {
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(got.texts[i], expected.texts[i]) != 0) return i + 1;
    return 0;
}

// The child: threads started before the cap, released once the heap is
// full. Its exit status is 0, or tells which check failed.
int child(const char* path) {
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EntryPoints e;
    if (module == nullptr || !e.resolve([&](const char* name) { return dlsym(module, name); })) return 10;
    // The full results, and the empty texts, made before the heap is full.
    const Results full = callAll(e), empty;
    for (const char* result : full.texts)
        if (result[0] == '\0') return 12;
    const int onFullHeap = onFreshThreadsWithTheHeapFull(4, [&](int) { return compare(callAll(e), empty); });
    if (onFullHeap != 0) return onFullHeap < 0 ? 11 : onFullHeap;
    int fresh = -1;
    std::thread([&] { fresh = compare(callAll(e), full); }).join();
    return fresh == 0 ? 0 : 30 + fresh;
}

TEST(MemoryExhausted, LegacyCallsOnFreshThreadsGiveTheEmptyTextAndTheProcessGoesOn) {
    expectChildSucceeds([] { return child(SANVEL_MODULE_PATH); },
                        "10: no module, 11: heap not filled, 12: an empty result before, 2N: call N on a full heap, "
                        "3N: call N once memory is free again");
}

}  // namespace
}  // namespace sanvel::test
