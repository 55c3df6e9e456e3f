#!/usr/bin/env bash
# sanvel-compare across architectures and systems, under Wine: the x86 DLL
# against the x64 DLL, and the Linux module against each DLL, on the built-in
# table and 100 000 random calls (0 differ); the Windows builds of the tool
# as the parent, laid out as in the Windows zip; a DLL that crashes, hangs
# and prints in a Windows worker; and the same random calls from the Linux
# and Windows builds. The DLLs, the tool and its test-only DLLs are those of
# tests/windows_test.sh, in build/win-x86 and build/win-x64: built here when
# that stage has not run (brought up to date when it has).
#   tests/compare_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
random=${SANVEL_COMPARE_RANDOM:-100000}
build_windows_dlls
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target sanvel-compare SANVEL >/dev/null

work="$build/compare-wine"
rm -rf "$work"
mkdir -p "$work/linux" "$work/zip"
export WINEDEBUG=-all WINEPREFIX="$work/wineprefix" WINEARCH=win64
# shellcheck source=scripts/wine_prefix.sh
source "$here/scripts/wine_prefix.sh"
new_wine_prefix x64 "$WINEPREFIX"
# Laid out as shipped: the Linux tool with the Windows workers beside it,
# and the Windows zip's x86/ and x64/ folders.
cp "$build/tools/compare/sanvel-compare" "$work/linux/"
for arch in x86 x64; do
    cp "$build/win-$arch/tools/compare/sanvel-compare.exe" "$work/linux/sanvel-compare-$arch.exe"
    mkdir -p "$work/zip/$arch"
    cp "$build/win-$arch/tools/compare/sanvel-compare.exe" "$build/win-$arch/SANVEL.dll" \
       "$build/win-$arch/tests/windows/compare/compare_faulty.dll" "$work/zip/$arch/"
done
linux_tool="$work/linux/sanvel-compare"
dll_x86="$work/zip/x86/SANVEL.dll"
dll_x64="$work/zip/x64/SANVEL.dll"

passed=0
failed=0
# check NAME EXPECTED_STATUS PATTERN COMMAND...: the command's exit status,
# and a line of its output (standard output and error) matching PATTERN.
check() {
    local name=$1 expected=$2 pattern=$3
    shift 3
    local status=0
    "$@" >"$work/out" 2>&1 </dev/null || status=$?
    if [ "$status" -eq "$expected" ] && grep -qE -- "$pattern" "$work/out"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name (exit $status, expected $expected, looked for: $pattern)"
        head -n 30 "$work/out"
    fi
}
# Every one of the nine functions compared, none differing.
none_differ() {
    local name=$1
    shift
    check "$name" 0 '^GetAlias: [0-9]+ calls, 0 differ$' "$@"
    local summary
    summary=$(grep -E '^[A-Za-z]+: [0-9]+ calls' "$work/out" || true)
    if [ "$(grep -cE ' calls, 0 differ$' <<<"$summary")" -ne 9 ]; then
        failed=$((failed + 1))
        echo "FAILED: $name: not all nine functions compared equal:"$'\n'"$summary"
    fi
}

start=$(date +%s)
none_differ "x86 DLL against x64 DLL, $random random calls" \
    "$linux_tool" "$dll_x86" "$dll_x64" --random "$random" --seed 1
none_differ "Linux module against x64 DLL, $random random calls" \
    "$linux_tool" "$build/SANVEL.so" "$dll_x64" --random "$random" --seed 2
none_differ "Linux module against x86 DLL, $random random calls" \
    "$linux_tool" "$build/SANVEL.so" "$dll_x86" --random "$random" --seed 3
none_differ "Windows x64 tool: x86 DLL against x64 DLL" \
    wine "$work/zip/x64/sanvel-compare.exe" "$dll_x86" "$dll_x64" --random 10000 --seed 4
none_differ "Windows x86 tool: x64 DLL against x86 DLL" \
    wine "$work/zip/x86/sanvel-compare.exe" "$dll_x64" "$dll_x86" --random 10000 --seed 5

printf 'GetFio\t%s\n' 'Ivanov Ivan' 'crash here' 'hang here' 'print here' 'Petrov Petr' >"$work/faults.tsv"
printf 'Lower\tABC\n' >>"$work/faults.tsv"
for arch in x86 x64; do
    check "Windows $arch tool: a DLL that crashes and hangs is named, the rest compared" 1 \
        '^GetFio: 5 calls, 2 differ, 2 crashed$' \
        wine "$work/zip/$arch/sanvel-compare.exe" "$work/zip/$arch/compare_faulty.dll" "$work/zip/$arch/SANVEL.dll" \
        --inputs "$work/faults.tsv" --timeout 4
    grep -q 'module A .*crashed on GetFio.crash here' "$work/out" ||
        { failed=$((failed + 1)); echo "FAILED: the crash of $arch is not named"; }
done
check "Linux tool: a crash in a Windows worker" 1 '^GetFio: 5 calls, 2 differ, 2 crashed$' \
    "$linux_tool" "$build/SANVEL.so" "$work/zip/x86/compare_faulty.dll" --inputs "$work/faults.tsv" --timeout 4
head -c 4096 "$dll_x64" >"$work/damaged.dll"
check "Windows tool: a DLL that does not load" 2 'module B: cannot load .*damaged.dll' \
    wine "$work/zip/x64/sanvel-compare.exe" "$dll_x64" "$work/damaged.dll"
check "Windows tool: a Linux module" 2 'is a Linux module' \
    wine "$work/zip/x64/sanvel-compare.exe" "$dll_x64" "$build/SANVEL.so"

"$linux_tool" --list-calls --random 5000 --seed 6 >"$work/calls-linux.tsv"
for arch in x86 x64; do
    wine "$work/zip/$arch/sanvel-compare.exe" --list-calls --random 5000 --seed 6 >"$work/calls-$arch.tsv" </dev/null
    if cmp -s "$work/calls-linux.tsv" "$work/calls-$arch.tsv"; then
        passed=$((passed + 1)); echo "ok: the same random calls from the Linux and Windows $arch builds"
    else
        failed=$((failed + 1)); echo "FAILED: the Windows $arch build makes other random calls"
    fi
done
stop_wine "$WINEPREFIX"
echo "sanvel-compare under Wine took $(( $(date +%s) - start )) s"
echo "Comparisons: $passed passed, $failed failed"
exit $(( failed > 0 ))
