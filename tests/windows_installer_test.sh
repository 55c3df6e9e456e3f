#!/usr/bin/env bash
# Tests the Windows installer (packaging/windows-setup.nsi) under Wine, in a
# fresh 64-bit prefix with official Windows Firebird servers laid out as
# installed ones: 5.0 x64 recorded in the 64-bit registry view, 3.0 x86 in
# the 32-bit view, 4.0 x64 as a named instance recorded with forward
# slashes and a 32-bit fbclient.dll beside its 64-bit server, a recorded
# folder that is gone and one that holds no Firebird, and a 5.0 x86 folder
# that only /SERVER= names. Silent installs (plain, twice, /LEGACY
# /ALLOWUDF, /SERVER= quoted whole or in part), a server that has the DLL
# loaded, a DLL replaced by hand, the SQL case tables through the installed
# DLLs (the Windows SQL test program), arguments it cannot use, two
# installers and two uninstallers at once, the firebird.conf case table
# that install.sh's test runs too (tests/release/udfaccess_cases.txt), and
# the uninstaller, waited for as the README says, which must leave every
# server as it was, and twice.
# Every command line is run through cmd from a batch file, as written: the
# quoting is the installer's to read.
#   tests/windows_installer_test.sh     the DLLs of tests/windows_test.sh, built first when missing
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows nsis xvfb xdotool imagemagick locales
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
export WINEDEBUG=-all
# The installer speaks the language of the Windows it runs on: English here,
# which the report checks read.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
wineserver=/usr/lib/wine/wineserver

# shellcheck source=scripts/windows_roots.sh
source "$here/scripts/windows_roots.sh"
# shellcheck source=scripts/wine_prefix.sh
source "$here/scripts/wine_prefix.sh"
load_windows_runtimes
build_windows_dlls

work=$build/win-installer
rm -rf "$work"
mkdir -p "$work/stage/sql"
for arch in x86 x64; do
    mkdir -p "$work/stage/$arch"
    cp "$build/win-$arch/SANVEL.dll" "$build/win-$arch/sanvel_udr.dll" "$work/stage/$arch/"
done
copy_sql_scripts "$work/stage/sql"
version=$(sanvel_version)
installer=$work/sanvel-$version-windows-setup.exe
bash "$here/scripts/windows_setup.sh" "$work/stage" "$installer" "$version"

export WINEPREFIX=$work/wineprefix
new_wine_prefix x64 "$WINEPREFIX"
drive=$WINEPREFIX/drive_c
instdir="$drive/Program Files/SANVEL"

version_of() { printf '%s\n' "${versions[@]}" | grep "^$1\." | tail -n 1; }
# name: folder under C:, architecture, runtime version
declare -A folder=([fb5]="Program Files/Firebird/Firebird_5_0" [fb4]="Program Files/Firebird/Firebird_4_0"
                   [fb3]="Program Files (x86)/Firebird/Firebird_3_0" [picked]="Servers/Firebird_5_0_x86")
declare -A arch=([fb5]=x64 [fb4]=x64 [fb3]=x86 [picked]=x86)
declare -A release=([fb5]=$(version_of 5) [fb4]=$(version_of 4) [fb3]=$(version_of 3) [picked]=$(version_of 5))
servers=(fb5 fb4 fb3 picked)
for name in "${servers[@]}"; do
    platform=$(wine_platform "${arch[$name]}")
    lay_out_server_root "${release[$name]}" "$platform" "$drive/${folder[$name]}" >/dev/null
    (cd "$drive/${folder[$name]}" && find . | sort) > "$work/$name.files"
    cp "$drive/${folder[$name]}/firebird.conf" "$work/$name.conf"
done
# The 4.0 x64 server with a 32-bit client library in its folder: its own
# firebird.exe decides. (Replaced, not written into: the runtime's files
# are hard links.)
rm "$drive/${folder[fb4]}/fbclient.dll"
cp "$drive/${folder[fb3]}/fbclient.dll" "$drive/${folder[fb4]}/fbclient.dll"
mkdir -p "$drive/Firebird/Empty"
cat > "$work/servers.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\Firebird Project\Firebird Server\Instances]
"DefaultInstance"="C:\\Program Files\\Firebird\\Firebird_5_0\\"
"Firebird_4_0"="C:/Program Files/Firebird/Firebird_4_0/"
"Empty"="C:\\Firebird\\Empty\\"

[HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Firebird Project\Firebird Server\Instances]
"DefaultInstance"="C:\\Program Files (x86)\\Firebird\\Firebird_3_0\\"
"Removed"="C:\\Program Files (x86)\\Firebird\\Removed\\"
REG
"$wine64" regedit /S "$(windows_path "$work/servers.reg")"
"$wineserver" -w

passed=0
failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}
holds() { [ -e "$1" ]; }
lacks() { [ ! -e "$1" ]; }
has_line() { grep -q -- "$1" "$2"; }
no_leftovers() { [ -z "$(find "$drive" -name '*.sanvel-new' -o -name '*.sanvel-old')" ]; }
same_files() { diff <(cd "$drive/${folder[$1]}" && find . | grep -v '^./firebird.log$' | sort) \
                    <({ grep -v '^./firebird.log$' "$work/$1.files"; [ $# -eq 1 ] || printf '%s\n' "${@:2}"; } | sort) >/dev/null; }
dll() { echo "$drive/${folder[$1]}/$2"; }

run=0
# cmd_line LINE: runs LINE through cmd from a batch file, as written; its
# exit code in $status.
cmd_line() {
    run=$((run + 1))
    printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$1" > "$work/run-$run.bat"
    status=0
    "$wine64" cmd /c "$(windows_path "$work/run-$run.bat")" </dev/null || status=$?
}
setup_exe=$(windows_path "$installer")
# setup 'ARGUMENTS': setup.exe with the arguments as written; its report in $report.
setup() {
    rm -f "$instdir/setup.log" "$temp/sanvel-setup.log"
    cmd_line "\"$setup_exe\" $1"
    report=$work/setup-$run.log
    iconv -f UTF-16 -t UTF-8 "$instdir/setup.log" > "$report" 2>/dev/null || : > "$report"
    echo "setup.exe $1 (exit code $status):"
    sed 's/^/  /' "$report"
}
temp="$(find "$drive/users" -mindepth 2 -maxdepth 3 -name Temp ! -path '*/Public/*' | head -n 1)"
uninstall_log="$temp/sanvel-uninstall.log"
# uninstall: uninstall.exe /S, waited for as the README says; its report
# (%TEMP%\sanvel-uninstall.log) in $report.
uninstall() {
    rm -f "$uninstall_log"
    cmd_line 'start /wait "" "C:\Program Files\SANVEL\uninstall.exe" /S _?=C:\Program Files\SANVEL'
    report=$work/uninstall-$run.log
    iconv -f UTF-16 -t UTF-8 "$uninstall_log" > "$report" 2>/dev/null || : > "$report"
    echo "uninstall.exe /S _?= (exit code $status):"
    sed 's/^/  /' "$report"
}

# The SQL case tables through what is installed in one server.
sql_through_installed() {
    local name=$1 edition=$2 output status=0
    mkdir -p "$work/sql-$name"
    output=$(timeout 900 "$(wine_loader "${arch[$name]}")" \
             "$build/win-${arch[$name]}/tests/windows/sanvel_test_sql.exe" \
             "C:\\${folder[$name]//\//\\}" "C:\\Program Files\\SANVEL\\sql" \
             "$(windows_path "$work/sql-$name")" 0 "$edition" </dev/null 2>&1) || status=$?
    "$wineserver" -k 2>/dev/null || true
    echo "$name (${arch[$name]}, ${release[$name]}), ${edition:-both editions}: $(tail -n 1 <<<"$output")"
    [ "$status" -eq 0 ] || { grep FAILED <<<"$output" | head -n 5; return 1; }
}

echo "== setup.exe with arguments it cannot use: exit code 2, nothing changed"
for line in '/S /SERVER=' '/S /SERVER=Firebird_5_0' '/S /SERVER' '/S /LEGACY /ALLOWUDF /SERVERS=C:\Firebird'; do
    setup "$line"
    check "$line: exit code 2 ($status)" [ "$status" -eq 2 ]
    check "$line: the reason in %TEMP%\\sanvel-setup.log" \
        bash -c "iconv -f UTF-16 -t UTF-8 '$temp/sanvel-setup.log' | grep -q 'nothing was changed'"
    check "$line: no installer folder made" lacks "$instdir"
    check "$line: no server touched" lacks "$(dll fb5 plugins/udr/sanvel_udr.dll)"
done

echo "== setup.exe /S: the UDR edition into every recorded server"
setup /S
check "exit code 0" [ "$status" -eq 0 ]
check "fb4, recorded with forward slashes: found" has_line 'Firebird_4_0\\ \[registry' "$report"
check "fb4: its 32-bit fbclient.dll named, not followed" has_line 'client library of another architecture' "$report"
# the 4.0 server's own client library back, for the SQL test program
rm "$drive/${folder[fb4]}/fbclient.dll"
cp -l "${runtime[${release[fb4]}-win64]}/fbclient.dll" "$drive/${folder[fb4]}/fbclient.dll"
for name in fb5 fb4 fb3; do
    check "$name: sanvel_udr.dll of ${arch[$name]}" cmp -s "$(dll "$name" plugins/udr/sanvel_udr.dll)" \
        "$build/win-${arch[$name]}/sanvel_udr.dll"
    check "$name: no legacy DLL" lacks "$(dll "$name" UDF)"
    check "$name: firebird.conf as it was" cmp -s "$(dll "$name" firebird.conf)" "$work/$name.conf"
    check "$name: shown with its architecture and version" \
        has_line "Firebird ${release[$name]%.*}\.[0-9]*, $([ "${arch[$name]}" = x86 ] && echo 32 || echo 64)-bit: C:.${folder[$name]//\//.}" "$report"
done
check "the unrecorded server untouched" lacks "$(dll picked plugins/udr/sanvel_udr.dll)"
check "the gone folder reported" has_line 'Removed\\ .*does not exist' "$report"
check "the folder without Firebird reported" has_line 'Empty\\ .*no Firebird' "$report"
check "no file left beside" no_leftovers
for file in sql/check_sanvel.sql sql/declare_sanvel.sql sql/declare_sanvel_udr.sql sql/drop_sanvel.sql \
            README.md README.ru.md INSTALL.txt INSTALL.ru.txt uninstall.exe; do
    check "installed $file" holds "$instdir/$file"
done
check "registered under Add/Remove Programs" "$wine32" reg query \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\SANVEL' /v UninstallString
"$wineserver" -w
for name in fb5 fb4 fb3; do
    check "$name: the SQL case tables through the installed UDR edition" sql_through_installed "$name" UDR
done

echo "== setup.exe /S /ALLOWUDF again, over the first install: no firebird.conf change without /LEGACY"
setup '/S /ALLOWUDF'
check "exit code 0" [ "$status" -eq 0 ]
check "UdfAccess without the UDF edition reported" has_line 'only together with the UDF edition' "$report"
for name in fb5 fb4 fb3; do
    check "$name: firebird.conf as it was" cmp -s "$(dll "$name" firebird.conf)" "$work/$name.conf"
done
check "the list names each server once" [ "$(tr -d '\0' < "$instdir/installed.ini" | grep -c '^Folder=')" -eq 3 ]
check "no file left beside" no_leftovers
for name in fb5 fb4 fb3; do
    check "$name: sanvel_udr.dll of ${arch[$name]}" cmp -s "$(dll "$name" plugins/udr/sanvel_udr.dll)" \
        "$build/win-${arch[$name]}/sanvel_udr.dll"
done

echo "== setup.exe /S /LEGACY while the 5.0 server has sanvel_udr.dll loaded"
rm -f "$work/stop"
"$wine64" "$build/win-x64/tests/windows/sanvel_hold_dll.exe" "C:\\${folder[fb5]//\//\\}\\plugins\\udr\\sanvel_udr.dll" \
    "$(windows_path "$work/stop")" > "$work/hold.out" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q loaded "$work/hold.out" 2>/dev/null && break; sleep 0.1; done
setup '/S /LEGACY'
check "exit code 2" [ "$status" -eq 2 ]
check "the DLL in use reported" has_line 'sanvel_udr.dll (error 32)' "$report"
check "the 5.0 server left as it was: no legacy DLL" lacks "$(dll fb5 UDF)"
check "the 5.0 server left as it was: its sanvel_udr.dll" cmp -s "$(dll fb5 plugins/udr/sanvel_udr.dll)" \
    "$build/win-x64/sanvel_udr.dll"
for name in fb4 fb3; do
    check "$name: SANVEL.dll of ${arch[$name]}" cmp -s "$(dll "$name" UDF/SANVEL.dll)" "$build/win-${arch[$name]}/SANVEL.dll"
    check "$name: firebird.conf as it was, without /ALLOWUDF" cmp -s "$(dll "$name" firebird.conf)" "$work/$name.conf"
done
check "no file left beside" no_leftovers
touch "$work/stop"
wait "$holder" || true
"$wineserver" -w

echo "== setup.exe /S /SERVER=folder"
setup '/S /SERVER=C:\Firebird\Empty'
check "a folder without Firebird: exit code 2" [ "$status" -eq 2 ]
check "a folder without Firebird: reported" has_line 'Empty\\ .*no Firebird' "$report"
check "a folder without Firebird: nothing made there" [ -z "$(ls -A "$drive/Firebird/Empty")" ]
# quoted whole, with a separator at the end: "/SERVER=C:\Servers\Firebird_5_0_x86\"
setup "/S \"/SERVER=C:\\${folder[picked]//\//\\}\\\""
check "exit code 0" [ "$status" -eq 0 ]
check "the named server has sanvel_udr.dll of x86" cmp -s "$(dll picked plugins/udr/sanvel_udr.dll)" \
    "$build/win-x86/sanvel_udr.dll"
check "only the named server" [ "$(grep -c '^Firebird ' "$report")" -eq 1 ]
check "the 5.0 x64 server not touched" lacks "$(dll fb5 UDF)"
check "picked: the SQL case tables through the installed UDR edition" sql_through_installed picked UDR

echo "== setup.exe /S /LEGACY /ALLOWUDF when the 5.0 server's sanvel_udr.dll was replaced by hand"
older=$work/sanvel_udr-older.dll
{ cat "$build/win-x64/sanvel_udr.dll"; echo older; } > "$older"
cp "$older" "$(dll fb5 plugins/udr/sanvel_udr.dll)"
setup '/S /LEGACY /ALLOWUDF "/SERVER=C:\Program Files\Firebird\Firebird_5_0"'
check "exit code 2" [ "$status" -eq 2 ]
check "the file not replaced is named" has_line 'Not installed by this installer.*Firebird_5_0.plugins.udr.sanvel_udr.dll' "$report"
check "the hand-made sanvel_udr.dll kept" cmp -s "$(dll fb5 plugins/udr/sanvel_udr.dll)" "$older"
check "no legacy DLL, nor the UDF folder made for it" lacks "$(dll fb5 UDF)"
check "firebird.conf as it was" cmp -s "$(dll fb5 firebird.conf)" "$work/fb5.conf"
cp "$build/win-x64/sanvel_udr.dll" "$(dll fb5 plugins/udr/sanvel_udr.dll)"

echo "== setup.exe /S /LEGACY /ALLOWUDF when the 5.0 server's firebird.conf cannot be replaced"
# A folder where firebird.conf would be put aside: the last rename fails,
# and what went before is undone.
mkdir -p "$(dll fb5 firebird.conf.sanvel-old)/in-the-way"
setup '/S /LEGACY /ALLOWUDF'
check "exit code 2" [ "$status" -eq 2 ]
check "the failed rename reported" has_line 'Could not replace .*Firebird_5_0.firebird.conf' "$report"
check "sanvel_udr.dll as it was" cmp -s "$(dll fb5 plugins/udr/sanvel_udr.dll)" "$build/win-x64/sanvel_udr.dll"
check "no legacy DLL, nor the UDF folder made for it" lacks "$(dll fb5 UDF)"
check "firebird.conf as it was" cmp -s "$(dll fb5 firebird.conf)" "$work/fb5.conf"
check "no backup left" lacks "$(dll fb5 firebird.conf.sanvel-backup)"
check "no new file left" [ -z "$(find "$drive/${folder[fb5]}" -name '*.sanvel-new')" ]
rm -r "$(dll fb5 firebird.conf.sanvel-old)"

echo "== two setup.exe /S /LEGACY /ALLOWUDF at once, three rounds"
for round in 1 2 3; do
    printf '@start "" /wait "%s" /S /LEGACY /ALLOWUDF\r\n' "$setup_exe" > "$work/one.bat"
    "$wine64" cmd /c "$(windows_path "$work/one.bat")" </dev/null & first=$!
    "$wine64" cmd /c "$(windows_path "$work/one.bat")" </dev/null & second=$!
    wait "$first" || true
    wait "$second" || true
    check "round $round: the list names each server once" \
        [ "$(tr -d '\0' < "$instdir/installed.ini" | grep '^Folder=' | sort | uniq -d)" = "" ]
    check "round $round: the list names all four" [ "$(tr -d '\0' < "$instdir/installed.ini" | grep -c '^Folder=')" -eq 4 ]
    check "round $round: no file left beside" no_leftovers
    for name in fb5 fb4 fb3; do
        check "round $round, $name: firebird.conf changed once" \
            [ "$(grep -c '^UdfAccess' "$(dll "$name" firebird.conf)")" -eq 1 ]
        check "round $round, $name: the backup the original" cmp -s "$(dll "$name" firebird.conf.sanvel-backup)" "$work/$name.conf"
    done
done

echo "== setup.exe /S /LEGACY /ALLOWUDF once more"
setup '/S /LEGACY /ALLOWUDF'
check "exit code 0" [ "$status" -eq 0 ]
for name in fb5 fb4 fb3; do
    check "$name: SANVEL.dll of ${arch[$name]}" cmp -s "$(dll "$name" UDF/SANVEL.dll)" "$build/win-${arch[$name]}/SANVEL.dll"
    check "$name: firebird.conf backed up" cmp -s "$(dll "$name" firebird.conf.sanvel-backup)" "$work/$name.conf"
    check "$name: UdfAccess = Restrict UDF" has_line '^UdfAccess = Restrict UDF' "$(dll "$name" firebird.conf)"
    check "$name: the rest of firebird.conf kept" \
        diff <(grep -v 'UdfAccess\|SANVEL' "$work/$name.conf" | tr -d '\r' | grep -v '^$') \
             <(grep -v 'UdfAccess\|SANVEL' "$(dll "$name" firebird.conf)" | tr -d '\r' | grep -v '^$')
done
check "no file left beside" no_leftovers
for name in fb5 fb4 fb3; do
    check "$name: the SQL case tables through the installed legacy edition" sql_through_installed "$name" legacy
done
setup '/S /LEGACY /ALLOWUDF'
check "again: exit code 0" [ "$status" -eq 0 ]
check "again: firebird.conf changed once" [ "$(grep -c '^UdfAccess' "$(dll fb3 firebird.conf)")" -eq 1 ]
check "again: the backup still the original" cmp -s "$(dll fb3 firebird.conf.sanvel-backup)" "$work/fb3.conf"

echo "== a recorded server whose files are of two architectures: skipped, exit code 2"
lay_out_server_root "$(version_of 5)" win64 "$drive/Firebird/Mixed" >/dev/null
# a 64-bit firebird.exe (the runtimes ship none: any 64-bit program serves)
# beside a 32-bit engine
rm "$drive/Firebird/Mixed/plugins/engine13.dll"
cp "$drive/${folder[picked]}/plugins/engine13.dll" "$drive/Firebird/Mixed/plugins/engine13.dll"
cp "$build/win-x64/tests/windows/sanvel_hold_dll.exe" "$drive/Firebird/Mixed/firebird.exe"
printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances]\r\n"Mixed"="C:\\\\Firebird\\\\Mixed"\r\n' > "$work/mixed.reg"
"$wine64" regedit /S "$(windows_path "$work/mixed.reg")"
"$wineserver" -w
setup '/S'
check "exit code 2" [ "$status" -eq 2 ]
check "the two architectures reported" has_line 'Mixed\\ .*two architectures.*firebird.exe: x64.*x86' "$report"
check "nothing installed there" lacks "$drive/Firebird/Mixed/plugins/udr/sanvel_udr.dll"
"$wine64" reg delete 'HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances' /v Mixed /f >/dev/null 2>&1
"$wineserver" -w
rm -rf "$drive/Firebird/Mixed"

echo "== uninstall.exe /S while the 3.0 server has SANVEL.dll loaded, after firebird.conf of 4.0 was edited"
echo '# edited by the administrator' >> "$(dll fb4 firebird.conf)"
cp "$(dll fb4 firebird.conf)" "$work/fb4.edited"
rm -f "$work/stop"
"$wine32" "$build/win-x86/tests/windows/sanvel_hold_dll.exe" "C:\\${folder[fb3]//\//\\}\\UDF\\SANVEL.dll" \
    "$(windows_path "$work/stop")" > "$work/hold.out" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q loaded "$work/hold.out" 2>/dev/null && break; sleep 0.1; done
uninstall
check "reported unfinished" has_line 'Some servers still have SANVEL' "$report"
check "the 3.0 server keeps all of it" holds "$(dll fb3 plugins/udr/sanvel_udr.dll)"
check "the 3.0 server keeps its changed firebird.conf" has_line '^UdfAccess = Restrict UDF' "$(dll fb3 firebird.conf)"
check "the list keeps the 3.0 server alone" [ "$(tr -d '\0' < "$instdir/installed.ini" | grep -c '^Folder=')" -eq 1 ]
for name in fb5 picked; do
    check "$name: as before the installs" same_files "$name"
    check "$name: the original firebird.conf" cmp -s "$(dll "$name" firebird.conf)" "$work/$name.conf"
done
check "fb4: the edited firebird.conf left" cmp -s "$(dll fb4 firebird.conf)" "$work/fb4.edited"
check "fb4: the original kept beside it" cmp -s "$(dll fb4 firebird.conf.sanvel-backup)" "$work/fb4.conf"
check "fb4: nothing else of ours" same_files fb4 ./firebird.conf.sanvel-backup
touch "$work/stop"
wait "$holder" || true
"$wineserver" -w

echo "== uninstall.exe /S once the 3.0 server is stopped"
uninstall
check "exit code 0" [ "$status" -eq 0 ]
check "reported done" has_line '^Done' "$report"
check "the restart asked for" has_line 'Restart the servers whose firebird.conf was put back' "$report"
check "fb3: as before the installs" same_files fb3
check "fb3: the original firebird.conf" cmp -s "$(dll fb3 firebird.conf)" "$work/fb3.conf"
check "the installer's folder holds uninstall.exe alone" [ "$(ls -A "$instdir")" = uninstall.exe ]
check "which the report says" has_line 'uninstall.exe ran in place' "$report"
check "no longer under Add/Remove Programs" eval "! '$wine32' reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SANVEL' >/dev/null 2>&1"
check "no file left beside" no_leftovers
cp "$(dll fb4 firebird.conf)" "$work/fb4.after"
uninstall
check "again: exit code 0" [ "$status" -eq 0 ]
for name in fb5 fb3 picked; do
    check "again, $name: as before the installs" same_files "$name"
    check "again, $name: the original firebird.conf" cmp -s "$(dll "$name" firebird.conf)" "$work/$name.conf"
done
check "again, fb4: firebird.conf untouched" cmp -s "$(dll fb4 firebird.conf)" "$work/fb4.after"
rm -rf "$instdir"

echo "== the firebird.conf cases (tests/release/udfaccess_cases.txt), /SERVER= written each way"
# shellcheck source=tests/release/udfaccess_cases.sh
source "$here/tests/release/udfaccess_cases.sh"
declare -A case_name case_outcome
arguments=""
lay_case() {
    local number=$1 folder="$drive/Cases/case $1" form
    case_name[$1]=$2 case_outcome[$1]=$3
    lay_out_server_root "$(version_of 5)" win64 "$folder" >/dev/null
    cp "$4" "$folder/firebird.conf"
    # /SERVER= quoted whole or in part, with forward or back slashes and
    # a separator at the end or none
    case $((number % 4)) in
        0) form="\"/SERVER=C:\\Cases\\case $number\"" ;;
        1) form="/SERVER=\"C:/Cases/case $number/\"" ;;
        2) form="\"/SERVER=C:\\Cases\\case $number\\\"" ;;
        3) form="/SERVER=\"C:\\Cases\\case $number\"" ;;
    esac
    arguments="$arguments $form"
}
for_each_udfaccess_case "$work/cases" lay_case
# a read-only firebird.conf stays read-only
chmod a-w "$drive/Cases/case 1/firebird.conf"
# as a run stopped between its renames and its record leaves a server: this
# installer's DLL in place, in no record; taken as its own, and recorded
mkdir -p "$drive/Cases/case 3/plugins/udr"
cp "$build/win-x64/sanvel_udr.dll" "$drive/Cases/case 3/plugins/udr/sanvel_udr.dll"
setup "/S /LEGACY /ALLOWUDF$arguments"
check "exit code 0" [ "$status" -eq 0 ]
for number in "${!case_name[@]}"; do
    name=${case_name[$number]} conf="$drive/Cases/case $number/firebird.conf"
    check "$name: firebird.conf as expected" cmp "$work/cases/$number.after" "$conf"
    check "$name: installed" cmp -s "$drive/Cases/case $number/UDF/SANVEL.dll" "$build/win-x64/SANVEL.dll"
    case ${case_outcome[$number]} in
        changed) check "$name: the backup the file before" cmp -s "$work/cases/$number.before" "$conf.sanvel-backup" ;;
        *) check "$name: no backup" lacks "$conf.sanvel-backup" ;;
    esac
    [ "${case_outcome[$number]}" = full ] && check "$name: Full said and left" has_line "Full allows the UDF folder as well.*case $number" "$report"
    [ "${case_outcome[$number]}" = allowed ] && check "$name: said to allow UDF already" has_line "allows the UDF folder already.*case $number" "$report"
