#!/bin/sh
# SANVEL @VERSION@ for Linux: installs the two modules of this folder into a
# Firebird server's folders, or removes them again.
#
#   sh install.sh [--root DIR] [--allow-udf]   install
#   sh install.sh [--root DIR] --uninstall     remove what install.sh installed
#
# DIR is the server root, the folder that holds firebird.conf: /opt/firebird
# for the Firebird project's installers, /usr/lib/<arch>/firebird/3.0 for
# Debian's and Ubuntu's firebird3.0. Without --root the server is found
# through $FIREBIRD, else in those folders. SANVEL.so goes into DIR/UDF and
# libsanvel_udr.so into DIR/plugins/udr, each written beside its place under
# a temporary name and renamed over the old file: a module the running
# server has loaded keeps working, and the next load takes the new one.
# What was installed is listed in DIR/sanvel-install.txt, with each file's
# checksum, which --uninstall reads to remove exactly that (a file changed
# since is kept and named). firebird.conf is changed only with --allow-udf,
# for the legacy edition: a "UdfAccess = Restrict ..." list gets the UDF
# folder added, "Full" is left alone (and said so), "None" or no setting
# becomes "Restrict UDF"; every other byte of the file stays as it was, and
# the old file is kept as firebird.conf.sanvel-backup.
# One run at a time per server root (the folder DIR/.sanvel-install.lock);
# a second one refuses. Nothing is changed when a check fails.
set -u

version="@VERSION@"
manifest_name=sanvel-install.txt
tab=$(printf '\t')
newline='
'

say() { printf '%s\n' "$*"; }
# What this run has already changed in the server's folders, one a line:
# a failure says it instead of "Nothing was changed".
changed=""
fail() {
    printf 'install.sh: %s\n' "$*" >&2
    if [ -z "$changed" ]; then
        printf 'Nothing was changed.\n' >&2
    else
        printf 'Already changed by this run:\n%s' "$changed" >&2
        printf 'Run install.sh again to finish, or sh install.sh --uninstall to remove what it installed.\n' >&2
    fi
    exit 1
}
usage() {
    say "usage: sh install.sh [--root DIR] [--allow-udf]"
    say "       sh install.sh [--root DIR] --uninstall"
}

# A path as a shell word, for the commands printed.
quoted() {
    case "$1" in
        *[!A-Za-z0-9_./:=@%+-]*) printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")" ;;
        *) printf '%s' "$1" ;;
    esac
}

# The ELF class and machine of a file, as a name; empty for no ELF file.
elf_arch() {
    [ -f "$1" ] || return 0
    magic=$(od -An -tx1 -N4 "$1" 2>/dev/null | tr -d ' \n')
    [ "$magic" = 7f454c46 ] || return 0
    class=$(od -An -tx1 -j4 -N1 "$1" | tr -d ' \n')
    machine=$(od -An -tx1 -j18 -N2 "$1" | tr -d ' \n')
    case "$class:$machine" in
        02:3e00) echo x86_64 ;;
        02:b700) echo aarch64 ;;
        01:0300) echo i386 ;;
        01:2800) echo arm ;;
        02:f300) echo riscv64 ;;
        02:1500) echo ppc64le ;;
        *) echo "unknown (ELF class $class, machine $machine)" ;;
    esac
}

# cksum's checksum and size of a file: whether a file is still the one
# that was installed.
sum_of() { cksum < "$1" | awk '{print $1 "-" $2}'; }

is_server_root() { [ -d "$1" ] && [ -e "$1/firebird.conf" ] && [ -d "$1/plugins" ]; }

# ---- arguments
root=""
action=install
allow_udf=no
while [ $# -gt 0 ]; do
    case "$1" in
        --root) [ $# -ge 2 ] || { usage >&2; fail "--root needs a folder"; }
                root=$2; shift ;;
        --root=*) root=${1#--root=} ;;
        --uninstall) action=uninstall ;;
        --allow-udf) allow_udf=yes ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; fail "unknown argument: $1" ;;
    esac
    shift
done
[ "$action" = uninstall ] && [ "$allow_udf" = yes ] && fail "--allow-udf and --uninstall do not go together"

here=$(cd -- "$(dirname -- "$0")" && pwd) || fail "cannot find the folder of install.sh"
for module in SANVEL.so libsanvel_udr.so; do
    [ -f "$here/$module" ] || fail "$here/$module is missing: unpack the whole tarball and run its install.sh"
done

