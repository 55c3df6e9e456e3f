#!/usr/bin/env bash
# README.md and README.ru.md give the same commands, file names and SQL:
# their fenced code blocks are the same, block for block, once the comments
# (from "# " or "-- " to the end of a line) are left out, since those are
# written in each guide's language; and the text outside them quotes the
# same inline `code`, each as often, in whatever order the language wants.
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
spans() {  # the inline code of the text outside the blocks, one a line, sorted; line breaks as spaces
    awk '/^[[:space:]]*```/ { inside = !inside; next } !inside { printf "%s ", $0 }' "$1" |
        grep -o '`[^`]*`' | tr -s ' ' | sort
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
if [ "$(spans "$root/README.md")" != "$(spans "$root/README.ru.md")" ]; then
    echo "README.md and README.ru.md quote different inline code (< English, > Russian):"
    diff <(spans "$root/README.md") <(spans "$root/README.ru.md") || true
    exit 1
fi
echo "README.md and README.ru.md: the same $count code blocks and $(spans "$root/README.md" | wc -l) inline codes"
