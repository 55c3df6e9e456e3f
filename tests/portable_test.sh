#!/usr/bin/env bash
# The unit tests built with the portable block code (SANVEL_PORTABLE: the
# plain C++ of boundary/block.h in place of SSE2, what a server on another
# processor, ARM64 Linux say, runs) and every compiler warning an error.
#   tests/portable_test.sh     builds in build/portable
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
cmake -S "$here" -B "$build/portable" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANVEL_PORTABLE=ON \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" >/dev/null
cmake --build "$build/portable" -j "$jobs" --target sanvel_tests >/dev/null
"$build/portable/tests/sanvel_tests" --gtest_brief=1
