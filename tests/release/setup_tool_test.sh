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
echo "setup tool: $failures failed"
exit $(( failures > 0 ))