# ---- the server root
if [ -n "$root" ]; then
    [ -d "$root" ] || fail "$root is no folder"
    is_server_root "$root" || fail "$root is no Firebird server root: it has no firebird.conf and plugins folder (give the folder that holds firebird.conf)"
elif [ -n "${FIREBIRD:-}" ]; then
    is_server_root "$FIREBIRD" || fail "FIREBIRD=$FIREBIRD is no Firebird server root: it has no firebird.conf and plugins folder"
    root=$FIREBIRD
else
    found=""
    count=0
    for candidate in /opt/firebird /usr/lib/*/firebird/3.0; do
        if is_server_root "$candidate"; then
            found="$found$candidate$newline"
            count=$((count + 1))
        fi
    done
    if [ "$count" -eq 0 ]; then
        fail "no Firebird server found in /opt/firebird or /usr/lib/*/firebird/3.0, and FIREBIRD is not set: give the server root, the folder that holds firebird.conf, with --root DIR"
    elif [ "$count" -gt 1 ]; then
        printf 'install.sh: more than one Firebird server here:\n%s' "$found" >&2
        fail "choose one with --root DIR"
    fi
    root=${found%"$newline"}
fi
root=$(cd -- "$root" && pwd) || fail "cannot enter $root"
case "$root" in
    *"$tab"* | *"$newline"*) fail "the server root's name holds a tab or a line break: move it to a plain name" ;;
esac

udf_dir=$root/UDF
udr_dir=$root/plugins/udr
manifest=$root/$manifest_name
conf=$root/firebird.conf

# ---- one run at a time: a folder made atomically, holding the run's pid
lock=$root/.sanvel-install.lock
if ! mkdir -- "$lock" 2>/dev/null; then
    if [ -d "$lock" ]; then
        holder=$(cat -- "$lock/pid" 2>/dev/null || true)
        if [ -n "$holder" ] && kill -0 "$holder" 2>/dev/null; then
            fail "another install.sh (process $holder) is installing into or removing from $root: wait until it ends, then run this again"
        fi
        fail "$lock is left from an install.sh that was killed${holder:+ (process $holder, no longer running)}: check that no install.sh runs, remove it (rm -rf -- $(quoted "$lock")) and run install.sh again"
    fi
    [ -w "$root" ] || fail "no write permission in $root (run install.sh as the user who owns the server's folders, e.g. with sudo)"
    fail "cannot create $lock"
fi
echo $$ > "$lock/pid"
trap 'rm -rf -- "$lock"' EXIT
trap 'exit 130' INT TERM HUP

# ---- the architecture: the modules must match the server's libraries
ours=$(elf_arch "$here/SANVEL.so")
theirs=""
for library in "$root"/plugins/libEngine*.so "$root/plugins/libudr_engine.so" "$root/lib/libfbclient.so.2" \
               "$root/libfbclient.so.2" "$root/bin/firebird"; do
    theirs=$(elf_arch "$library")
    if [ -n "$theirs" ]; then server_library=$library; break; fi
done
[ -n "$theirs" ] || fail "cannot tell the architecture of the server in $root: none of its libraries (plugins/libEngine*.so, plugins/libudr_engine.so, lib/libfbclient.so.2) is there"
if [ "$ours" != "$theirs" ]; then
    fail "these modules are built for $ours, but the server in $root is $theirs ($server_library): take sanvel-$version-linux-$theirs.tar.gz"
fi

# ---- what an interrupted earlier run left behind
for left in "$udf_dir/.SANVEL.so.sanvel-new" "$udr_dir/.libsanvel_udr.so.sanvel-new" "$manifest.sanvel-new"; do
    if [ -e "$left" ]; then
        fail "$left is a half-written file from an interrupted earlier run of install.sh. The server never used it: remove it (rm -f -- $(quoted "$left")) and run install.sh again"
    fi
done
conf_file=""
if [ -e "$conf" ]; then
    conf_file=$(readlink -f -- "$conf" 2>/dev/null || echo "$conf")
    if [ -e "$conf_file.sanvel-new" ]; then
        fail "$conf_file.sanvel-new is a half-written file from an interrupted earlier run of install.sh: remove it (rm -f -- $(quoted "$conf_file.sanvel-new")) and run install.sh again"
    fi
fi

# The folder in which a file can be created: the nearest one that exists.
writable_for() {
    dir=$1
    while [ ! -d "$dir" ]; do dir=$(dirname -- "$dir"); done
    [ -w "$dir" ] || fail "no write permission in $dir (run install.sh as the user who owns the server's folders, e.g. with sudo)"
}

