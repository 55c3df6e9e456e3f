#!/usr/bin/env bash
# Builds SANVEL and runs every test: the Windows DLLs under Wine and in the
# official Windows Firebird servers (all pinned versions, x86 and x64), the
# unit tests under the sanitizers and without the x86 vector instructions, a
# bounded fuzz run, a smoke run of the benchmarks, the Debian package
# installed and purged (as root), and last
# the unit tests through the loaded module and the SQL tests in a real
# Firebird (embedded and as a server, both editions): Debian's and the
# pinned official runtimes (packaging/firebird-runtimes.txt), which the
# build fetches once into the build folder.
#   scripts/test.sh            build folder: build/ (SANVEL_BUILD_DIR to change)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows clang libclang-rt-14-dev dpkg-dev
build=${SANVEL_BUILD_DIR:-$here/build}
jobs=$(nproc)

echo "== Windows DLLs under Wine"
bash "$here/scripts/windows.sh"
echo "== Windows DLLs in the official Windows servers under Wine"
bash "$here/scripts/windows_servers.sh"
echo "== Windows installer under Wine: servers found, installed into, uninstalled"
bash "$here/scripts/windows_installer_test.sh"
echo "== Sanitizers"
bash "$here/scripts/sanitize.sh"
echo "== Fuzzing, bounded"
bash "$here/scripts/fuzz.sh" "${SANVEL_FUZZ_SECONDS:-50}"
echo "== Plain code: the unit tests without the x86 vector instructions"
# What a server on another processor (ARM64 Linux, say) runs: the helpers'
# plain fallbacks, which no x86 build compiles otherwise.
cmake -S "$here" -B "$build/plain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-U__SSE2__ >/dev/null
cmake --build "$build/plain" -j "$jobs" --target sanvel_tests >/dev/null
"$build/plain/tests/sanvel_tests" --gtest_brief=1
echo "== Benchmarks build and start"
bash "$here/bench/smoke.sh"
if [ "$(id -u)" -eq 0 ]; then
    echo "== Debian package: install, check, purge"
    bash "$here/scripts/package_test.sh"
else
    echo "== Debian package test skipped: it installs a package, run as root"
fi

echo "== Linux modules: unit and SQL tests"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