done
check "a read-only firebird.conf stays read-only" [ -z "$(find "$drive/Cases/case 1/firebird.conf" -perm /222)" ]
check "the installed guides, English and Russian" cmp -s "$instdir/INSTALL.ru.txt" <(sed "s/@VERSION@/$version/" "$here/packaging/windows-setup-install.ru.txt")
# a server folder that is gone by the time of the uninstall; the plain
# uninstall.exe /S twice in a row, each returning at once while its copy
# runs on: the second waits for the first, and finds nothing left to do
rm -rf "$drive/Cases/case 2"
rm -f "$uninstall_log"
"$wine32" "$instdir/uninstall.exe" /S </dev/null || true
"$wine32" "$instdir/uninstall.exe" /S </dev/null || true
"$wineserver" -w
report=$work/uninstall-twice.log
iconv -f UTF-16 -t UTF-8 "$uninstall_log" > "$report" 2>/dev/null || : > "$report"
echo "uninstall.exe /S, twice:"
sed 's/^/  /' "$report"
check "twice: both ran" [ "$(grep -c 'removing what was installed' "$report")" -eq 2 ]
check "twice: nothing failed" eval "! grep -q 'Could not\|Some servers' '$report'"
check "the folder gone reported as gone" has_line 'server folder is gone.*case 2' "$report"
check "the installer's folder is gone" lacks "$instdir"
for number in "${!case_name[@]}"; do
    [ "$number" = 2 ] && continue
    check "${case_name[$number]}: firebird.conf as before, after the uninstall" \
        cmp "$work/cases/$number.before" "$drive/Cases/case $number/firebird.conf"
    check "${case_name[$number]}: no SANVEL file left" [ -z "$(find "$drive/Cases/case $number" -iname '*sanvel*')" ]
    [ "$number" = 3 ] && check "${case_name[$number]}: the DLL an interrupted run left, taken and removed" \
        lacks "$drive/Cases/case 3/plugins/udr/sanvel_udr.dll"
