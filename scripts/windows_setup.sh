#!/usr/bin/env bash
# Builds the Windows installer (packaging/windows-setup.nsi) with NSIS from
# a folder laid out as the Windows zip (x86\ and x64\ with both DLLs each,
# sql\, INSTALL.txt); the guides README.md and README.ru.md come from the
# sources.
#   scripts/windows_setup.sh STAGE OUTPUT.exe VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
stage=${1:?usage: windows_setup.sh STAGE OUTPUT.exe VERSION}
output=${2:?usage: windows_setup.sh STAGE OUTPUT.exe VERSION}
version=${3:?usage: windows_setup.sh STAGE OUTPUT.exe VERSION}
bash "$here/scripts/deps.sh" nsis
cp "$here/README.md" "$here/README.ru.md" "$stage/"
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$(cd "$stage" && pwd)" \
         -DOUTFILE="$output" "$here/packaging/windows-setup.nsi"