# The lines of the manifest: KIND<TAB>PATH<TAB>CHECKSUM<TAB>BACKUP.
manifest_entries() {
    [ -f "$manifest" ] || return 0
    grep -v '^#' "$manifest" || true
}

# Writes firebird.conf ($1) to standard output with the UDF folder allowed,
# and says on standard error what it did: "changed", "allowed" (every
# UdfAccess setting allows UDF already) or "full" (UdfAccess = Full, which
# allows every folder, left alone). Each UdfAccess setting (not a comment):
# a Restrict list that lacks UDF gets ";UDF" after its last folder, "Full"
# stays, "None" or any other value becomes "Restrict UDF"; with no setting
# at all, "UdfAccess = Restrict UDF" is added at the end. Every other byte
# stays: a byte order mark, CRLF line ends, comments in any encoding, a
# last line without a line end.
allow_udf_folder() {
    if [ -s "$1" ] && [ "$(tail -c 1 -- "$1" | od -An -tx1 | tr -d ' \n')" != 0a ]; then
        final_newline=0
    else
        final_newline=1
    fi
    LC_ALL=C awk -v final_newline="$final_newline" '
        function trim_front(text) { sub(/^[ \t]+/, "", text); return text }
        function trim_back(text) { sub(/[ \t]+$/, "", text); return text }
        function has_udf(list,    items, count, i) {
            count = split(list, items, ";")
            for (i = 1; i <= count; i++) if (trim_back(trim_front(items[i])) == "UDF") return 1
            return 0
        }
        # The setting with UDF allowed; "changes" counts what was changed.
        function allowed(line,    head, rest, cut, comment, value, lead, trail, word, list) {
            head = substr(line, 1, RLENGTH); rest = substr(line, RLENGTH + 1)
            comment = ""
            cut = index(rest, "#")
            if (cut > 0) { comment = substr(rest, cut); rest = substr(rest, 1, cut - 1) }
            value = trim_back(trim_front(rest))
            lead = substr(rest, 1, length(rest) - length(trim_front(rest)))
            trail = substr(rest, length(lead) + length(value) + 1)
            word = tolower(value); sub(/[ \t].*/, "", word)
            if (tolower(value) == "full") { full++; return line }
            if (word == "restrict") {
                list = trim_front(substr(value, 9))
                if (has_udf(list)) return line
                changes++
                return head lead value (list == "" ? " UDF" : ";UDF") trail comment
            }
            changes++
            return head (lead == "" ? " " : lead) "Restrict UDF" trail comment
        }
        {
            line = $0; bom = ""; cr = ""
            if (NR == 1 && substr(line, 1, 3) == "\357\273\277") { bom = substr(line, 1, 3); line = substr(line, 4) }
            if (substr(line, length(line)) == "\r") { cr = "\r"; line = substr(line, 1, length(line) - 1) }
            if (NR == 1) eol = cr "\n"
            if (match(line, /^[ \t]*[Uu][Dd][Ff][Aa][Cc][Cc][Ee][Ss][Ss][ \t]*=/)) { settings++; line = allowed(line) }
            if (NR > 1) printf "\n"
            printf "%s%s%s", bom, line, cr
        }
        END {
            if (NR > 0 && final_newline) printf "\n"
            if (!settings) {
                if (eol == "") eol = "\n"
                if (NR > 0 && !final_newline) printf "%s", eol
                printf "UdfAccess = Restrict UDF%s", eol
                changes++
            }
            print (changes ? "changed" : full ? "full" : "allowed") > "/dev/stderr"
        }' "$1"
}

