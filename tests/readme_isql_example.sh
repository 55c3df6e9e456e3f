#!/usr/bin/env bash
# The guide's Cyrillic isql example, taken from README.md and run as it is
# written there (only the server's database name replaced by an embedded
# one), on WIN1251 and UTF8 databases with each edition declared: it prints
# the result the guide says. The same command without its -ch (isql's
# default, NONE) gives what the guide warns of: the terminal's UTF-8 bytes
# reach GetFio as they are, and the initials come back as the first byte of
# each name.
#   tests/readme_isql_example.sh SOURCE_DIR ISQL WORK_DIR
# FIREBIRD names a private root that loads both editions of the build.
set -euo pipefail
source_dir=$1 isql=$2 work=$3
readme="$source_dir/README.md"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# The example: the line of a code block that pipes a GETFIO call into
# isql-fb; what it prints: the first inline code after that block.
command=$(awk '/^```/ { inside = !inside; next } inside && /\| isql-fb / && /GETFIO\(/ { print; exit }' "$readme")
[ -n "$command" ] || { echo "README.md has no code line that pipes GETFIO into isql-fb"; exit 1; }
expected=$(COMMAND=$command awk '
    $0 == ENVIRON["COMMAND"] { found = 1; next }
    found && /^```/ { after = 1; next }
    after && match($0, /`[^`]*`/) { print substr($0, RSTART + 1, RLENGTH - 2); exit }' "$readme")
case "$command" in
    *'localhost:/path/to/db.fdb'*) ;;
    *) echo "the example names no localhost:/path/to/db.fdb: $command"; exit 1 ;;
esac
case "$expected" in
    *[А-я]*) ;;
    *) echo "the result after the example is no Cyrillic text: '$expected'"; exit 1 ;;
esac
# isql's default connection character set: the command without its -ch.
without_charset=$(sed -E 's/ -ch [A-Z0-9_]+//' <<<"$command")
[ "$without_charset" != "$command" ] || { echo "the example gives isql no -ch: $command"; exit 1; }
# GETFIO on the UTF-8 bytes of the example's name: the surname whole (its
# bytes pass through), each initial the first byte of a two-byte letter.
none_result=$'Иванов \xD0.\xD0.'

# The first line isql prints after the column's heading and rule, trailing
# spaces dropped.
value() { awk 'rule { sub(/ +$/, ""); print; exit } /^=+ *$/ { rule = 1 }'; }

failures=0
for charset in WIN1251 UTF8; do
    for script in declare_sanvel.sql declare_sanvel_udr.sql; do
        db="$work/example_${charset}_${script%.sql}.fdb"
        printf "CREATE DATABASE '%s' DEFAULT CHARACTER SET %s;\nINPUT '%s';\nCOMMIT;\n" \
            "$db" "$charset" "$source_dir/sql/$script" >create.sql
        "$isql" -q -bail -i create.sql >/dev/null
        for form in as-written without-charset; do
            line=$command want=$expected
            if [ "$form" = without-charset ]; then line=$without_charset want=$none_result; fi
            line=${line//localhost:\/path\/to\/db.fdb/$db}
            printed=$(env -u ISC_PASSWORD PATH="$(dirname "$isql"):$PATH" bash -c "$line" 2>&1 | value)
            if [ "$printed" != "$want" ]; then
                echo "FAILED: $charset database, $script, $form: printed '$printed', not '$want'"
                failures=$((failures + 1))
            fi
        done
    done
done
[ "$failures" -eq 0 ] && echo "the README's example printed '$expected' in WIN1251 and UTF8 databases, both editions"
exit $((failures > 0))
