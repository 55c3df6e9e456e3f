#!/usr/bin/env bash
# Proves the benchmarks still build and start: each runs briefly, with
# its targets printed but not enforced (these machines are shared and
# noisy; the real runs are in bench/README.md), and the SQL benchmark on a
# small table.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
build_bench
build=$bench_build
# A benchmark exits 1 when it misses a target: a measurement, not a failure
# here. Anything else (a crash, a failed start) fails the smoke run.
runs() {
    local status=0
    "$@" >/dev/null || status=$?
    [ "$status" -le 1 ] || { echo "FAILED: $1 exited with $status" >&2; exit 1; }
}
runs "$build/bench/sanvel_bench_functions" --benchmark_min_time=0.001 --benchmark_repetitions=1
runs "$build/bench/sanvel_bench_repsub" --benchmark_min_time=0.001
SANVEL_BENCH_BUILD_DIR="$build" bash "$here/bench/sql_bench.sh" 2000 1 | tail -n 3
echo "Benchmarks built and started."
