#!/usr/bin/env bash
# Every file name that the READMEs (English and Russian), the testing guide,
# the SQL scripts, the install texts or the
# scripts (and the test drivers in tests/) mention is a file of the project (found by its name anywhere in
# the source tree), or one the scripts make, listed below.
#   tests/mentioned_files.sh SOURCE_DIR
set -euo pipefail
root=$(cd "${1:?usage: mentioned_files.sh SOURCE_DIR}" && pwd)
cd "$root"
# Made by the scripts, not kept in the tree: name and the script that writes it.
made="INSTALL.txt scripts/package.sh
INSTALL.ru.txt scripts/package.sh
install_manifest.txt cmake/install_by_rename.cmake
create.sql scripts/demo.sh
sanvel-install.txt packaging/install.sh
export_fio.sql tests/compare/isql_export.sh"

known=$(find . -path ./build -prune -o -path ./.git -prune -o -type f -printf '%f\n' | sort -u)
missing=0
checked=0
for file in README.md README.ru.md TESTING.md bench/README.md sql/*.sql examples/*.sql packaging/* scripts/*.sh tests/*.sh bench/*.sh .ci/run; do
    # A name: letters, digits and _ . - / \ $ { }, ending in a project file type.
    while read -r name; do
        [ -n "$name" ] || continue
        case "$name" in *'$'* | *'{'* | *'}'*) continue ;; esac  # made from a variable
        base=${name##*[/\\]}
        checked=$((checked + 1))
        if grep -qxF "$base" <<<"$known"; then continue; fi
        maker=$(awk -v base="$base" '$1 == base { print $2 }' <<<"$made")
        if [ -n "$maker" ] && grep -qF "$base" "$maker"; then continue; fi
        echo "$file mentions $name, which does not exist"
        missing=$((missing + 1))
    done < <(grep -oE '[A-Za-z0-9_./\\${}-]*[A-Za-z0-9_}-]\.(sql|sh|md|txt|cpp|h|py|cmake|map|def)\b' "$file" || true)
done
[ "$checked" -gt 50 ] || { echo "only $checked names found: the pattern no longer matches"; exit 1; }
[ "$missing" -eq 0 ] && echo "$checked file names mentioned, all exist"
exit $((missing > 0))