# ---- removing
if [ "$action" = uninstall ]; then
    [ -f "$manifest" ] || fail "$root has no $manifest_name: SANVEL was not installed there by install.sh, and nothing is removed (remove files installed by other means by hand)"
    writable_for "$root"
    writable_for "$udf_dir"
    writable_for "$udr_dir"
    kept=0
    conf_back=no
    while IFS=$tab read -r kind path sum backup; do
        case "$kind" in
            file)
                # The file that was there before install.sh goes back by a
                # rename over ours, as an install does.
                if [ -e "$path" ] && [ "$(sum_of "$path")" != "$sum" ]; then
                    say "kept: $path has changed since install.sh installed it (someone else's file now)"
                    kept=$((kept + 1))
                elif [ -n "$backup" ] && [ -e "$backup" ]; then
                    mv -f -- "$backup" "$path" && say "put back: $path, the file that was there before"
                elif [ -e "$path" ]; then
                    rm -f -- "$path" && say "removed: $path"
                else
                    say "already gone: $path"
                fi ;;
            conf)
                if [ ! -e "$path" ]; then
                    say "already gone: $path (its form before --allow-udf is in $backup)"
                elif [ "$(sum_of "$path")" != "$sum" ]; then
                    say "kept: $path has changed since --allow-udf set UdfAccess; its form before is in $backup"
                    kept=$((kept + 1))
                elif [ ! -f "$backup" ]; then
                    say "kept: $path, as --allow-udf left it: its form before, $backup, is gone"
                    kept=$((kept + 1))
                elif mv -f -- "$backup" "$path"; then
                    say "put back: $path as it was before --allow-udf"
                    conf_back=yes
                else
                    say "kept: $path, as --allow-udf left it: $backup could not be renamed over it"
                    kept=$((kept + 1))
                fi ;;
        esac
    done < "$manifest"
    # Folders install.sh made, once they are empty.
    while IFS=$tab read -r kind path rest; do
        if [ "$kind" = dir ] && rmdir -- "$path" 2>/dev/null; then say "removed: $path/"; fi
    done < "$manifest"
    rm -f -- "$manifest"
    say "SANVEL is removed from $root$([ "$kept" -gt 0 ] && echo ", $kept changed files kept")."
    [ "$conf_back" = yes ] && say "Restart the server for the earlier UdfAccess setting to take effect."
    say "A database that still declares the functions must drop them with sql/drop_sanvel.sql: without the modules its calls fail."
    exit 0
fi

# ---- installing: every check first
writable_for "$root"
writable_for "$udf_dir"
writable_for "$udr_dir"
if [ "$allow_udf" = yes ]; then
    [ -n "$conf_file" ] && [ -f "$conf_file" ] || fail "$conf is no file"
    writable_for "$(dirname -- "$conf_file")"
    [ -w "$conf_file" ] || fail "no write permission for $conf_file"
fi

# What this run made, taken away again when it fails or is interrupted:
# files (temporaries, and backups until the new list names them) and
# folders, one a line.
staged=""
made_backups=""
created=""
cleanup() {
    printf '%s%s' "$staged" "$made_backups" | while IFS= read -r file; do rm -f -- "$file"; done
    printf '%s' "$created" | while IFS= read -r dir; do rmdir -- "$dir" 2>/dev/null; done
}
trap 'cleanup; exit 130' INT TERM HUP

# The earlier manifest's entries for a path, if install.sh put it there.
# (Through the environment: awk -v would read backslashes in a path as escapes.)
earlier() {
    manifest_entries | SANVEL_KIND=$1 SANVEL_PATH=$2 awk -F "$tab" \
        '$1 == ENVIRON["SANVEL_KIND"] && $2 == ENVIRON["SANVEL_PATH"]' | head -n 1
}

new_manifest="# Installed by SANVEL $version install.sh; sh install.sh --uninstall removes what is listed here.
# KIND<TAB>PATH<TAB>CHECKSUM<TAB>WHAT WAS THERE BEFORE"
for dir in "$udf_dir" "$udr_dir"; do
    if [ ! -d "$dir" ]; then
        mkdir -- "$dir" || { cleanup; fail "cannot create $dir"; }
        created="$dir$newline$created"
        new_manifest="$new_manifest${newline}dir$tab$dir"
    elif [ -n "$(earlier dir "$dir")" ]; then
        new_manifest="$new_manifest${newline}dir$tab$dir"
    fi
done

