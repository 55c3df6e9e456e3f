// SANVEL.dll as a Windows server calls it: loaded with LoadLibrary, every
// entry point through the address GetProcAddress gives, on the cases of the
// in-process benchmark, each beside its copy floor built by the same
// compiler for the same CPU. Each case is timed 5 times, floor and call in
// turn; the medians and their ratio are printed. Google Benchmark is not
// built for MinGW-w64, so the loop is timed with the performance counter.
//   bench_windows.exe path\to\SANVEL.dll
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "function_cases.h"

namespace {

using namespace sanvel::bench;

constexpr int kRepetitions = 5;
constexpr double kSecondsPerRun = 0.02;

// Keeps the compiler from dropping a result it does not otherwise use.
template <typename T>
inline void keep(T value) {
    asm volatile("" : : "r"(value) : "memory");
}

double seconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

// Nanoseconds per call of run, over a loop of `iterations`.
template <typename Run>
double timeOf(long iterations, Run run) {
    const double start = seconds();
    for (long i = 0; i < iterations; ++i) keep(run());
    return (seconds() - start) * 1e9 / static_cast<double>(iterations);
}

template <typename Run>
long iterationsFor(Run run) {
    long iterations = 1000;
    while (timeOf(iterations, run) * 1e-9 * static_cast<double>(iterations) < kSecondsPerRun / 4) iterations *= 2;
    return iterations * 4;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median nanoseconds of the floor and of the call of one case.
template <std::size_t AreaSize>
std::pair<double, double> measure(const Case& c, const EntryPoints& entries) {
    const Pointers pointers = c.inputs.pointers();
    auto floor = [&] { return copyFloor<AreaSize>(pointers); };
    auto call = [&] { return c.call(entries, c.inputs, pointers); };
    const long floorIterations = iterationsFor(floor), callIterations = iterationsFor(call);
    std::vector<double> floors, calls;
    for (int r = 0; r < kRepetitions; ++r) {
        floors.push_back(timeOf(floorIterations, floor));
        calls.push_back(timeOf(callIterations, call));
    }
    return {median(floors), median(calls)};
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "SANVEL.dll";
    HMODULE module = LoadLibraryA(path);
    EntryPoints entries;
    if (module == nullptr || !entries.resolve([&](const char* name) { return GetProcAddress(module, name); })) {
        std::printf("cannot load %s or one of its entry points\n", path);
        return 2;
    }
    std::printf("%-26s %10s %10s %8s\n", "case", "floor ns", "call ns", "ratio");
    for (const Case& c : cases()) {
        std::pair<double, double> ns;
        switch (c.areaSize) {
            case 2: ns = measure<2>(c, entries); break;
            case 4: ns = measure<4>(c, entries); break;
            case 201: ns = measure<201>(c, entries); break;
            default: ns = measure<5001>(c, entries); break;
        }
        std::printf("%-26s %10.2f %10.2f %8.2f%s\n", c.name.c_str(), ns.first, ns.second, ns.second / ns.first,
                    c.realistic ? "" : "  (at capacity)");
    }
    return 0;
}
