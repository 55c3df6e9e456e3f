// RepSub's adversarial families per SQL row, through the UDR edition,
// against the server's built-in REPLACE on the same arguments, in a
// database that bench/sql_bench.sh made (UDR_REPSUB declared, the PEOPLE
// table). The texts are built per row with RPAD; a query of the same texts
// alone is the floor each time is taken net of. Every query runs REPEATS
// times, interleaved; the medians of the process's CPU time, per row.
//   FIREBIRD=ROOT LD_LIBRARY_PATH=ROOT sanvel_sql_worst DATABASE ROWS [REPEATS]
// (bench/README.md gives the commands).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "fbclient.h"

namespace {

using sanvel::sql::Connection;

struct Family {
    const char* name;
    std::string text, search, replacement;  // SQL expressions
};

std::string run(int n, char c) { return "RPAD('', " + std::to_string(n) + ", '" + c + "')"; }

const std::vector<Family> kFamilies = {
    {"sliding match", run(254, 'a') + " || " + run(4746, 'b'), run(254, 'a') + " || 'b'", run(255, 'a')},
    {"runaway chain", run(253, 'a') + " || 'b'", run(253, 'a') + " || 'b'", run(254, 'a') + " || 'b'"},
    {"step-back chain", run(4999, 'a') + " || 'b'", run(253, 'a') + " || 'b'", run(252, 'a') + " || 'bc'"},
    {"near-miss", run(5000, 'a'), run(254, 'a') + " || 'b'", "'x'"},
};

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double seconds(Connection& db, const std::string& expression) {
    const double start = cpuSeconds();
    db.query("SELECT MAX(CHAR_LENGTH(" + expression + ")) FROM PEOPLE");
    return cpuSeconds() - start;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE ROWS [REPEATS]\n", argv[0]);
        return 2;
    }
    const double rows = std::atof(argv[2]);
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
    Connection db(argv[1], "WIN1251");
    std::printf("%-18s %14s %14s %14s %10s\n", "family", "floor us/row", "UDR REPSUB", "REPLACE", "REPSUB/REPLACE");
    for (const Family& f : kFamilies) {
        const std::string args = "(" + f.text + ", " + f.search + ", " + f.replacement + ")";
        const std::string floor = f.text + " || " + f.search + " || " + f.replacement;
        std::vector<double> floors, ours, builtin;
        for (int i = 0; i < repeats; ++i) {
            floors.push_back(seconds(db, floor));
            ours.push_back(seconds(db, "UDR_REPSUB" + args));
            builtin.push_back(seconds(db, "REPLACE" + args));
        }
        const double base = median(floors), us = (median(ours) - base) / rows * 1e6,
                     replace = (median(builtin) - base) / rows * 1e6;
        std::printf("%-18s %14.2f %14.2f %14.2f %10.1f\n", f.name, base / rows * 1e6, us, replace, us / replace);
    }
    return 0;
}