# Each module is copied beside its place under a temporary name first.
for pair in "SANVEL.so$tab$udf_dir" "libsanvel_udr.so$tab$udr_dir"; do
    module=${pair%%"$tab"*}
    dir=${pair#*"$tab"}
    target=$dir/$module
    temporary=$dir/.$module.sanvel-new
    staged="$staged$temporary$newline"
    cp -- "$here/$module" "$temporary" && chmod 0755 "$temporary" || { cleanup; fail "cannot write $temporary"; }
    backup=""
    previous=$(earlier file "$target")
    if [ -n "$previous" ]; then
        backup=$(printf '%s\n' "$previous" | cut -f 4)
    elif [ -e "$target" ]; then
        # Someone else's file: kept under another name (a hard link, so the
        # running server's copy is untouched) and put back by --uninstall.
        backup=$target.before-sanvel
        if [ ! -e "$backup" ]; then
            ln -- "$target" "$backup" 2>/dev/null || cp -p -- "$target" "$backup" || { cleanup; fail "cannot keep $target as $backup"; }
            made_backups="$made_backups$backup$newline"
        fi
    fi
    new_manifest="$new_manifest${newline}file$tab$target$tab$(sum_of "$temporary")$tab$backup"
done

# firebird.conf, with --allow-udf only: written beside it (a copy that
# keeps its owner and mode, then the new text) and renamed over it; the
# first backup kept.
conf_changed=no
if [ "$allow_udf" = yes ]; then
    conf_temporary=$conf_file.sanvel-new
    staged="$staged$conf_temporary$newline"
    cp -p -- "$conf_file" "$conf_temporary" || { cleanup; fail "cannot write $conf_temporary"; }
    outcome=$(allow_udf_folder "$conf_file" 2>&1 > "$conf_temporary") || { cleanup; fail "cannot write $conf_temporary"; }
    if [ "$outcome" = changed ]; then
        conf_backup=$conf_file.sanvel-backup
        if [ ! -e "$conf_backup" ]; then
            cp -p -- "$conf_file" "$conf_backup" || { cleanup; fail "cannot keep $conf_file as $conf_backup"; }
            made_backups="$made_backups$conf_backup$newline"
        fi
        new_manifest="$new_manifest${newline}conf$tab$conf_file$tab$(sum_of "$conf_temporary")$tab$conf_backup"
        conf_changed=yes
    else
        rm -f -- "$conf_temporary"
        previous=$(earlier conf "$conf_file")
        [ -n "$previous" ] && new_manifest="$new_manifest$newline$previous"
        if [ "$outcome" = full ]; then
            conf_note="$conf_file says UdfAccess = Full, which allows the UDF folder too: left as it is"
        else
            conf_note="$conf_file allows the UDF folder already: left as it is"
        fi
    fi
else
    previous=$(earlier conf "$conf_file")
    [ -n "$previous" ] && new_manifest="$new_manifest$newline$previous"
fi

# The list first, then the renames: an interruption from here on leaves a
# list that --uninstall can still follow. Each step done is in $changed,
# which a failure reports.
staged="$staged$manifest.sanvel-new$newline"
printf '%s\n' "$new_manifest" > "$manifest.sanvel-new" && mv -f -- "$manifest.sanvel-new" "$manifest" ||
    { cleanup; fail "cannot write $manifest"; }
made_backups=""
changed="  $manifest, the list of what install.sh installed$newline"
for module in "$udf_dir/SANVEL.so" "$udr_dir/libsanvel_udr.so"; do
    mv -f -- "$(dirname -- "$module")/.$(basename -- "$module").sanvel-new" "$module" ||
        { cleanup; fail "cannot rename the new $module into place"; }
    changed="$changed  $module, now this kit's$newline"
done
if [ "$conf_changed" = yes ]; then
    mv -f -- "$conf_file.sanvel-new" "$conf_file" || { cleanup; fail "cannot rename the new $conf_file into place"; }
fi
trap 'exit 130' INT TERM HUP

say "SANVEL $version ($ours) is installed into $root:"
say "  $udf_dir/SANVEL.so            legacy UDF edition"
say "  $udr_dir/libsanvel_udr.so     UDR edition"
if [ "$conf_changed" = yes ]; then
    say "  $conf_file: UdfAccess now allows the UDF folder:"
    grep -i '^[[:space:]]*UdfAccess[[:space:]]*=' -- "$conf_file" | tr -d '\r' | sed 's/^/      /'
    say "      (the file before is $conf_file.sanvel-backup)"
elif [ -n "${conf_note:-}" ]; then
    say "  $conf_note"
fi
say "The list of these files is $manifest (sh install.sh --uninstall removes them)."

isql=isql
if [ -x "$root/bin/isql" ]; then isql=$root/bin/isql; elif command -v isql-fb >/dev/null 2>&1; then isql="isql-fb"; fi
say ""
say "Declare the functions in each database that uses them, through the running server"
say "(it asks for SYSDBA's password). UDR edition, no setting needed:"
say "  $(quoted "$isql") -user SYSDBA -fetch_password stdin -i $(quoted "$here/sql/declare_sanvel_udr.sql") localhost:/path/to/db.fdb"
say "Legacy edition, once firebird.conf allows it (sh install.sh --allow-udf) and the server is restarted:"
say "  $(quoted "$isql") -user SYSDBA -fetch_password stdin -i $(quoted "$here/sql/declare_sanvel.sql") localhost:/path/to/db.fdb"
if [ "$conf_changed" = yes ]; then
    say "Restart the server for UdfAccess to take effect (for example systemctl restart firebird-superserver)."
fi
