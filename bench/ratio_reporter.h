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
        // A repeated benchmark is known by its median, under its plain name
        // (without "/repeats:N" or the aggregate's suffix), whether it was
        // repeated by its registration or by --benchmark_repetitions; a
        // benchmark run once by its one run.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            std::string name = run.run_name.str();
            name = name.substr(0, name.find("/repeats:"));
            const double nanoseconds = run.GetAdjustedRealTime() * factor(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[name] = nanoseconds;
            else if (run.run_type == Run::RT_Iteration)
                single_[name] = nanoseconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Time of `name` over time of `baseline`; negative when either is missing.
    double ratio(const std::string& name, const std::string& baseline) const {
        const double a = time(name), b = time(baseline);
        if (a < 0 || b <= 0) return -1;
        return a / b;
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
    // The median where there is one, else the one run; negative when neither.
    double time(const std::string& name) const {
        if (const auto m = medians_.find(name); m != medians_.end()) return m->second;
        if (const auto s = single_.find(name); s != single_.end()) return s->second;
        return -1;
    }

    std::map<std::string, double> medians_;
    std::map<std::string, double> single_;  // the last run of each, for one not repeated
};

}  // namespace sanvel::bench

#endif
