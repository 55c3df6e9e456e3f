#!/usr/bin/env bash
# The library doing its job: builds SANVEL, creates an embedded WIN1251
# database, declares the nine functions with the shipped script, fills a
# small table of people and prints a report made by the functions in SQL.
#   scripts/demo.sh            work folder: work/ (SANVEL_WORK_DIR to change)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh"
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
work=${SANVEL_WORK_DIR:-$here/work}
mkdir -p "$work"
work=$(cd "$work" && pwd)

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target SANVEL -j "$jobs" >/dev/null
module_dir=$(cd "$build" && pwd)
root="$work/fbroot"
bash "$here/scripts/fbroot.sh" "$root" "$module_dir"

database="$work/people.fdb"
rm -f "$database"
cat > "$work/create.sql" <<SQL
CREATE DATABASE '$database' DEFAULT CHARACTER SET WIN1251;
INPUT '$here/sql/declare_sanvel.sql';
INPUT '$here/examples/people.sql';
SQL
export FIREBIRD="$root"
isql-fb -q -bail -ch UTF8 -i "$work/create.sql"
isql-fb -q -bail -ch UTF8 -i "$here/examples/report.sql" "$database"

cat <<TEXT

The report above comes from SQL: SANVEL.so loaded by Firebird, embedded.
Database: $database
Open it with:
  FIREBIRD=$root isql-fb -ch UTF8 $database
TEXT
