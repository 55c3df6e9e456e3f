#!/usr/bin/env bash
# Builds SANVEL and runs every test: the Windows DLLs under Wine and in the
# official Windows Firebird servers (all pinned versions, x86 and x64), the
# unit tests under the sanitizers and without the x86 vector instructions, a
# bounded fuzz run, a smoke run of the benchmarks, the Debian package
# installed and purged (as root), the README's source build in a network
# namespace with no interface, and last
# the unit tests through the loaded module and the SQL tests in a real
# Firebird (embedded and as a server, both editions): Debian's and the
# pinned official runtimes (packaging/firebird-runtimes.txt), which this
# script has the build fetch once into the build folder
# (SANVEL_FETCH_RUNTIMES; a plain build fetches nothing).
#   scripts/test.sh            build folder: build/ (SANVEL_BUILD_DIR to change)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows clang libclang-rt-14-dev dpkg-dev
build=${SANVEL_BUILD_DIR:-$here/build}
jobs=$(nproc)

echo "== Windows DLLs under Wine"
bash "$here/scripts/windows.sh"
echo "== sanvel-compare: x86 DLL, x64 DLL and Linux module compared under Wine"
bash "$here/scripts/compare_test.sh"
echo "== Windows DLLs in the official Windows servers under Wine"
bash "$here/scripts/windows_servers.sh"
echo "== Sanitizers"
bash "$here/scripts/sanitize.sh"
echo "== Fuzzing, bounded"
bash "$here/scripts/fuzz.sh" "${SANVEL_FUZZ_SECONDS:-50}"
echo "== Portable code: the unit tests with SANVEL_PORTABLE, every warning an error"
# What a server on another processor (ARM64 Linux, say) runs: the plain C++
# block code of boundary/block.h in place of SSE2.
cmake -S "$here" -B "$build/portable" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANVEL_PORTABLE=ON \
    -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" >/dev/null
cmake --build "$build/portable" -j "$jobs" --target sanvel_tests >/dev/null
"$build/portable/tests/sanvel_tests" --gtest_brief=1
echo "== Benchmarks build and start"
bash "$here/bench/smoke.sh"
if [ "$(id -u)" -eq 0 ]; then
    echo "== Debian package: install, check, purge"
    bash "$here/scripts/package_test.sh"
else
    echo "== Debian package test skipped: it installs a package, run as root"
fi

echo "== Source build with no network, as the README has it"
bash "$here/scripts/offline_build.sh"
echo "== Linux release tarballs: version needs, install.sh, official x86-64 and ARM64 (qemu) roots"
bash "$here/scripts/linux_release_test.sh"

echo "== Linux modules: unit and SQL tests"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANVEL_FETCH_RUNTIMES=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
