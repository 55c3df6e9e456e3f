#!/usr/bin/env bash
# Builds the packages into build/packages: the Debian package (the UDF and
# UDR modules, the SQL scripts and the README) and the Windows zip (the UDF
# and UDR DLLs for x86 and x64, the SQL scripts and an install text). The
# version is the CMake project's.
#   scripts/package.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows dpkg-dev
build=${SANVEL_BUILD_DIR:-$here/build}
out="$build/packages"
mkdir -p "$out"
version=$(sed -n 's/^project(SANVEL VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")

cmake -S "$here" -B "$build/package" -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build/package" -j "$(nproc)" >/dev/null
(cd "$build/package" && cpack -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"

stage="$build/package/windows/sanvel-$version-windows"
rm -rf "$stage"
mkdir -p "$stage/sql"
for arch in x86 x64; do
    dlls="$build/package/win-$arch"
    cmake -S "$here" -B "$dlls" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-$arch.cmake" \
          -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$dlls" -j "$(nproc)" >/dev/null
    mkdir -p "$stage/$arch"
    [ -f "$dlls/sanvel_udr.dll" ] || { echo "no sanvel_udr.dll: install firebird-dev and libboost-dev"; exit 1; }
    cp "$dlls/SANVEL.dll" "$dlls/sanvel_udr.dll" "$stage/$arch/"
done
cp "$here"/sql/check_sanvel.sql "$here"/sql/declare_sanvel.sql "$here"/sql/declare_sanvel_udr.sql \
   "$here"/sql/drop_sanvel.sql "$stage/sql/"
sed "s/@VERSION@/$version/" "$here/packaging/windows-install.txt" > "$stage/INSTALL.txt"
rm -f "$out/sanvel-$version-windows.zip"
(cd "$stage/.." && cmake -E tar cf "$out/sanvel-$version-windows.zip" --format=zip "sanvel-$version-windows")

# The Windows installer: the zip's DLLs, scripts and install text, and the
# guides (scripts/windows_setup.sh, packaging/windows-setup.nsi).
installer_stage="$build/package/windows/setup"
rm -rf "$installer_stage"
cp -r "$stage" "$installer_stage"
bash "$here/scripts/windows_setup.sh" "$installer_stage" "$out/sanvel-$version-windows-setup.exe" "$version"
ls -l "$out"
