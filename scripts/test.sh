#!/usr/bin/env bash
# Builds SANVEL and runs its tests, in stages:
#   unit             the Linux unit tests through the loaded modules (first:
#                    the fastest to fail)
#   windows          the Windows DLLs under Wine
#   windows-servers  the Windows DLLs in the official Windows servers under
#                    Wine (all pinned versions, x86 and x64)
#   sanitize         the unit tests under the sanitizers
#   fuzz             a bounded fuzz run (SANVEL_FUZZ_SECONDS, 50)
#   portable         the unit tests without the x86 vector instructions
#   bench            a smoke run of the benchmarks
#   package          the Debian package installed, checked and purged (as root)
#   sql              the SQL tests in a real Firebird (embedded and as a
#                    server, both editions): Debian's and the pinned official
#                    runtimes (packaging/firebird-runtimes.txt), which the
#                    build fetches once into the build folder
#
#   scripts/test.sh                 every stage, in the order above
#   scripts/test.sh unit sql ...    the stages named, in the order given
# Build folder: build/ (SANVEL_BUILD_DIR to change).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SANVEL_BUILD_DIR:-$here/build}
jobs=$(nproc)
stages=(unit windows windows-servers sanitize fuzz portable bench package sql)

# The Linux build both the unit and the SQL stage use.
configure_linux() {
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
}

stage_unit() {
    echo "== Linux modules: unit tests"
    configure_linux
    cmake --build "$build" -j "$jobs" --target sanvel_tests sanvel_cycle_tests
    ctest --test-dir "$build" -j "$jobs" -L unit --output-on-failure
}

stage_windows() {
    echo "== Windows DLLs under Wine"
    bash "$here/scripts/windows.sh"
}

stage_windows-servers() {
    echo "== Windows DLLs in the official Windows servers under Wine"
    bash "$here/scripts/windows_servers.sh"
}

stage_sanitize() {
    echo "== Sanitizers"
    bash "$here/scripts/sanitize.sh"
}

stage_fuzz() {
    echo "== Fuzzing, bounded"
    bash "$here/scripts/fuzz.sh" "${SANVEL_FUZZ_SECONDS:-50}"
}

stage_portable() {
echo "== Plain code: the unit tests without the x86 vector instructions"
# What a server on another processor (ARM64 Linux, say) runs: the helpers'
# plain fallbacks, which no x86 build compiles otherwise.
cmake -S "$here" -B "$build/plain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-U__SSE2__ >/dev/null
cmake --build "$build/plain" -j "$jobs" --target sanvel_tests >/dev/null
"$build/plain/tests/sanvel_tests" --gtest_brief=1
}

stage_bench() {
    echo "== Benchmarks build and start"
    bash "$here/bench/smoke.sh"
}

stage_package() {
    if [ "$(id -u)" -eq 0 ]; then
        echo "== Debian package: install, check, purge"
        bash "$here/scripts/package_test.sh"
    else
        echo "== Debian package test skipped: it installs a package, run as root"
    fi
}

stage_sql() {
    echo "== Linux modules: SQL tests"
    configure_linux
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" -j "$jobs" -L sql --output-on-failure
}

chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=("${stages[@]}")
for name in "${chosen[@]}"; do
    if [[ ! " ${stages[*]} " == *" $name "* ]]; then
        echo "test.sh: no stage '$name'; the stages are: ${stages[*]}" >&2
        exit 2
    fi
done

# The packages every stage needs; a stage's own script adds what it needs
# besides (Wine and MinGW-w64, clang, dpkg-dev).
bash "$here/scripts/deps.sh"
for name in "${chosen[@]}"; do
    "stage_$name"
done
