#!/usr/bin/env bash
# The x86 and the x64 SANVEL.dll, Release builds, timed under Wine in one
# run: every case of the in-process benchmark against its copy floor built
# by the same cross compiler for the same CPU.
#   bash bench/windows_bench.sh     builds in build/bench-win-x86 and build/bench-win-x64
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
export WINEDEBUG=-all
# shellcheck source=scripts/wine_prefix.sh
source "$here/scripts/wine_prefix.sh"
for arch in x86 x64; do
    out="$build/bench-win-$arch"
    build_windows "$arch" "$out" -DSANVEL_BUILD_BENCH=ON -DSANVEL_BUILD_TESTS=OFF
done
for arch in x86 x64; do
    out="$build/bench-win-$arch"
    echo "== $arch SANVEL.dll under Wine"
    WINEARCH=$(wine_platform "$arch") WINEPREFIX="$out/wineprefix" "$(wine_loader "$arch")" \
        "$out/bench/sanvel_bench_windows.exe" "Z:${out//\//\\}\\SANVEL.dll" </dev/null
    stop_wine "$out/wineprefix"
done
