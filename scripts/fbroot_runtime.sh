#!/usr/bin/env bash
# Makes a private Firebird root from one of the pinned official runtimes
# (packaging/firebird-runtimes.txt), fetched once by scripts/runtimes.sh,
# and prints the settings its programs run with, one per line:
#   FIREBIRD=ROOT  LD_LIBRARY_PATH=ROOT  FIREBIRD_LOCK=ROOT/lock
# Use them as in:  env $(scripts/fbroot_runtime.sh 5.0 build/fb50 build) isql-fb ...
# Debian's isql-fb and firebird then run on that runtime's client library
# and engine.
#
#   scripts/fbroot_runtime.sh VERSION ROOT MODULE_DIR [UDR_DIR]
# VERSION: a pinned version or its start (5.0, 5.0.4 or 5.0.4.4).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage="usage: fbroot_runtime.sh VERSION ROOT MODULE_DIR [UDR_DIR]"
wanted=${1:?$usage}
root=${2:?$usage}
module_dir=${3:?$usage}
udr_dir=${4:-$module_dir}

version=$(grep -v '^[[:space:]]*\(#\|$\)' "$here/packaging/firebird-runtimes.txt" |
          grep -F -x -e "$wanted" || true)
if [ -z "$version" ]; then
    version=$(grep -v '^[[:space:]]*\(#\|$\)' "$here/packaging/firebird-runtimes.txt" |
              grep -F -e "$wanted." | head -n 1 || true)
fi
[ -n "$version" ] || { echo "no pinned Firebird runtime $wanted in packaging/firebird-runtimes.txt" >&2; exit 1; }

runtime=$(bash "$here/scripts/runtimes.sh" linux "$version" | cut -f 2)
SANVEL_FIREBIRD_ROOT=$runtime bash "$here/scripts/fbroot.sh" "$root" "$module_dir" "$udr_dir"
root=$(cd "$root" && pwd)
mkdir -p "$root/lock"
printf 'FIREBIRD=%s\nLD_LIBRARY_PATH=%s\nFIREBIRD_LOCK=%s\n' "$root" "$root" "$root/lock"
