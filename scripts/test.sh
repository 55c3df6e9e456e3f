#!/usr/bin/env bash
# Builds SANVEL and runs every test: the unit tests through the loaded
# module, the SQL tests in a real Firebird (embedded and as a server), and
# the Windows DLLs under Wine.
#   scripts/test.sh            build folder: build/ (SANVEL_BUILD_DIR to change)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows
build=${SANVEL_BUILD_DIR:-$here/build}
jobs=$(nproc)

echo "== Windows DLLs"
bash "$here/scripts/windows.sh"

echo "== Linux module, unit and SQL tests"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