done
"$wineserver" -k 2>/dev/null || true

echo "== every page in English and in Russian, as screenshots (under Xvfb)"
# For the eye: $work/screens/LANGUAGE-N-PAGE.png; each must show a new
# window. In English up to the directory page and cancelled; in Russian
# installed through the pages and uninstalled through the uninstaller's.
# More recorded servers than the list shows at once, so that it scrolls.
{
    printf 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Firebird Project\\Firebird Server\\Instances]\r\n'
    for number in 3 4 5 6 7 8 9 10; do printf '"Case %s"="C:\\\\Cases\\\\case %s"\r\n' "$number" "$number"; done
} > "$work/cases.reg"
"$wine64" regedit /S "$(windows_path "$work/cases.reg")"
"$wineserver" -w
screens=$work/screens
mkdir -p "$screens"
# A Russian Windows: Wine takes its language from the C library's locale,
# made here in a folder of the test's own.
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" 2>/dev/null || mkdir -p "$work/locale"
exec 4< <(exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>&1 2>/dev/null)
xvfb=$!
read -r -t 30 display <&4 || display=""
# shot NAME [STILL]: once the screen shows something new and holds still
# for STILL more looks half a second apart (4 by default: the servers page
# draws for a while as it reads the servers' files; 1 where a blinking
# caret never lets it hold still), saved as NAME.png; it must be new and
# show a window (more than a few colours).
last_shot=""
shot() {
    local sum="" previous="" colours=0 still=0 needed=${2:-4}
    for _ in $(seq 80); do
        sleep 0.5
        import -display ":$display" -window root "$screens/next.png" 2>/dev/null || continue
        sum=$(md5sum < "$screens/next.png")
        colours=$(convert "$screens/next.png" -format '%k' info: 2>/dev/null || echo 0)
        if [ "$sum" = "$previous" ]; then still=$((still + 1)); else still=0; fi
        [ "$sum" != "$last_shot" ] && [ "$still" -ge "$needed" ] && [ "$colours" -gt 8 ] && break
        previous=$sum
    done
    mv "$screens/next.png" "$screens/$1.png"
    check "screenshot $1 shows a new window" test "$colours" -gt 8 -a "$sum" != "$last_shot"
    last_shot=$sum
}
# The pages are centred on the 1024x768 screen: their buttons are where
# they are in every language (Next 624,539; Cancel 709,539).
click() { DISPLAY=":$display" xdotool mousemove "$1" "$2" click 1; }
if [ -n "$display" ]; then
    for language in en ru; do
        locale=$([ "$language" = ru ] && echo ru_RU.UTF-8 || echo C.UTF-8)
        DISPLAY=":$display" LOCPATH="$work/locale" LANG=$locale LC_ALL=$locale "$wine32" "$installer" </dev/null >/dev/null 2>&1 &
        gui=$!
        shot "$language-1-language"
        click 517 432
        shot "$language-2-welcome"
        click 624 539
        shot "$language-3-components"
        # each component chosen in turn, with its description
        for row in 2 3; do
            click 500 $((348 + 16 * row))
            shot "$language-3-components-$row"
        done
        click 624 539
        shot "$language-4-servers"
        click 624 539
        shot "$language-5-directory" 1
        if [ "$language" = en ]; then
            # not Install: Cancel, and Yes to the question
            click 709 539
            shot "$language-6-cancel"
            DISPLAY=":$display" xdotool key Return
            wait "$gui" || true
        else
            # Install (the UDF edition and UdfAccess chosen above), its
            # report, the last page; then the uninstaller's two pages
            click 624 539
            shot "$language-6-installing"
            click 624 539
            shot "$language-7-finish"
            click 624 539
            wait "$gui" || true
            check "through the pages: sanvel_udr.dll of x64 into the 5.0 server" \
                cmp -s "$(dll fb5 plugins/udr/sanvel_udr.dll)" "$build/win-x64/sanvel_udr.dll"
            check "through the pages: SANVEL.dll of x86 into the 3.0 server" \
                cmp -s "$(dll fb3 UDF/SANVEL.dll)" "$build/win-x86/SANVEL.dll"
            check "through the pages: UdfAccess set in the 3.0 server" \
                has_line '^UdfAccess = Restrict UDF' "$(dll fb3 firebird.conf)"
            DISPLAY=":$display" LOCPATH="$work/locale" LANG=$locale LC_ALL=$locale \
                "$wine32" "$instdir/uninstall.exe" </dev/null >/dev/null 2>&1 || true
            shot "$language-8-uninstall"
            click 624 539
            shot "$language-9-uninstalled"
            click 624 539
            "$wineserver" -w
        fi
        "$wineserver" -k 2>/dev/null || true
    done
    kill "$xvfb" 2>/dev/null || true
    for name in fb5 fb3; do
        check "$name: as before, after the install and the uninstall through the pages" same_files "$name"
        check "$name: the original firebird.conf, after the pages" cmp -s "$(dll "$name" firebird.conf)" "$work/$name.conf"
    done
    check "fb4: its firebird.conf, after the pages" cmp -s "$(dll fb4 firebird.conf)" "$work/fb4.after"
else
    failed=$((failed + 1))
    echo "FAILED: Xvfb did not start"
fi
check "the pages left no installer folder" lacks "$instdir"

echo "Windows installer: $passed passed, $failed failed"
exit $(( failed > 0 ))
