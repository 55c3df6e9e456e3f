#!/usr/bin/env bash
# The source build needs nothing from the network: a fresh clone is
# configured and built with the commands of README.md's "From the sources"
# in a network namespace with no interface but a loopback that is down, so
# any fetch, download or package install fails the build. Then the same
# clone is configured and built as on a machine without GoogleTest. Each
# build must make both modules and fetch no Firebird runtime.
#   tests/offline_build_test.sh       work folder: build/offline (SANVEL_BUILD_DIR to change)
# Needs root, or user namespaces for unshare -r.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
work="$build/offline"

# The README's commands: the cmake lines of the code block under
# "### From the sources" (the install, with sudo, is no part of the build).
mapfile -t commands < <(awk '
    /^#+ / { section = ($0 ~ /^### From the sources/) }
    section && /^```/ { if (inside) exit; inside = 1; next }
    section && inside && /^cmake / { print }' "$here/README.md")
[ ${#commands[@]} -ge 2 ] || { echo "FAILED: no cmake commands under README.md's From the sources"; exit 1; }

if [ "$(id -u)" -eq 0 ]; then
    isolated=(unshare -n)
else
    isolated=(unshare -r -n)
fi
"${isolated[@]}" true 2>/dev/null || { echo "offline build test skipped: no network namespace (run as root)"; exit 0; }

rm -rf "$work"
mkdir -p "$work"
git clone -q "$here" "$work/sanvel"
# What the namespace has: no interface but lo.
"${isolated[@]}" awk -F: 'NR > 2 { gsub(/ /, "", $1); print $1 }' /proc/net/dev > "$work/interfaces"
[ "$(cat "$work/interfaces")" = lo ] || { echo "FAILED: the namespace has interfaces: $(cat "$work/interfaces")"; exit 1; }

failures=0
offline() {  # NAME COMMAND...: runs the commands in the clone, offline, with no runtime cache
    local name=$1
    shift
    printf '%s\n' "$@" > "$work/$name.commands"
    if ! (cd "$work/sanvel" && env -u SANVEL_RUNTIME_CACHE CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}" \
          "${isolated[@]}" bash -euo pipefail "$work/$name.commands") > "$work/$name.log" 2>&1; then
        echo "FAILED: $name: the build failed offline (last lines of $work/$name.log):"
        tail -n 15 "$work/$name.log"
        failures=$((failures + 1))
    fi
}
made() {  # NAME BUILD_DIR: both modules made, no runtime fetched
    local name=$1 dir=$2 file
    for file in SANVEL.so libsanvel_udr.so; do
        [ -f "$dir/$file" ] || { echo "FAILED: $name made no $file"; failures=$((failures + 1)); }
    done
    if compgen -G "$dir/fbroot-*" >/dev/null || [ -e "$dir/runtimes" ]; then
        echo "FAILED: $name fetched official runtimes"; failures=$((failures + 1))
    fi
}

offline readme "${commands[@]}"
made "README's build" "$work/sanvel/build"
offline no-googletest "cmake -S . -B build-no-googletest -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON" \
        "cmake --build build-no-googletest"
made "the build without GoogleTest" "$work/sanvel/build-no-googletest"
[ ! -e "$work/sanvel/build-no-googletest/tests" ] ||
    { echo "FAILED: without GoogleTest the tests are configured"; failures=$((failures + 1)); }

if [ "$failures" -eq 0 ]; then
    echo "Offline build: the README's commands (${#commands[@]}) and a build without GoogleTest made both modules with no network, fetching nothing."
    rm -rf "$work"
fi
exit $(( failures > 0 ))
