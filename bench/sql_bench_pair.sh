#!/usr/bin/env bash
# The SQL-level benchmark of this build and of another one (a git worktree
# of an earlier commit, say) in one run: ROUNDS rounds, each of which runs
# both builds' bench/sql_bench.sh once (REPEATS runs of each query), the
# order of the two builds alternating from round to round. Prints, for every
# query, the median over the rounds of each build's CPU time per row net of
# the scan, and the ratio of this build to the other.
#   bench/sql_bench_pair.sh OTHER_SOURCE [ROUNDS] [ROWS] [REPEATS] [ROOT]
# defaults: 5 rounds, 200000 rows, 3 repeats, Debian's 3.0. This build's
# benchmark is built in bench/ of its build folder (SANVEL_BENCH_BUILD_DIR),
# the other's in OTHER_SOURCE/build/bench (SANVEL_OTHER_BENCH_BUILD_DIR).
# Set CPUS (e.g. CPUS=5) to pin the runs to those processors with taskset.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: sql_bench_pair.sh OTHER_SOURCE [ROUNDS] [ROWS] [REPEATS] [ROOT]"
other=$(cd "${1:?$usage}" && pwd)
rounds=${2:-5}
rows=${3:-200000}
repeats=${4:-3}
root=${5:-}
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
this_build=$bench_build
other_build=${SANVEL_OTHER_BENCH_BUILD_DIR:-$other/build/bench}
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One build's run: "query<TAB>net us/row" lines of its first table.
run() {
    local source=$1 build=$2
    SANVEL_BENCH_BUILD_DIR="$build" "${pin[@]}" bash "$source/bench/sql_bench.sh" "$rows" "$repeats" $root |
        awk -F'|' '/^\| function/ { exit } /^\| / && NF >= 5 && $4 ~ /[0-9]/ { gsub(/^ +| +$/, "", $2); gsub(/ /, "", $4); print $2 "\t" $4 }'
}

for round in $(seq 1 "$rounds"); do
    if [ $((round % 2)) -eq 1 ]; then order="this other"; else order="other this"; fi
    for which in $order; do
        if [ "$which" = this ]; then run "$here" "$this_build"; else run "$other" "$other_build"; fi \
            >> "$results/$which"
    done
    echo "round $round of $rounds done" >&2
done

# The median of each query's values in a file of "query<TAB>value" lines.
medians() {
    sort -t$'\t' -k1,1 -k2,2g "$1" | awk -F'\t' '
        { values[$1] = values[$1] " " $2; count[$1]++ }
        END { for (q in values) { n = split(substr(values[q], 2), v, " "); print q "\t" v[int((n + 1) / 2)] } }' |
        sort
}
echo
echo "$rounds rounds, $rows rows, $repeats runs of each query per round; medians of CPU us/row net of the scan."
echo
echo "| query | other build | this build | this / other |"
echo "|---|---:|---:|---:|"
join -t$'\t' <(medians "$results/other") <(medians "$results/this") |
    awk -F'\t' '{ printf "| %s | %.3f | %.3f | %.3f |\n", $1, $2, $3, ($2 > 0 ? $3 / $2 : 0) }'
