#!/usr/bin/env bash
# README.md and README.ru.md give the same commands, file names and SQL:
# their fenced code blocks are the same, block for block, once the comments
# (from "# " or "-- " to the end of a line) are left out, since those are
# written in each guide's language.
#   tests/readme_code_blocks.sh SOURCE_DIR
set -euo pipefail
root=$(cd "${1:?usage: readme_code_blocks.sh SOURCE_DIR}" && pwd)

blocks() {  # the code blocks of a file, comments left out, each after a line "== block N"
    awk '
        /^[[:space:]]*```/ { if (inside) { inside = 0 } else { inside = 1; printf "== block %d\n", ++n }; next }
        inside {
            sub(/(^|[[:space:]])(#|--) .*$/, "")
            sub(/[[:space:]]+$/, "")
            print
        }' "$1"
}
english=$(blocks "$root/README.md")
russian=$(blocks "$root/README.ru.md")
count=$(grep -c '^== block' <<<"$english" || true)
[ "$count" -ge 10 ] || { echo "only $count code blocks in README.md: the pattern no longer matches"; exit 1; }
if [ "$english" != "$russian" ]; then
    echo "README.md and README.ru.md differ in their code blocks (< English, > Russian):"
    diff <(echo "$english") <(echo "$russian") || true
    exit 1
fi
echo "README.md and README.ru.md: the same $count code blocks"
