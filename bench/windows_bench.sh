#!/usr/bin/env bash
# The x86 and the x64 SANVEL.dll, Release builds, timed under Wine in one
# run: every case of the in-process benchmark against its copy floor built
# by the same cross compiler for the same CPU.
#   bash bench/windows_bench.sh     builds in build/bench-win-x86 and build/bench-win-x64
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows
build=${SANVEL_BUILD_DIR:-$here/build}
export WINEDEBUG=-all
for arch in x86 x64; do
    out="$build/bench-win-$arch"
    cmake -S "$here" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-$arch.cmake" \
          -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_BENCH=ON -DSANVEL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$out" -j "$(nproc)" >/dev/null
done
for arch in x86 x64; do
    out="$build/bench-win-$arch"
    if [ "$arch" = x86 ]; then
        wine=(env WINEARCH=win32 /usr/lib/wine/wine)
    else
        wine=(env WINEARCH=win64 /usr/lib/wine/wine64)
    fi
    echo "== $arch SANVEL.dll under Wine"
    WINEPREFIX="$out/wineprefix" "${wine[@]}" "$out/bench/sanvel_bench_windows.exe" "Z:${out//\//\\}\\SANVEL.dll" </dev/null
    WINEPREFIX="$out/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
done
