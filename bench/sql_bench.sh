#!/usr/bin/env bash
# The SQL-level benchmark: builds the module and the benchmark in Release,
# makes a private server root that allows the module's folder and the
# server's own UDF folder (for ib_udf) and finds the UDR module there,
# creates an embedded WIN1251 database of ROWS people with both editions
# declared and prints the per-row table.
#   bench/sql_bench.sh [ROWS] [REPEATS]      defaults: 1000000 5
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
rows=${1:-1000000}
repeats=${2:-5}
bash "$here/scripts/deps.sh"
build=${SANVEL_BENCH_BUILD_DIR:-$here/build/bench}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_BENCH=ON -DSANVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
root="$build/fbroot"
bash "$here/scripts/fbroot.sh" "$root" "$build"
udf_dir=${SANVEL_FIREBIRD_ROOT:-/usr/lib/x86_64-linux-gnu/firebird/3.0}/UDF
echo "UdfAccess = Restrict $(cd "$build" && pwd);$udf_dir" > "$root/firebird.conf"

database="$build/people_$rows.fdb"
if [ ! -f "$database" ]; then
    cat > "$build/create.sql" <<SQL
CREATE DATABASE '$database' DEFAULT CHARACTER SET WIN1251;
INPUT '$here/sql/declare_sanvel.sql';
SQL
    FIREBIRD="$root" isql-fb -q -bail -i "$build/create.sql"
fi
# The UDR edition beside the legacy one, its functions renamed UDR_...
sed 's/CREATE OR ALTER FUNCTION /CREATE OR ALTER FUNCTION UDR_/' "$here/sql/declare_sanvel_udr.sql" > "$build/udr_renamed.sql"
FIREBIRD="$root" isql-fb -q -bail -i "$build/udr_renamed.sql" "$database"
FIREBIRD="$root" "$build/bench/sanvel_sql_bench" "$database" "$rows" "$repeats"
