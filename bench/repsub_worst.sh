#!/usr/bin/env bash
# RepSub's adversarial families on this build and on other builds of the
# module, in PROCESSES runs of sanvel_repsub_worst pinned to one core (CPU,
# default 2), each run interleaving every build; prints for each family the
# median over the runs of each build's time and the ratios of this build
# to each other.
#   bash bench/repsub_worst.sh PROCESSES LABEL=PATH/SANVEL.so ...
# For example, against 7e05a92 and another checkout (see bench/README.md).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
build=$bench_build
processes=${1:?usage: repsub_worst.sh PROCESSES LABEL=PATH ...}
shift
modules=()
for spec in "$@"; do modules+=("--module=$spec"); done
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for ((i = 0; i < processes; i++)); do
    taskset -c "${CPU:-2}" "$build/bench/sanvel_repsub_worst" families "${modules[@]}" --rounds="${ROUNDS:-5}" >>"$out"
done
# Medians over the processes, one row per family, a column per build, then
# this build's ratio to each of the others; and the median time of a
# 5000-byte memcpy, timed in the same runs.
awk -F'\t' '
    { key = $1 SUBSEP $2; n[key]++; v[key, n[key]] = $3
      if ($2 == "memcpy") { copy = key; next }
      if (!($1 in seenFamily)) { seenFamily[$1] = 1; families[++nf] = $1 }
      if (!($2 in seenBuild)) { seenBuild[$2] = 1; builds[++nb] = $2 } }
    function median(key,   i, j, t, a, c) {
        c = n[key]; for (i = 1; i <= c; i++) a[i] = v[key, i]
        for (i = 2; i <= c; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
        return c % 2 ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2 }
    END {
        printf "a copy of 5000 bytes (memcpy): %.4f us\n", median(copy)
        printf "%-22s", "family (us a call)"; for (b = 1; b <= nb; b++) printf "%12s", builds[b]
        for (b = 2; b <= nb; b++) printf "%14s", "this/" builds[b]; printf "\n"
        for (f = 1; f <= nf; f++) {
            printf "%-22s", families[f]
            for (b = 1; b <= nb; b++) { m[b] = median(families[f] SUBSEP builds[b]); printf "%12.3f", m[b] }
            for (b = 2; b <= nb; b++) printf "%14.3f", (m[b] > 0 ? m[1] / m[b] : 0)
            printf "\n" } }' "$out"
