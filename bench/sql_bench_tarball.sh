#!/usr/bin/env bash
# The SQL-level benchmark (bench/sql_bench.sh) on a Firebird runtime of the
# runtimes folder (scripts/tarball_runtime.sh): 2.5.9, the legacy edition,
# through its SuperServer on the loopback (it has no embedded engine),
# timing the server process's CPU; the 6.0 snapshot, the UDR edition only,
# embedded (its engine fails legacy UDF calls).
#   bench/sql_bench_tarball.sh 2.5|6.0 [ROWS] [REPEATS]      defaults: 200000 7
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
version=${1:?usage: sql_bench_tarball.sh 2.5|6.0 [ROWS] [REPEATS]}
rows=${2:-200000}
repeats=${3:-7}
bash "$here/scripts/deps.sh"
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
build_bench
build=$bench_build
root=$build/fbroot-tarball-$version
bash "$here/scripts/tarball_runtime.sh" prepare "$version" "$root" "$build"
database=$build/people_tarball-${version}_$rows.fdb
case "$version" in
2.5)
    bash "$here/scripts/tarball_runtime.sh" start "$root"
    trap 'bash "$here/scripts/tarball_runtime.sh" stop "$root"' EXIT
    ISC_USER=SYSDBA ISC_PASSWORD=$(cat "$root/password") SANVEL_BENCH_EDITIONS=legacy \
        SANVEL_BENCH_SERVER_PID=$(cat "$root/fbserver.pid") \
        "$build/bench/sanvel_sql_bench" "$(cat "$root/server"):$database" "$rows" "$repeats" "$here/sql"
    ;;
6.0)
    FIREBIRD=$root LD_LIBRARY_PATH=$root/lib FIREBIRD_LOCK=$root/lock SANVEL_BENCH_EDITIONS=udr \
        "$build/bench/sanvel_sql_bench" "$database" "$rows" "$repeats" "$here/sql"
    ;;
esac
