#!/usr/bin/env bash
# Builds SANVEL and runs its tests, in stages:
#   unit             the Linux unit tests through the loaded modules (first:
#                    the fastest to fail)
#   windows          the Windows DLLs under Wine
#   compare          sanvel-compare: the x86 DLL, the x64 DLL and the Linux
#                    module compared under Wine (the DLLs of windows, built
#                    first when that stage has not run)
#   windows-servers  the Windows DLLs in the official Windows servers under
#                    Wine (all pinned versions, x86 and x64)
#   installer        the Windows installer under Wine: servers found,
#                    installed into, answering SQL, uninstalled
#   sanitize         the unit tests under the sanitizers
#   fuzz             a bounded fuzz run (SANVEL_FUZZ_SECONDS, 50)
#   portable         the unit tests with the portable block code
#                    (SANVEL_PORTABLE), every warning an error
#   bench            a smoke run of the benchmarks
#   package          the Debian package installed, checked and purged (as root)
#   reproducible     the packages built twice (the build folder and
#                    build/reproducible), every file the same byte for byte
#   offline          the README's source build in a network namespace with
#                    no interface
#   release          the Linux tarballs: version needs, install.sh into
#                    official x86-64 and ARM64 (qemu) roots, an upgrade under load
#   sql              the SQL tests in a real Firebird (embedded and as a
#                    server, both editions): Debian's and the pinned official
#                    runtimes (packaging/firebird-runtimes.txt), which the
#                    build fetches once into the build folder
#                    (SANVEL_FETCH_RUNTIMES; a plain build fetches nothing)
#   fb25             Firebird 2.5.9 (runtimes folder: ../shared/runtimes or
#                    SANVEL_RUNTIMES_DIR): the legacy edition, the declare,
#                    drop and check scripts through its server; and a 2.5
#                    database moved to 3.0 and 5.0 with gbak, then to UDR
#   fb6              the Firebird 6.0 snapshot of that folder: the UDR edition
#                    and the check, embedded and through its server (the
#                    legacy edition's UDFs fail in the 6.0 engine and are
#                    not run there)
#
#   scripts/test.sh                 every stage, in the order above
#   scripts/test.sh unit sql ...    the stages named, in the order given
# Build folder: build/ (SANVEL_BUILD_DIR to change).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
stages=(unit windows compare windows-servers installer sanitize fuzz portable bench package reproducible offline release sql fb25 fb6)

# Every stage is a driver under tests/, but for those that are ctest labels of
# the one Linux build (unit, sql, fb25, fb6), which run here.

# The Linux build both the unit and the SQL stage use.
configure_linux() {
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANVEL_FETCH_RUNTIMES=ON \
        -DSANVEL_RUNTIMES_DIR="${SANVEL_RUNTIMES_DIR:-$here/../shared/runtimes}" >/dev/null
}

stage_unit() {
    echo "== Linux modules: unit tests"
    configure_linux
    cmake --build "$build" -j "$jobs" --target sanvel_unit_tests
    ctest --test-dir "$build" -j "$jobs" -L 'unit|compare' --output-on-failure
}

stage_windows() {
    echo "== Windows DLLs under Wine"
    bash "$here/tests/windows_test.sh"
}

stage_compare() {
    echo "== sanvel-compare: x86 DLL, x64 DLL and Linux module compared under Wine"
    bash "$here/tests/compare_test.sh"
}

stage_windows-servers() {
    echo "== Windows DLLs in the official Windows servers under Wine"
    bash "$here/tests/windows_servers_test.sh"
}

stage_installer() {
    echo "== Windows installer under Wine: servers found, installed into, uninstalled"
    bash "$here/tests/windows_installer_test.sh"
}

stage_sanitize() {
    echo "== Sanitizers"
    bash "$here/tests/sanitize_test.sh"
}

stage_fuzz() {
    echo "== Fuzzing, bounded"
    bash "$here/tests/fuzz_test.sh" "${SANVEL_FUZZ_SECONDS:-50}"
}

stage_portable() {
    echo "== Portable code: the unit tests with SANVEL_PORTABLE, every warning an error"
    bash "$here/tests/portable_test.sh"
}

stage_bench() {
    echo "== Benchmarks build and start"
    bash "$here/tests/bench_smoke_test.sh"
}

stage_package() {
    if [ "$(id -u)" -eq 0 ]; then
        echo "== Debian package: install, check, purge"
        bash "$here/tests/package_test.sh"
    else
        echo "== Debian package test skipped: it installs a package, run as root"
    fi
}

stage_reproducible() {
    echo "== Packages built twice, in two build folders: byte for byte the same"
    bash "$here/tests/reproducible_test.sh"
}

stage_offline() {
    echo "== Source build with no network, as the README has it"
    bash "$here/tests/offline_build_test.sh"
}

stage_release() {
    echo "== Linux release tarballs: version needs, install.sh, official x86-64 and ARM64 (qemu) roots"
    bash "$here/tests/linux_release_test.sh"
}

stage_sql() {
    echo "== Linux modules: SQL tests"
    configure_linux
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" -j "$jobs" -L sql --output-on-failure
}

# A stage of a runtime tarball: skipped, saying why, where it is missing.
tarball_stage() {
    local version=$1 label=$2
    configure_linux
    if ! SANVEL_RUNTIMES_DIR="${SANVEL_RUNTIMES_DIR:-$here/../shared/runtimes}" \
         bash "$here/scripts/tarball_runtime.sh" tarball "$version" >/dev/null; then
        echo "== skipped: the runtimes folder has no Firebird $version tarball"
        return 0
    fi
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" -j "$jobs" -L "$label" --output-on-failure
}

stage_fb25() {
    echo "== Firebird 2.5.9: the legacy edition and the scripts through its server"
    tarball_stage 2.5 fb25
}

stage_fb6() {
    echo "== Firebird 6.0 snapshot: the UDR edition and the check, embedded and through its server"
    echo "   (the legacy edition is not run: legacy UDF calls fail in the 6.0 engine itself)"
    tarball_stage 6.0 fb6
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
# A whole run leaves about 4.2 GB in the build folder; say up front how much
# the disk has, so that a run that fills it explains itself.
mkdir -p "$build"
echo "Free disk for $build: $(df -h --output=avail "$build" | tail -n 1 | tr -d ' ')"
if [ "$(df -k --output=avail "$build" | tail -n 1)" -lt $((5 * 1024 * 1024)) ]; then
    echo "warning: less than 5 GB free; a whole run leaves about 4.2 GB in the build folder (TESTING.md, Disk)"
fi
for name in "${chosen[@]}"; do
    "stage_$name"
done
