#!/usr/bin/env bash
# Builds the libFuzzer target (clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs it for a bounded time from the seed corpus in
# tests/fuzz/corpus; new inputs go to a working corpus in the build folder.
# Inputs of up to 5600 bytes hold a text of the declared 5000 characters with
# a search text and a replacement of 255 each.
#   tests/fuzz_test.sh                 about a minute (as in CI)
#   tests/fuzz_test.sh 1800 4          half an hour on each of 4 workers
# A crash or a broken contract leaves its input as build/fuzz/crash-*; add
# it to the tables of the unit tests and run tests/fuzz/make_corpus.py, which
# writes the seeds from those tables.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-50}
workers=${2:-1}
bash "$here/scripts/deps.sh" clang libclang-rt-14-dev
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
build=$build/fuzz
CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANVEL_FUZZ=ON >/dev/null
cmake --build "$build" -j "$jobs" --target sanvel_fuzz >/dev/null
corpus="$build/corpus"
mkdir -p "$corpus"
cp -n "$here"/tests/fuzz/corpus/* "$corpus/"
cd "$build"
if [ "$workers" -gt 1 ]; then
    ./tests/fuzz/sanvel_fuzz -fork="$workers" -max_len=5600 -max_total_time="$seconds" -print_final_stats=1 "$corpus"
else
    ./tests/fuzz/sanvel_fuzz -max_len=5600 -max_total_time="$seconds" -print_final_stats=1 "$corpus"
fi
