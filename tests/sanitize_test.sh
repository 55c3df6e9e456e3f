#!/usr/bin/env bash
# The unit tests under AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer, and the concurrency tests under ThreadSanitizer.
#   tests/sanitize_test.sh        builds in build/asan and build/tsan
#   SANVEL_STRESS_CALLS=N      calls per thread of the ThreadSanitizer run (5000)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"

cmake -S "$here" -B "$build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANVEL_SANITIZE=address,undefined >/dev/null
cmake --build "$build/asan" -j "$jobs" >/dev/null
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$build/asan" -j "$jobs" --output-on-failure

cmake -S "$here" -B "$build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANVEL_SANITIZE=thread >/dev/null
cmake --build "$build/tsan" -j "$jobs" >/dev/null
SANVEL_STRESS_CALLS=${SANVEL_STRESS_CALLS:-5000} TSAN_OPTIONS=halt_on_error=1 \
    ctest --test-dir "$build/tsan" -j "$jobs" -R '^(Concurrency|Stress)\.' --output-on-failure
