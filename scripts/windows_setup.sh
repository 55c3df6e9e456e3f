#!/usr/bin/env bash
# Builds the Windows installer (packaging/windows-setup.nsi) with NSIS from
# a folder laid out as the Windows zip (x86\ and x64\ with both DLLs each,
# sql\); the guides README.md and README.ru.md come from the sources, and
# so do the INSTALL.txt and INSTALL.ru.txt the installer puts beside the
# scripts (packaging/windows-setup-install*.txt, written for what the
# installer did, not for the zip), and its file tool
# (packaging/setup_tool.cpp, built here for 32-bit Windows, which every
# Windows the installer runs on can run).
# NSIS keeps each file's modification time (SetDateSave) and gives it back
# to the file it unpacks: every file of STAGE is given the time
# SOURCE_DATE_EPOCH first (scripts/lib.sh, reproducible_env), so that the
# installer of one commit is the same byte for byte, and the DLLs, scripts
# and guides it installs have the commit's time, not the build's.
#   scripts/windows_setup.sh STAGE OUTPUT.exe VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
stage=${1:?usage: windows_setup.sh STAGE OUTPUT.exe VERSION}
output=${2:?usage: windows_setup.sh STAGE OUTPUT.exe VERSION}
version=${3:?usage: windows_setup.sh STAGE OUTPUT.exe VERSION}
bash "$here/scripts/deps.sh" windows nsis
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
reproducible_env
cp "$here/README.md" "$here/README.ru.md" "$stage/"
sed "s/@VERSION@/$version/" "$here/packaging/windows-setup-install.txt" > "$stage/INSTALL.txt"
sed "s/@VERSION@/$version/" "$here/packaging/windows-setup-install.ru.txt" > "$stage/INSTALL.ru.txt"
i686-w64-mingw32-g++ -std=c++20 -O2 -municode -static -s -o "$stage/sanvel-setup-tool.exe" "$here/packaging/setup_tool.cpp"
find "$stage" -type f -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$(cd "$stage" && pwd)" \
         -DTOOL="$(cd "$stage" && pwd)/sanvel-setup-tool.exe" -DOUTFILE="$output" "$here/packaging/windows-setup.nsi"
