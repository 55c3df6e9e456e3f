// Every entry point on realistic inputs and at its capacity, each beside a
// copy floor: the same input texts measured with strlen + memcpy into a
// thread-local buffer of the function's area size. Reported as ratios to
// the floor, with the heap allocations per call counted by a replaced
// global allocator. Targets: at most 4 times the floor on the realistic
// inputs (RepSub's: 8, for code that reads as its rule; its work is 20 to
// 60 ns of a row that costs 1 to 10 us in the server), and no allocation
// per call.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "boundary/exports.h"
#include "function_cases.h"
#include "ratio_reporter.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace sanvel::bench;

// The library's own entry points, linked in.
const EntryPoints kLinked{&::Lower, &::RepSub, &::GetPalata, &::GetHBS, &::GetBrigada,
                          &::GetAgeStr, &::GetAge, &::GetFio, &::GetAlias};

template <typename Call>
void measure(benchmark::State& state, Call call) {
    const long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    state.counters["allocs/call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

void floorFor(benchmark::State& state, const Case& c) {
    const auto pointers = c.inputs.pointers();
    switch (c.areaSize) {
        case 2: measure(state, [&] { return copyFloor<2>(pointers); }); break;
        case 4: measure(state, [&] { return copyFloor<4>(pointers); }); break;
        case 201: measure(state, [&] { return copyFloor<201>(pointers); }); break;
        default: measure(state, [&] { return copyFloor<5001>(pointers); }); break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Case> all = cases();
    for (const Case& c : all) {
        benchmark::RegisterBenchmark(("Floor/" + c.name).c_str(), floorFor, c)->Repetitions(5)->ReportAggregatesOnly();
        benchmark::RegisterBenchmark(("Call/" + c.name).c_str(),
                                     [&c](benchmark::State& state) {
                                         const auto pointers = c.inputs.pointers();
                                         measure(state, [&] { return c.call(kLinked, c.inputs, pointers); });
                                     })
            ->Repetitions(5)
            ->ReportAggregatesOnly();
    }
    benchmark::Initialize(&argc, argv);
    sanvel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatio of each call to its copy floor (medians, same run):\n");
    bool met = true;
    for (const Case& c : all) {
        const double ratio = reporter.ratio("Call/" + c.name, "Floor/" + c.name);
        if (c.realistic)
            met &= reporter.check(c.name, ratio, c.name.starts_with("RepSub/") ? 8 : 4, true);
        else
            reporter.check(c.name + " (at capacity, no target)", ratio, 1e9, true);
    }
    benchmark::Shutdown();
    return met ? 0 : 1;
}
