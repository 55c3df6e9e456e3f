#!/usr/bin/env bash
# Builds the packages twice from the sources as they are and compares them
# byte for byte (scripts/package.sh; scripts/lib.sh, reproducible_env and
# prefix_map, says what makes them the same):
# - once in the build folder (build/packages made anew; the builds in it
#   brought up to date, as a release does), once from nothing in
#   build/reproducible: another build folder, a later time, and another
#   time zone, locale and umask around the scripts;
# - every file of either build/packages must be in the other and the same;
#   for each one that is not, what differs: the archives' listings (names,
#   modes, owners, times) and, member by member, the bytes (the first
#   differing ones, and the PE or ELF headers that differ);
# - the times the packages record are the last commit's: every member of
#   the tarballs, the Debian package and the zips, and the PE header of
#   every Windows DLL and program in the zip.
#   tests/reproducible_test.sh
# Needs what package.sh needs (it installs it as root). About 95 s on 2
# cores once the build folder's builds are there (the package stage makes
# them), nearly all of it the second build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
bash "$here/scripts/deps.sh" windows arm64 dpkg-dev zip unzip nsis
work=$build/reproducible-test
rm -rf "$work" "$build/reproducible" "$build/packages"
mkdir -p "$work"
failures=0
checks=0
failed() { echo "FAILED: $*"; failures=$((failures + 1)); }
started=$SECONDS

echo "-- first build: $build"
env -u SOURCE_DATE_EPOCH SANVEL_BUILD_DIR="$build" SANVEL_JOBS="$jobs" \
    bash "$here/scripts/package.sh" >"$work/first.log" 2>&1 || { cat "$work/first.log"; exit 1; }
echo "-- second build: $build/reproducible (other folder, time zone, locale and umask)"
(umask 077 && env -u SOURCE_DATE_EPOCH TZ=Pacific/Kiritimati LC_ALL=C SANVEL_BUILD_DIR="$build/reproducible" \
    SANVEL_JOBS="$jobs" bash "$here/scripts/package.sh") >"$work/second.log" 2>&1 || { cat "$work/second.log"; exit 1; }
one=$build/packages
two=$build/reproducible/packages

# What differs between two files of the same name, for the report.
bytes() {  # A B: the number of differing bytes, the first one, the bytes around it
    local count first
    count=$( (cmp -l "$1" "$2" 2>/dev/null || true) | wc -l)
    # cmp: "differ: byte N, line L" (N from 1) or, one a start of the
    # other, "EOF on B after byte N" (the first byte past B's end is N + 1)
    first=$( (cmp "$1" "$2" 2>&1 || true) | sed -n 's/.* byte \([0-9]*\),.*/\1/p;s/.* EOF on .* after byte \([0-9]*\).*/\1 + 1/p')
    first=$(( ${first:-1} ))
    echo "     sizes $(stat -c %s "$1") and $(stat -c %s "$2"), $count bytes differ, the first at offset $((first - 1))"
    local from=$(( first > 17 ? first - 17 : 0 ))
    od -A x -t x1 -j "$from" -N 32 "$1" | head -n 2 | sed 's/^/     first:  /'
    od -A x -t x1 -j "$from" -N 32 "$2" | head -n 2 | sed 's/^/     second: /'
    if objdump -p "$1" >/dev/null 2>&1; then
        diff <(objdump -p "$1" | sed 1,2d) <(objdump -p "$2" | sed 1,2d) | grep '^[<>]' | head -n 8 | sed 's/^/     objdump -p /' || true
    fi
    if readelf -n "$1" >/dev/null 2>&1; then
        diff <(readelf -n "$1") <(readelf -n "$2") | grep '^[<>]' | sed 's/^/     readelf -n /' || true
    fi
}
unpack() {  # ARCHIVE FOLDER
    mkdir -p "$2"
    case "$1" in
        *.tar.gz|*.tar.xz|*.tar.zst) tar -C "$2" -xf "$1" ;;
        *.zip) (cd "$2" && unzip -q "$1") ;;
        *.deb) (cd "$2" && ar x "$1") ;;
    esac
}
listing() {  # ARCHIVE: its members as the archive tool lists them
    case "$1" in
        *.tar.gz|*.tar.xz|*.tar.zst) tar -tvf "$1" --full-time ;;
        *.zip) zipinfo -l -T "$1" | sed '1,2d;$d' ;;
        *.deb) ar tv "$1" ;;
    esac
}
describe() {  # A B DEPTH
    local a=$1 b=$2 name
    name=$(basename "$a")
    case "$name" in
        *.tar.gz|*.tar.xz|*.tar.zst|*.zip|*.deb)
            diff <(listing "$a") <(listing "$b") | grep '^[<>]' | head -n 12 | sed "s/^/   $name listing /" || true
            local ua ub
            ua=$(mktemp -d "$work/a.XXXX"); ub=$(mktemp -d "$work/b.XXXX")
            unpack "$a" "$ua"; unpack "$b" "$ub"
            local member
            (cd "$ua" && find . -type f | LC_ALL=C sort) >"$ua.list"
            (cd "$ub" && find . -type f | LC_ALL=C sort) >"$ub.list"
            diff "$ua.list" "$ub.list" | grep '^[<>]' | sed "s/^/   $name members /" || true
            while read -r member; do
                [ -f "$ub/$member" ] || continue
                cmp -s "$ua/$member" "$ub/$member" && continue
                echo "   $name: ${member#./} differs"
                describe "$ua/$member" "$ub/$member"
            done <"$ua.list"
            if [ -z "$(diff "$ua.list" "$ub.list")" ] && diff -rq "$ua" "$ub" >/dev/null \
               && [ -z "$(diff <(listing "$a") <(listing "$b"))" ]; then
                echo "   $name: the same members, listings and bytes inside: the archive's own headers differ"
                bytes "$a" "$b"
            fi ;;
        *) bytes "$a" "$b" ;;
    esac
}

