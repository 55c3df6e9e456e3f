#!/usr/bin/env bash
# Reads a built SANVEL.dll's or sanvel_udr.dll's export and import
# directories and fails on a wrong module name, a missing or extra export, a
# wrong ordinal, an import that is not a system DLL, or (x86) an export that
# removes its own arguments (stdcall) instead of leaving that to the caller
# (cdecl), the convention the servers call with. sanvel_udr.dll exports the
# UDR plugin entry point alone, by its plain name.
#   tests/check_dll.sh SANVEL.dll|sanvel_udr.dll x86|x64
set -euo pipefail
dll=${1:?usage: check_dll.sh SANVEL.dll|sanvel_udr.dll x86|x64}
arch=${2:?usage: check_dll.sh SANVEL.dll|sanvel_udr.dll x86|x64}
case "$arch" in
    x86) objdump=i686-w64-mingw32-objdump ;;
    x64) objdump=x86_64-w64-mingw32-objdump ;;
    *) echo "unknown architecture $arch" >&2; exit 2 ;;
esac
headers=$("$objdump" -p "$dll")
failures=0
fail() { echo "FAILED: $dll: $*"; failures=$((failures + 1)); }

module=$(basename "$dll")
case "$module" in
    SANVEL.dll)
        exports=(Lower RepSub GetPalata GetHBS GetBrigada GetAgeStr GetAge GetFio GetAlias) ;;
    sanvel_udr.dll)
        exports=(firebird_udr_plugin) ;;
    *) echo "unknown module $module" >&2; exit 2 ;;
esac
name=$(awk '/^Name[ \t]/ { print $NF; exit }' <<<"$headers")
[ "$name" = "$module" ] || fail "module name is '$name', not $module"

# "[   k] Name" rows of the name table; ordinal = k + base.
base=$(sed -n 's/.*Ordinal Base \([0-9]*\).*/\1/p' <<<"$headers")
actual=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
         sed -n 's/^[[:space:]]*\[[[:space:]]*\([0-9]*\)\][[:space:]]*\([A-Za-z_0-9@]*\)$/\1 \2/p' |
         while read -r index export; do echo "$((index + base)) $export"; done | sort -n)
expected=$(for i in "${!exports[@]}"; do echo "$((i + 1)) ${exports[i]}"; done)
[ "$actual" = "$expected" ] || fail "exports differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual") || true)"
addresses=$(sed -n '/Export Address Table -- Ordinal Base/,/^$/p' <<<"$headers" | grep -c 'Export RVA' || true)
[ "$addresses" = "${#exports[@]}" ] || fail "$addresses export addresses, not ${#exports[@]}"

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | sort -u)
while read -r import; do
    case "${import,,}" in
        kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ntdll.dll) ;;
        *) fail "imports $import, which is not a system DLL" ;;
    esac
done <<<"$imports"

if [ "$arch" = x86 ]; then
    for export in "${exports[@]}"; do
        code=$("$objdump" -d --disassemble="_$export" "$dll")
        grep -qE '\sret\s*$' <<<"$code" || fail "$export: no plain ret found"
        if grep -qE '\sret\s+\$' <<<"$code"; then fail "$export pops its arguments: not cdecl"; fi
    done
fi

if [ "$failures" -eq 0 ]; then
    echo "$dll ($arch): module $module, ${#exports[@]} exports by name and ordinal, imports: $(echo $imports)," \
         "$(stat -c %s "$dll") bytes"
fi
exit $(( failures > 0 ))
