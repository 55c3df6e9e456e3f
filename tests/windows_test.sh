#!/usr/bin/env bash
# Builds SANVEL.dll and sanvel_udr.dll for x86 and x64 Windows servers with
# MinGW-w64 (and sanvel-compare.exe with its test-only DLL, which
# tests/compare_test.sh runs), checks each export directory and runs the Windows test program
# against each SANVEL.dll under Wine, in a fresh Wine prefix in the build
# folder, the x86 DLL's misaligned-stack test, and then the load/call/unload
# cycles program (SANVEL_WINDOWS_CYCLES cycles, 5000 by default).
# tests/windows_servers_test.sh then runs both DLLs in the official servers.
#   tests/windows_test.sh         DLLs in build/win-x86 and build/win-x64
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
# shellcheck source=scripts/wine_prefix.sh
source "$here/scripts/wine_prefix.sh"
export WINEDEBUG=-all
status=0
for arch in x86 x64; do
    out="$build/win-$arch"
    build_windows "$arch" "$out"
    bash "$here/tests/check_dll.sh" "$out/SANVEL.dll" "$arch" || status=1
    bash "$here/tests/check_dll.sh" "$out/sanvel_udr.dll" "$arch" || status=1

    prefix="$out/wineprefix"
    new_wine_prefix "$arch" "$prefix"
    wine=$(wine_loader "$arch")
    echo "Windows test program, $arch, under Wine:"
    dll="Z:${out//\//\\}\\SANVEL.dll"
    WINEPREFIX="$prefix" "$wine" "$out/tests/windows/sanvel_test_dll.exe" "$dll" </dev/null || status=1
    if [ "$arch" = x86 ]; then
        echo "Entry points called with the stack off a 16-byte boundary, x86, under Wine:"
        WINEPREFIX="$prefix" "$wine" "$out/tests/windows/sanvel_test_stack_x86.exe" "$dll" </dev/null || status=1
    fi
    echo "Load/call/unload cycles, $arch, under Wine:"
    WINEPREFIX="$prefix" "$wine" "$out/tests/windows/sanvel_test_cycles.exe" "$dll" \
        "${SANVEL_WINDOWS_CYCLES:-5000}" </dev/null || status=1
    stop_wine "$prefix"
done
exit $status
