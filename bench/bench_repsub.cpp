// RepSub's cost against the length of its text, against the literal passes
// it replaces and, when given one, against another build of the module (the
// baseline: for example the last release), in one run. Prints the ratios
// and their targets:
//   - at 500 bytes, one letter replaced by itself, at least 1000 times
//     faster than the literal passes, and at least 3 times faster than the
//     baseline;
//   - from 500 to 5000 bytes, time grows no faster than linearly (ratio at
//     most 12; quadratic growth would be about 100) on every case;
//   - every case against its copy floor (the three texts read with strlen
//     and copied into a thread-local area of 5001 bytes, as in
//     sanvel_bench_functions), printed with the target 8 but not held to it:
//     a text of 500 bytes with 250 matches makes 250 passes, each of which
//     costs more than a copy of 500 bytes.
//   sanvel_bench_repsub [--baseline=PATH/SANVEL.so] [benchmark flags]
// The baseline can also be named by SANVEL_BENCH_BASELINE. Interleave the
// builds' runs with --benchmark_enable_random_interleaving=true and
// --benchmark_repetitions=N; the ratios are then of the medians.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "boundary/exports.h"
#include "function_cases.h"
#include "oracles.h"
#include "ratio_reporter.h"

namespace {

using RepSubFunction = decltype(&RepSub);

struct Workload {
    const char* name;
    std::function<std::string(std::size_t)> text;  // a text of about the given length
    const char* search;
    const char* replacement;
};

std::string repeated(const std::string& piece, std::size_t length) {
    std::string text;
    while (text.size() + piece.size() <= length) text += piece;
    return text;
}

const Workload kWorkloads[] = {
    {"SameLetter", [](std::size_t n) { return std::string(n, 'a'); }, "a", "a"},
    // Sized so that the result, half as long again, still fits at 5000.
    {"SemicolonToComma", [](std::size_t n) { return repeated("1;", n * 2 / 3); }, ";", ", "},
    {"PairRemoved", [](std::size_t n) { return repeated("ab", n); }, "ab", ""},
    {"NoMatch", [](std::size_t n) { return repeated("Иванов Иван Иванович; ", n); }, "xyz", "q"},
    // A search text that starts with a Latin letter, matched in every case.
    {"LatinWord", [](std::size_t n) { return repeated("in Moscow, MOSCOW or moscow; ", n); }, "moscow", "Kyiv"},
};

void call(benchmark::State& state, RepSubFunction repSub, const Workload& workload, std::size_t length) {
    const std::string text = workload.text(length);
    for (auto _ : state) benchmark::DoNotOptimize(repSub(text.c_str(), workload.search, workload.replacement));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void copyFloor(benchmark::State& state, const Workload& workload, std::size_t length) {
    const std::string text = workload.text(length);
    const std::vector<const char*> texts = {text.c_str(), workload.search, workload.replacement};
    for (auto _ : state) benchmark::DoNotOptimize(sanvel::bench::copyFloor<5001>(texts));
}

void literalPasses(benchmark::State& state, const Workload& workload, std::size_t length) {
    const std::string text = workload.text(length);
    for (auto _ : state)
        benchmark::DoNotOptimize(sanvel::test::repSubByPasses(text, workload.search, workload.replacement, 5000));
}

// The baseline module's path, from --baseline=PATH (taken out of the
// arguments) or SANVEL_BENCH_BASELINE; empty when there is none.
std::string baselinePath(int& argc, char** argv) {
    std::string path;
    if (const char* variable = std::getenv("SANVEL_BENCH_BASELINE")) path = variable;
    const std::string flag = "--baseline=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0)
            path = argv[i] + flag.size();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return path;
}

// The other build's RepSub, loaded beside this one under its own handle.
RepSubFunction loadBaseline(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "cannot load the baseline: %s\n", dlerror());
        std::exit(2);
    }
    void* entry = dlsym(handle, "RepSub");
    if (entry == nullptr || entry == reinterpret_cast<void*>(&RepSub)) {
        std::fprintf(stderr, "no RepSub of its own in the baseline %s\n", path.c_str());
        std::exit(2);
    }
    return reinterpret_cast<RepSubFunction>(entry);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string baseline = baselinePath(argc, argv);
    const RepSubFunction baselineRepSub = baseline.empty() ? nullptr : loadBaseline(baseline);
    for (const Workload& w : kWorkloads) {
        for (std::size_t length : {500, 5000}) {
            const std::string suffix = std::string(w.name) + "/" + std::to_string(length);
            benchmark::RegisterBenchmark(("Floor/" + suffix).c_str(), copyFloor, w, length);
            benchmark::RegisterBenchmark(("RepSub/" + suffix).c_str(), call, &RepSub, w, length);
            if (baselineRepSub != nullptr)
                benchmark::RegisterBenchmark(("Baseline/" + suffix).c_str(), call, baselineRepSub, w, length);
        }
        benchmark::RegisterBenchmark(("LiteralPasses/" + std::string(w.name) + "/500").c_str(), literalPasses, w,
                                     500)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    sanvel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nRatios (same run):\n");
    bool met = true;
    met &= reporter.check("SameLetter/500: literal passes / library",
                          reporter.ratio("LiteralPasses/SameLetter/500", "RepSub/SameLetter/500"), 1000, false);
    if (baselineRepSub != nullptr)
        met &= reporter.check("SameLetter/500: baseline / library",
                              reporter.ratio("Baseline/SameLetter/500", "RepSub/SameLetter/500"), 3, false);
    for (const Workload& w : kWorkloads) {
        const std::string base = "RepSub/" + std::string(w.name);
        met &= reporter.check(std::string(w.name) + ": time at 5000 / time at 500",
                              reporter.ratio(base + "/5000", base + "/500"), 12, true);
    }
    for (const Workload& w : kWorkloads) {
        const std::string name(w.name);
        if (name != "SameLetter")
            reporter.check(name + "/500: literal passes / library",
                           reporter.ratio("LiteralPasses/" + name + "/500", "RepSub/" + name + "/500"), 1, false);
        for (const char* length : {"/500", "/5000"}) {
            reporter.check(name + length + ": library / copy floor",
                           reporter.ratio("RepSub/" + name + length, "Floor/" + name + length), 8, true);
            if (baselineRepSub != nullptr) {
                reporter.check(name + length + ": baseline / copy floor",
                               reporter.ratio("Baseline/" + name + length, "Floor/" + name + length), 8, true);
                reporter.check(name + length + ": baseline / library",
                               reporter.ratio("Baseline/" + name + length, "RepSub/" + name + length), 1, false);
            }
        }
    }
    benchmark::Shutdown();
    return met ? 0 : 1;
}
