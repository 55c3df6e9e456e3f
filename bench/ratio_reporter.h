// Benchmarks report ratios between cases measured in the same run, not bare
// times: the machines are shared and noisy, a ratio much less so.
#ifndef SANVEL_BENCH_RATIO_REPORTER_H
#define SANVEL_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace sanvel::bench {

// The console output as usual, and each run's time per iteration kept by
// name, for the ratios printed afterwards.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // A repeated benchmark is known by its median, under its plain name.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string name = run.benchmark_name();
            const bool repeated = name.find("/repeats:") != std::string::npos;
            name = name.substr(0, name.find("/repeats:"));
            if ((!repeated && run.run_type == Run::RT_Iteration) ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                nanoseconds_[name] = run.GetAdjustedRealTime() * factor(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time of `name` over time of `baseline`; negative when either is missing.
    double ratio(const std::string& name, const std::string& baseline) const {
        const auto a = nanoseconds_.find(name), b = nanoseconds_.find(baseline);
        if (a == nanoseconds_.end() || b == nanoseconds_.end() || b->second <= 0) return -1;
        return a->second / b->second;
    }

    // Prints a ratio with the target it is held to; false when it misses.
    bool check(const std::string& label, double value, double target, bool atMost) const {
        const bool met = value >= 0 && (atMost ? value <= target : value >= target);
        std::printf("%-58s %10.2f   target %s %-8g %s\n", label.c_str(), value, atMost ? "<=" : ">=", target,
                    value < 0 ? "NOT RUN" : (met ? "met" : "MISSED"));
        return met;
    }

private:
    static double factor(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            default: return 1;
        }
    }
    std::map<std::string, double> nanoseconds_;
};

}  // namespace sanvel::bench

#endif
