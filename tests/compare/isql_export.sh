#!/usr/bin/env bash
# The argument rows of the guide's "Before you replace a module", exported
# with isql-fb in a WIN1251 connection from a WIN1251 and a UTF8 database
# (embedded, in the work folder), reach sanvel-compare byte for byte, and
# compare as they should: the module against itself 0 differ, against the
# test build with GetPalata's cut changed exactly the long items.
#   tests/compare/isql_export.sh ISQL SANVEL_COMPARE MODULE CHANGED_MODULE WORK_DIR
set -euo pipefail
isql=$1 tool=$2 module=$3 changed=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

long=$(printf 'x%.0s' $(seq 1 35))
for charset in WIN1251 UTF8; do
    db="$work/people_$charset.fdb"
    # The data, written in UTF-8 and stored in the database's own set.
    cat >create.sql <<SQL
CREATE DATABASE '$db' DEFAULT CHARACTER SET $charset;
CREATE TABLE PERSON (ID INTEGER, FULL_NAME VARCHAR(250), BIRTH_DATE DATE, WARDS VARCHAR(200), WARD SMALLINT);
INSERT INTO PERSON VALUES (1, 'Иванов Иван Иванович', '1960-05-17', 'Палата 1;Палата 2;', 2);
INSERT INTO PERSON VALUES (2, 'Ivanov ', NULL, 'A;$long;', 2);
INSERT INTO PERSON VALUES (3, NULL, '2000-02-29', 'A;;B;', 3);
INSERT INTO PERSON VALUES (4, 'a' || ASCII_CHAR(9) || 'b\c' || ASCII_CHAR(10) || 'Ё' || ASCII_CHAR(13), '1900-01-01', NULL, NULL);
COMMIT;
SQL
    "$isql" -q -bail -ch UTF8 -i create.sql >/dev/null

    # The guide's export, as written there.
    cat >export_fio.sql <<'SQL'
SET HEADING OFF;
OUTPUT fio.tsv;
SELECT CAST('GetFio' || ASCII_CHAR(9)
    || COALESCE(REPLACE(REPLACE(REPLACE(REPLACE(FULL_NAME,
           '\', '\\'), ASCII_CHAR(9), '\t'), ASCII_CHAR(10), '\n'), ASCII_CHAR(13), '\r'), '\N')
    || ASCII_CHAR(9) AS VARCHAR(600))
FROM PERSON;
OUTPUT;
SQL
    cat >export_palata.sql <<'SQL'
SET HEADING OFF;
OUTPUT palata.tsv;
SELECT CAST('GetPalata' || ASCII_CHAR(9) || COALESCE(REPLACE(WARDS, '\', '\\'), '\N')
    || ASCII_CHAR(9) || COALESCE(CAST(WARD AS VARCHAR(6)), '\N') || ASCII_CHAR(9) AS VARCHAR(500))
FROM PERSON;
SELECT 'GetAge' || ASCII_CHAR(9) || COALESCE(CAST(BIRTH_DATE AS VARCHAR(10)), '\N')
    || ASCII_CHAR(9) || '2001-05-17' || ASCII_CHAR(9)
FROM PERSON;
OUTPUT;
SQL
    rm -f fio.tsv palata.tsv  # OUTPUT adds to a file that is there
    "$isql" -q -bail -ch WIN1251 -i export_fio.sql "$db"
    "$isql" -q -bail -ch WIN1251 -i export_palata.sql "$db"

    # The calls the tool reads from the rows, written back in its own form.
    printf 'GetFio\t\xC8\xE2\xE0\xED\xEE\xE2 \xC8\xE2\xE0\xED \xC8\xE2\xE0\xED\xEE\xE2\xE8\xF7\nGetFio\tIvanov \nGetFio\t\\N\nGetFio\ta\\tb\\\\c\\n\xA8\\r\n' >expected_fio.tsv
    "$tool" --list-calls --random 0 --inputs fio.tsv >read_fio.tsv ||
        fail "$charset: sanvel-compare does not read the GetFio rows"
    cmp -s expected_fio.tsv read_fio.tsv || fail "$charset: the GetFio rows do not arrive as stored:
$(diff <(od -c expected_fio.tsv) <(od -c read_fio.tsv) | head -20)"

    status=0
    "$tool" "$module" "$module" --inputs fio.tsv >same.txt || status=$?
    { [ "$status" -eq 0 ] && grep -qx 'GetFio: 4 calls, 0 differ' same.txt; } ||
        fail "$charset: the module against itself: exit $status, $(cat same.txt)"

    status=0
    "$tool" "$module" "$changed" --inputs palata.tsv --out differences.tsv >changed.txt || status=$?
    { [ "$status" -eq 1 ] && grep -qx 'GetPalata: 4 calls, 1 differ' changed.txt &&
      grep -qx 'GetAge: 4 calls, 0 differ' changed.txt; } ||
        fail "$charset: against the changed GetPalata: exit $status, $(cat changed.txt)"
    printf 'GetPalata\tA;%s;\t2\t%s\t%s\n' "$long" "${long:0:30}" "${long:0:29}" >expected_differences.tsv
    cmp -s expected_differences.tsv differences.tsv ||
        fail "$charset: the difference rows: $(cat differences.tsv)"
done
[ "$failures" -eq 0 ] && echo "isql exports of a WIN1251 and a UTF8 database: read as stored, compared as expected"
exit $(( failures > 0 ))
