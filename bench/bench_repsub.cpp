// RepSub's cost against the length of its text, and against the literal
// passes it replaces, in one run. Prints the ratios and their targets:
//   - at 500 bytes, one letter replaced by itself, at least 1000 times
//     faster than the literal passes;
//   - from 500 to 5000 bytes, time grows no faster than linearly (ratio
//     under 15; quadratic growth would be about 100) on every case.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "boundary/exports.h"
#include "oracles.h"
#include "ratio_reporter.h"

namespace {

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
};

void library(benchmark::State& state, const Workload& workload, std::size_t length) {
    const std::string text = workload.text(length);
    for (auto _ : state) benchmark::DoNotOptimize(RepSub(text.c_str(), workload.search, workload.replacement));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void literalPasses(benchmark::State& state, const Workload& workload, std::size_t length) {
    const std::string text = workload.text(length);
    for (auto _ : state)
        benchmark::DoNotOptimize(sanvel::test::repSubByPasses(text, workload.search, workload.replacement, 5000));
}

}  // namespace

int main(int argc, char** argv) {
    for (const Workload& w : kWorkloads) {
        for (std::size_t length : {500, 5000})
            benchmark::RegisterBenchmark(("RepSub/" + std::string(w.name) + "/" + std::to_string(length)).c_str(),
                                         library, w, length);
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
    for (const Workload& w : kWorkloads) {
        const std::string base = "RepSub/" + std::string(w.name);
        met &= reporter.check(std::string(w.name) + ": time at 5000 / time at 500",
                              reporter.ratio(base + "/5000", base + "/500"), 15, true);
    }
    for (const Workload& w : kWorkloads) {
        if (std::string(w.name) == "SameLetter") continue;
        const std::string name(w.name);
        reporter.check(name + "/500: literal passes / library",
                       reporter.ratio("LiteralPasses/" + name + "/500", "RepSub/" + name + "/500"), 1, false);
    }
    benchmark::Shutdown();
    return met ? 0 : 1;
}
