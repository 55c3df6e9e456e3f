#!/usr/bin/env bash
# The Windows installer's file tool (packaging/setup_tool.cpp), built for
# Linux, against the firebird.conf cases install.sh follows too; and its
# sums, which tell a changed file.
#   tests/release/setup_tool_test.sh C++-COMPILER WORK
set -uo pipefail
compiler=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
tool=$work/sanvel-setup-tool
"$compiler" -std=c++20 -O2 -Wall -Wextra -Werror -o "$tool" "$(dirname "$0")/../../packaging/setup_tool.cpp" || exit 1
# shellcheck source=tests/release/udfaccess_cases.sh
source "$(dirname "$0")/udfaccess_cases.sh"
failures=0
failed() { echo "FAILED: $*"; failures=$((failures + 1)); }
one_case() {
    local name=$2 outcome=$3 before=$4 after=$5 status=0 expected
    rm -f "$work/new"
    "$tool" allow-udf "$before" "$work/new" >/dev/null || status=$?
    case "$outcome" in changed) expected=0 ;; allowed) expected=10 ;; full) expected=11 ;; esac
    [ "$status" -eq "$expected" ] || failed "$name: exit code $status, not $expected"
    if [ "$outcome" = changed ]; then
        cmp "$after" "$work/new" || failed "$name: not the file expected"
    else
        [ ! -e "$work/new" ] || failed "$name: a new file written"
    fi
}
for_each_udfaccess_case "$work/cases" one_case
printf 'one\n' > "$work/a"
printf 'onf\n' > "$work/b"
printf 'one\n\n' > "$work/c"
[ "$("$tool" sum "$work/a")" = "$("$tool" sum "$work/a")" ] || failed "sum: two sums of one file differ"
[ "$("$tool" sum "$work/a")" != "$("$tool" sum "$work/b")" ] || failed "sum: a changed byte not seen"
[ "$("$tool" sum "$work/a" | cut -d: -f1)" = 4 ] || failed "sum: the size is not the first field"
[ "$("$tool" sum "$work/a")" != "$("$tool" sum "$work/c")" ] || failed "sum: an added byte not seen"
"$tool" sum "$work/none" >/dev/null && failed "sum: a missing file has a sum"
# PE headers: "MZ", the header's offset at 0x3C, "PE\0\0" and the machine.
pe() {  # pe FILE OFFSET MACHINE-BYTES
    { printf 'MZ'; head -c 58 /dev/zero; printf "$2"; head -c 64 /dev/zero; printf "PE\\0\\0$3"; head -c 20 /dev/zero; } > "$1"
}
pe "$work/x86.dll" '\x80\0\0\0' '\x4c\x01'
pe "$work/x64.dll" '\x80\0\0\0' '\x64\x86'
pe "$work/arm64.dll" '\x80\0\0\0' '\x64\xaa'
pe "$work/other.dll" '\x80\0\0\0' '\xc4\x01'
pe "$work/beyond.dll" '\x00\x10\0\0' '\x64\x86'
for expected in x86 x64 arm64 "machine 452"; do
    file=$work/${expected%% *}.dll
    [ "$expected" = "machine 452" ] && file=$work/other.dll
    [ "$("$tool" machine "$file")" = "$expected" ] || failed "machine: $(basename "$file") is not $expected"
done
"$tool" machine "$work/beyond.dll" >/dev/null && failed "machine: a header offset beyond the file read"
"$tool" machine "$work/a" >/dev/null && failed "machine: a text file taken for a PE file"
echo "setup tool: $failures failed"
exit $(( failures > 0 ))
