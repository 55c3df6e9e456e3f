#!/usr/bin/env bash
# Builds the packages into build/packages: the Debian package (the UDF and
# UDR modules, sanvel-compare, the SQL scripts and the README), the Windows
# zip (the UDF and UDR DLLs and sanvel-compare.exe for x86 and x64, the SQL
# scripts and an install text), and the Linux tarballs for x86-64 and ARM64
# (scripts/linux_tarballs.sh). The release modules and DLLs are stripped;
# their debug information is in archives of its own (*-debug.tar.gz,
# sanvel-VERSION-windows-debug.zip). The version is the CMake project's.
# Two builds of one commit give the same packages byte for byte, in any
# build folder (scripts/lib.sh, reproducible_env and prefix_map;
# tests/reproducible_test.sh compares two).
#   scripts/package.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows dpkg-dev zip
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
reproducible_env
out="$build/packages"
mkdir -p "$out"
version=$(sanvel_version)

cmake -S "$here" -B "$build/package" -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_TESTS=OFF \
      -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG $(prefix_map "$build/package")" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build/package" -j "$jobs" >/dev/null
(cd "$build/package" && cpack -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"

stage="$build/package/windows/sanvel-$version-windows"
debug_stage="$build/package/windows/sanvel-$version-windows-debug"
rm -rf "$stage" "$debug_stage"
mkdir -p "$stage/sql"
for arch in x86 x64; do
    dlls="$build/package/win-$arch"
    # Linked with no time stamp (the export table's stays 0): the DLLs and
    # programs the linker makes do not depend on SOURCE_DATE_EPOCH, so an
    # earlier commit's build that is up to date makes the same bytes as a
    # build from nothing; the strip below writes the commit's time into the
    # PE headers.
    nostamp=-Wl,--no-insert-timestamp
    build_windows "$arch" "$dlls" -DSANVEL_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -g $(prefix_map "$dlls")" \
        -DCMAKE_SHARED_LINKER_FLAGS="$nostamp" -DCMAKE_MODULE_LINKER_FLAGS="$nostamp" -DCMAKE_EXE_LINKER_FLAGS="$nostamp"
    mkdir -p "$stage/$arch"
    [ -f "$dlls/sanvel_udr.dll" ] || { echo "no sanvel_udr.dll: install firebird-dev and libboost-dev"; exit 1; }
    # Stripped DLLs; their debug information goes to the debug zip.
    tools=$(mingw_tools "$arch")
    mkdir -p "$debug_stage/$arch"
    for dll in SANVEL.dll sanvel_udr.dll; do
        strip_with_debug "$tools" "$dlls/$dll" "$stage/$arch/$dll" "$debug_stage/$arch"
    done
    # sanvel-compare beside the modules of its architecture; each finds the
    # other architecture's as ../x86/ or ../x64/ (tools/compare).
    cp "$dlls/tools/compare/sanvel-compare.exe" "$stage/$arch/"
    "${tools}strip" --strip-all "$stage/$arch/sanvel-compare.exe"
done
copy_sql_scripts "$stage/sql"
sed "s/@VERSION@/$version/" "$here/packaging/windows-install.txt" > "$stage/INSTALL.txt"
sed "s/@VERSION@/$version/" "$here/packaging/windows-install.ru.txt" > "$stage/INSTALL.ru.txt"
zip_folder "$build/package/windows" "sanvel-$version-windows" "$out/sanvel-$version-windows.zip"
zip_folder "$build/package/windows" "sanvel-$version-windows-debug" "$out/sanvel-$version-windows-debug.zip"

# The Windows installer: the zip's DLLs, scripts and install text, and the
# guides (scripts/windows_setup.sh, packaging/windows-setup.nsi).
installer_stage="$build/package/windows/setup"
rm -rf "$installer_stage"
cp -r "$stage" "$installer_stage"
bash "$here/scripts/windows_setup.sh" "$installer_stage" "$out/sanvel-$version-windows-setup.exe" "$version"

# The Linux tarballs, x86-64 and ARM64, with install.sh.
bash "$here/scripts/linux_tarballs.sh" >/dev/null
ls -l "$out"