# BUILD_FOLDER: the installer's files as package.sh gave them to NSIS: name, size, time.
inputs() { (cd "$1/package/windows/setup" && find . -type f -printf '%P %s %TY-%Tm-%Td %TT\n' | LC_ALL=C sort); }

echo "-- byte comparison"
(cd "$one" && ls) >"$work/one.list"
(cd "$two" && ls) >"$work/two.list"
if ! diff "$work/one.list" "$work/two.list" >"$work/names.diff"; then
    failed "the builds made different files:"; sed 's/^/   /' "$work/names.diff"
fi
checks=$((checks + 1))
[ -s "$work/one.list" ] || failed "no packages in $one"
while read -r name; do
    [ -f "$two/$name" ] || continue
    checks=$((checks + 1))
    if cmp -s "$one/$name" "$two/$name"; then
        echo "   same: $name"
    else
        failed "$name differs between the builds"
        describe "$one/$name" "$two/$name"
        if [[ "$name" == *-windows-setup.exe ]]; then
            # The installer's files are inside its compressed block: what
            # went in, with the times NSIS keeps, says more.
            diff <(inputs "$build") <(inputs "$build/reproducible") | grep '^[<>]' | head -n 12 \
                | sed 's/^/   installer input (name, size, time) /' || true
            for file in $(cd "$build/package/windows/setup" && find . -type f | LC_ALL=C sort); do
                cmp -s "$build/package/windows/setup/$file" "$build/reproducible/package/windows/setup/$file" \
                    || echo "   installer input ${file#./} differs in its bytes"
            done
        fi
    fi
done <"$work/one.list"

echo "-- the recorded times are the last commit's"
epoch=$(commit_time)
tar_time=$(date -u -d "@$epoch" '+%F %T')
# A zip entry's (DOS) time holds even seconds only: zip rounds an odd one up.
zip_time=$(date -u -d "@$(( (epoch + 1) / 2 * 2 ))" '+%Y%m%d.%H%M%S')
ar_time=$(LC_ALL=C date -u -d "@$epoch" '+%b %e %H:%M %Y')
times_check() {  # WHAT WANT LINES...: every line's time field must be WANT
    local what=$1 want=$2 lines=$3 others
    checks=$((checks + 1))
    [ -n "$lines" ] || { failed "$what: nothing listed"; return; }
    others=$(grep -vF -- "$want" <<<"$lines" || true)
    [ -z "$others" ] || failed "$what: times other than $want:
$(head -n 5 <<<"$others")"
}
check_pe_time() {  # FILE: the COFF header's time stamp
    local pe stamp
    pe=$(od -A n -t u4 -j 60 -N 4 "$1" | tr -d ' ')
    stamp=$(od -A n -t u4 -j $((pe + 8)) -N 4 "$1" | tr -d ' ')
    checks=$((checks + 1))
    [ "$stamp" = "$epoch" ] || failed "$(basename "$(dirname "$1")")/$(basename "$1"): PE time stamp $stamp, not $epoch"
}
for archive in "$one"/*.tar.gz; do
    times_check "$(basename "$archive")" "$tar_time" "$(TZ=UTC tar -tvf "$archive" --full-time)"
done
for zip in "$one"/*.zip; do
    times_check "$(basename "$zip")" "$zip_time" "$(TZ=UTC zipinfo -l -T "$zip" | sed '1,2d;$d')"
done
for deb in "$one"/*.deb; do
    times_check "$(basename "$deb") (ar)" "$ar_time" "$(TZ=UTC LC_ALL=C ar tv "$deb")"
    rm -rf "$work/deb" && unpack "$deb" "$work/deb"
    for member in "$work"/deb/*.tar.*; do
        times_check "$(basename "$deb") $(basename "$member")" "$tar_time" "$(TZ=UTC tar -tvf "$member" --full-time)"
    done
done
rm -rf "$work/zip" && unpack "$one/sanvel-$(sanvel_version)-windows.zip" "$work/zip"
while read -r pe; do check_pe_time "$pe"; done < <(find "$work/zip" -name '*.dll' -o -name '*.exe')

echo "-- $checks checks, $failures failed ($((SECONDS - started)) s)"
[ "$failures" -eq 0 ]
