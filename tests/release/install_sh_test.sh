#!/usr/bin/env bash
# packaging/install.sh in small server roots of its own (a firebird.conf, a
# plugins folder with an ELF file of this machine's architecture), with a
# kit whose "modules" are copies of a program of this machine:
# - every firebird.conf case of tests/release/udfaccess_cases.txt, through
#   --allow-udf (the exact file expected, the backup, the message, the file
#   mode kept) and --uninstall (the exact file before);
# - twice in a row; two at once, several rounds; a run held up while a
#   second one starts; a lock left by a killed run;
# - a failure after the first rename, which must not say "Nothing was
#   changed"; --uninstall's closing words in each case.
#   tests/release/install_sh_test.sh [WORK]
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=${1:-$(mktemp -d)}
rm -rf "$work"
mkdir -p "$work"
failures=0
failed() { echo "FAILED: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || failed "$what"; }

kit=$work/kit
mkdir -p "$kit/sql"
sed 's/@VERSION@/9.9.9/g' "$here/packaging/install.sh" > "$kit/install.sh"
program=$(type -P true)
cp "$program" "$kit/SANVEL.so"
cp "$program" "$kit/libsanvel_udr.so"
printf 'another build\n' >> "$kit/libsanvel_udr.so"

# new_root DIR: a server root with the given firebird.conf on standard input.
new_root() {
    rm -rf "$1"
    mkdir -p "$1/plugins"
    cp "$program" "$1/plugins/libEngine13.so"
    cat > "$1/firebird.conf"
}
# The root's files other than the lock folder, with their contents' sums.
snapshot() { (cd "$1" && find . | sort && find . -type f -exec cksum {} + | sort); }

echo "-- the firebird.conf cases"
# shellcheck source=tests/release/udfaccess_cases.sh
source "$here/tests/release/udfaccess_cases.sh"
one_case() {
    local number=$1 name=$2 outcome=$3 before=$4 after=$5 root="$work/case $1" output
    new_root "$root" < "$before"
    chmod 0640 "$root/firebird.conf"
    output=$(sh "$kit/install.sh" --allow-udf --root "$root" 2>&1) || failed "$name: install.sh --allow-udf: $output"
    check "$name: firebird.conf as expected" cmp "$after" "$root/firebird.conf"
    check "$name: its mode kept" [ "$(stat -c %a "$root/firebird.conf")" = 640 ]
    case "$outcome" in
        changed)
            check "$name: the file before kept as the backup" cmp -s "$before" "$root/firebird.conf.sanvel-backup"
            check "$name: the change said" grep -q 'UdfAccess now allows the UDF folder' <<<"$output"
            check "$name: the restart asked for" grep -q 'Restart the server for UdfAccess' <<<"$output" ;;
        allowed | full)
            check "$name: no backup" [ ! -e "$root/firebird.conf.sanvel-backup" ]
            check "$name: no restart asked for" eval '! grep -q "Restart the server" <<<"$output"' ;;
    esac
    [ "$outcome" = allowed ] && check "$name: said to allow UDF already" grep -q 'allows the UDF folder already' <<<"$output"
    [ "$outcome" = full ] && check "$name: Full said and left" grep -q 'says UdfAccess = Full.*left as it is' <<<"$output"
    output=$(sh "$kit/install.sh" --uninstall --root "$root" 2>&1) || failed "$name: --uninstall: $output"
    check "$name: firebird.conf as before, after --uninstall" cmp "$before" "$root/firebird.conf"
    check "$name: no file of SANVEL left" [ -z "$(find "$root" -iname '*sanvel*')" ]
    if [ "$outcome" = changed ]; then
        check "$name: --uninstall asks for the restart" grep -q 'Restart the server for the earlier UdfAccess' <<<"$output"
    else
        check "$name: --uninstall asks for no restart" eval '! grep -q "Restart the server" <<<"$output"'
    fi
}
for_each_udfaccess_case "$work/cases" one_case

echo "-- twice in a row"
root=$work/twice
printf 'UdfAccess = Restrict /opt/other\n' | new_root "$root"
cp "$root/firebird.conf" "$work/original"
sh "$kit/install.sh" --allow-udf --root "$root" >/dev/null 2>&1 || failed "twice: the first install.sh"
cp "$root/firebird.conf" "$work/first"
output=$(sh "$kit/install.sh" --allow-udf --root "$root" 2>&1) || failed "twice: the second install.sh: $output"
check "twice: firebird.conf changed once" cmp "$work/first" "$root/firebird.conf"
check "twice: the backup still the original" cmp "$work/original" "$root/firebird.conf.sanvel-backup"
sh "$kit/install.sh" --uninstall --root "$root" >/dev/null 2>&1 || failed "twice: --uninstall"
check "twice: the original back" cmp "$work/original" "$root/firebird.conf"
output=$(sh "$kit/install.sh" --uninstall --root "$root" 2>&1)
check "twice: a second --uninstall refuses" grep -q 'SANVEL was not installed there' <<<"$output"
check "twice: the original still there" cmp "$work/original" "$root/firebird.conf"

