#!/usr/bin/env bash
# Installs the Debian package on this machine, checks that every file is
# where it belongs and nothing else is installed, runs the SQL suite against
# the installed modules and scripts, then purges the package and checks that
# nothing is left behind. Needs root; the package is purged also when a
# step fails.
#   tests/package_test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "package_test.sh installs a package: run it as root" >&2; exit 1; }
bash "$here/scripts/package.sh" >/dev/null
deb=$(ls "$build"/packages/sanvel_*.deb)
libdir=/usr/lib/x86_64-linux-gnu/firebird/3.0
expected="$libdir/UDF/SANVEL.so
/usr/bin/sanvel-compare
$libdir/plugins/udr/libsanvel_udr.so
/usr/share/sanvel/README.md
/usr/share/sanvel/README.ru.md
/usr/share/sanvel/sql/check_sanvel.sql
/usr/share/sanvel/sql/declare_sanvel.sql
/usr/share/sanvel/sql/declare_sanvel_udr.sql
/usr/share/sanvel/sql/drop_sanvel.sql"

purge() { dpkg --purge sanvel >/dev/null 2>&1 || true; }
trap purge EXIT
conf=/etc/firebird/3.0/firebird.conf
conf_before=$(sha256sum "$conf" 2>/dev/null || true)
dpkg -i "$deb" >/dev/null

failures=0
installed=$(dpkg -L sanvel | while read -r path; do [ -f "$path" ] && echo "$path"; done | sort)
if [ "$installed" != "$(sort <<<"$expected")" ]; then
    echo "FAILED: installed files differ:"; diff <(sort <<<"$expected") <(echo "$installed") || true
    failures=$((failures + 1))
fi
if [ "$(sha256sum "$conf" 2>/dev/null || true)" != "$conf_before" ]; then
    echo "FAILED: installing the package changed $conf"; failures=$((failures + 1))
fi

# The SQL suite, with the server root pointing at the installed folders.
root="$build/package/fbroot-installed"
bash "$here/scripts/fbroot.sh" "$root" "$libdir/UDF" "$libdir/plugins/udr"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target sanvel_sql_tests >/dev/null
if ! (cd "$build/tests/sql" && FIREBIRD="$root" SANVEL_TEST_SQL_DIR=/usr/share/sanvel/sql \
      SANVEL_TEST_UDF_DIR="$libdir/UDF" SANVEL_TEST_UDR_DIR="$libdir/plugins/udr" \
      ./sanvel_sql_tests --gtest_brief=1); then
    failures=$((failures + 1))
fi

# The installed sanvel-compare on the installed module.
if ! /usr/bin/sanvel-compare "$libdir/UDF/SANVEL.so" "$libdir/UDF/SANVEL.so" --random 1000 >/dev/null; then
    echo "FAILED: /usr/bin/sanvel-compare does not find the installed module equal to itself"
    failures=$((failures + 1))
fi

trap - EXIT
dpkg --purge sanvel >/dev/null
if dpkg-query -W sanvel >/dev/null 2>&1 && [ "$(dpkg-query -W -f='${Status}' sanvel)" != "unknown ok not-installed" ]; then
    echo "FAILED: sanvel is still known to dpkg after purge"; failures=$((failures + 1))
fi
while read -r path; do
    if [ -e "$path" ]; then echo "FAILED: $path is left after purge"; failures=$((failures + 1)); fi
done <<<"$expected"
[ -e /usr/share/sanvel ] && { echo "FAILED: /usr/share/sanvel is left after purge"; failures=$((failures + 1)); }

if [ "$failures" -eq 0 ]; then
    echo "Package test: installed, $(wc -l <<<"$expected") files in place, SQL suite passed on them, purged clean."
fi
exit $(( failures > 0 ))
