# The firebird.conf cases of udfaccess_cases.txt, for the tests of both
# installers (bash, sourced).
#   for_each_udfaccess_case FOLDER FUNCTION
# calls FUNCTION NUMBER NAME OUTCOME BEFORE AFTER for each case, BEFORE and
# AFTER being files in FOLDER that hold the file before and the file expected.
for_each_udfaccess_case() {
    local folder=$1 function=$2 line name outcome before after number=0
    mkdir -p "$folder"
    while IFS= read -r line; do
        case "$line" in '#'* | '') continue ;; esac
        number=$((number + 1))
        # Split by hand: read would merge the tabs around an empty field.
        name=${line%%$'\t'*} line=${line#*$'\t'}
        outcome=${line%%$'\t'*} line=${line#*$'\t'}
        before=${line%%$'\t'*} after=${line#*$'\t'}
        [ "$after" = "=" ] && after=$before
        printf '%b' "$before" > "$folder/$number.before"
        printf '%b' "$after" > "$folder/$number.after"
        "$function" "$number" "$name" "$outcome" "$folder/$number.before" "$folder/$number.after"
    done < "$(dirname "${BASH_SOURCE[0]}")/udfaccess_cases.txt"
}