echo "-- a second run while one is under way"
# A cp that takes its time holds the first run inside its work.
slow=$work/slow
mkdir -p "$slow"
printf '#!/bin/sh\n%s "$@"\ncase "$*" in *SANVEL.so*) sleep 2 ;; esac\n' "$(command -v cp)" > "$slow/cp"
chmod +x "$slow/cp"
root=$work/held
printf 'UdfAccess = None\n' | new_root "$root"
PATH="$slow:$PATH" sh "$kit/install.sh" --allow-udf --root "$root" > "$work/first.txt" 2>&1 &
first=$!
for _ in $(seq 50); do [ -d "$root/.sanvel-install.lock" ] && break; sleep 0.1; done
before=$(snapshot "$root")
status=0
output=$(sh "$kit/install.sh" --uninstall --root "$root" 2>&1) || status=$?
check "held: the second run refuses (exit code $status)" [ "$status" -eq 1 ]
check "held: it names the first" grep -q "another install.sh (process $first)" <<<"$output"
check "held: it says it changed nothing" grep -q 'Nothing was changed' <<<"$output"
check "held: and did not" [ "$before" = "$(snapshot "$root")" ]
wait "$first" || failed "held: the first run: $(cat "$work/first.txt")"
check "held: the first run installed" cmp -s "$kit/libsanvel_udr.so" "$root/plugins/udr/libsanvel_udr.so"
check "held: the lock gone after it" [ ! -e "$root/.sanvel-install.lock" ]

echo "-- two at once, several rounds"
root=$work/side-by-side
printf '# settings\r\nUdfAccess = Restrict /opt/other\r\n' | new_root "$root"
cp "$root/firebird.conf" "$work/original"
printf '# settings\r\nUdfAccess = Restrict /opt/other;UDF\r\n' > "$work/expected"
for round in 1 2 3 4 5; do
    sh "$kit/install.sh" --allow-udf --root "$root" > "$work/a.txt" 2>&1 &
    a=$!
    sh "$kit/install.sh" --allow-udf --root "$root" > "$work/b.txt" 2>&1 &
    b=$!
    sa=0 sb=0
    wait "$a" || sa=$?
    wait "$b" || sb=$?
    for run in a b; do
        status=$([ "$run" = a ] && echo "$sa" || echo "$sb")
        check "round $round, run $run: installed or refused for the other (exit code $status): $(cat "$work/$run.txt")" \
            eval "[ $status -eq 0 ] || grep -q 'another install.sh' '$work/$run.txt'"
    done
    check "round $round: firebird.conf changed once" cmp "$work/expected" "$root/firebird.conf"
    check "round $round: the backup the original" cmp "$work/original" "$root/firebird.conf.sanvel-backup"
    check "round $round: no half-written file" [ -z "$(find "$root" -name '*.sanvel-new')" ]
    check "round $round: the list names each file once" \
        [ "$(cut -f 1,2 "$root/sanvel-install.txt" | grep -v '^#' | sort | uniq -d)" = "" ]
done
sh "$kit/install.sh" --uninstall --root "$root" >/dev/null 2>&1 || failed "side by side: --uninstall"
check "side by side: the original back" cmp "$work/original" "$root/firebird.conf"
check "side by side: no file of SANVEL left" [ -z "$(find "$root" -iname '*sanvel*')" ]

echo "-- a lock left by a killed run"
root=$work/stale
printf 'UdfAccess = None\n' | new_root "$root"
mkdir "$root/.sanvel-install.lock"
sh -c 'echo $$ > "$1"' sh "$root/.sanvel-install.lock/pid"
before=$(snapshot "$root")
status=0
output=$(sh "$kit/install.sh" --root "$root" 2>&1) || status=$?
check "stale lock: refused (exit code $status)" [ "$status" -eq 1 ]
check "stale lock: said to be left from a killed run" grep -q 'left from an install.sh that was killed' <<<"$output"
check "stale lock: nothing changed" [ "$before" = "$(snapshot "$root")" ]

echo "-- a failure after the first rename"
root=$work/half
printf 'UdfAccess = None\n' | new_root "$root"
# An mv that cannot rename the UDR module into place.
stubborn=$work/stubborn
mkdir -p "$stubborn"
printf '#!/bin/sh\ncase "$*" in *plugins/udr/libsanvel_udr.so) exit 1 ;; esac\nexec %s "$@"\n' "$(command -v mv)" > "$stubborn/mv"
chmod +x "$stubborn/mv"
status=0
output=$(PATH="$stubborn:$PATH" sh "$kit/install.sh" --root "$root" 2>&1) || status=$?
check "half: exit code 1 ($status)" [ "$status" -eq 1 ]
check "half: SANVEL.so was replaced" cmp -s "$kit/SANVEL.so" "$root/UDF/SANVEL.so"
check "half: it does not say nothing was changed: $output" eval '! grep -q "Nothing was changed" <<<"$output"'
check "half: it names what it changed: $output" grep -q "$root/UDF/SANVEL.so, now this kit's" <<<"$output"
check "half: no half-written file left" [ -z "$(find "$root" -name '*.sanvel-new')" ]
sh "$kit/install.sh" --root "$root" >/dev/null 2>&1 || failed "half: install.sh again"
check "half: finished by the next run" cmp -s "$kit/libsanvel_udr.so" "$root/plugins/udr/libsanvel_udr.so"

echo "-- the closing words of --uninstall"
root=$work/closing
printf 'UdfAccess = None\n' | new_root "$root"
sh "$kit/install.sh" --root "$root" >/dev/null 2>&1 || failed "closing: install.sh"
output=$(sh "$kit/install.sh" --uninstall --root "$root" 2>&1) || failed "closing: --uninstall"
check "closing: no claim that databases still declare the functions" eval '! grep -q "Databases still declare" <<<"$output"'
check "closing: where to drop declarations" grep -q 'still declares the functions must drop them with sql/drop_sanvel.sql' <<<"$output"

echo "install.sh: $failures failed"
exit $(( failures > 0 ))
