#!/usr/bin/env bash
# The SQL-level benchmark on one server version: builds the module and the
# benchmark in Release, makes a private server root from the given one
# that allows the module's folder (and the server's own UDF folder, for
# ib_udf, where it has one) and finds the UDR module there, creates an
# embedded WIN1251 database of ROWS people with both editions declared
# (once per server version and size) and prints the per-row tables.
#   bench/sql_bench.sh [ROWS] [REPEATS] [ROOT]      defaults: 1000000 5, Debian's 3.0
# ROOT is an installed server root, or an official runtime from
# scripts/runtimes.sh linux (its VERSION<TAB>ROOT lines name them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rows=${1:-1000000}
repeats=${2:-5}
installed=${3:-${SANVEL_FIREBIRD_ROOT:-/usr/lib/x86_64-linux-gnu/firebird/3.0}}
installed=$(cd "$installed" && pwd)
bash "$here/scripts/deps.sh"
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
build_bench
build=$bench_build

# One private root and one database per server version: a runtime's
# folder is VERSION-PLATFORM/runtime, an installed root is named by its path.
case "$installed" in
    */runtime) label=$(basename "$(dirname "$installed")") ;;
    *) label=installed-$(basename "$installed") ;;
esac
root="$build/fbroot-$label"
SANVEL_FIREBIRD_ROOT="$installed" bash "$here/scripts/fbroot.sh" "$root" "$build"
udf_access="UdfAccess = Restrict $build"
[ -d "$installed/UDF" ] && udf_access="$udf_access;$installed/UDF"
echo "$udf_access" > "$root/firebird.conf"

database="$build/people_${label}_$rows.fdb"
FIREBIRD="$root" LD_LIBRARY_PATH="$root${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    "$build/bench/sanvel_sql_bench" "$database" "$rows" "$repeats" "$here/sql"
