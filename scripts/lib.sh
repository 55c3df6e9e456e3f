# shellcheck shell=bash disable=SC2154
# Sourced by the build, package, test and benchmark scripts: the facts and
# steps they share, each once. Sourcing it sets $build, the build folder
# (SANVEL_BUILD_DIR, build/ of the sources), $jobs, the parallel jobs of
# every build (SANVEL_JOBS, the processors), and $bench_build, the
# benchmarks' build folder (SANVEL_BENCH_BUILD_DIR, bench/ of the build
# folder), and defines the functions; it runs nothing else. Needs $here
# (the sources).

build=${SANVEL_BUILD_DIR:-$here/build}
# Absolute, as the scripts that change folder and the compilers' path maps
# (prefix_map) need it.
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
jobs=${SANVEL_JOBS:-$(nproc)}
bench_build=${SANVEL_BENCH_BUILD_DIR:-$build/bench}

# The version: the CMake project's.
sanvel_version() { sed -n 's/^project(SANVEL VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt"; }

# copy_sql_scripts FOLDER: the SQL scripts every package ships, into FOLDER.
copy_sql_scripts() {
    cp "$here"/sql/check_sanvel.sql "$here"/sql/declare_sanvel.sql "$here"/sql/declare_sanvel_udr.sql \
       "$here"/sql/drop_sanvel.sql "$1/"
}

# strip_with_debug TOOLS MODULE COPY DEBUG_FOLDER: COPY is MODULE stripped;
# MODULE's debug information goes to DEBUG_FOLDER/NAME.debug (NAME: COPY's
# file name), which COPY's .gnu_debuglink names. TOOLS is the binutils'
# prefix: empty for the native ones, aarch64-linux-gnu- or mingw_tools's.
strip_with_debug() {
    local tools=$1 module=$2 copy=$3 debug=$4 name
    name=$(basename "$copy")
    "${tools}objcopy" --only-keep-debug "$module" "$debug/$name.debug"
    "${tools}strip" --strip-all -o "$copy" "$module"
    (cd "$debug" && "${tools}objcopy" --add-gnu-debuglink="$name.debug" "$copy")
}

# build_bench: the Release build of the benchmarks, without the tests, in
# $bench_build, which it makes absolute.
build_bench() {
    cmake -S "$here" -B "$bench_build" -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_BENCH=ON \
          -DSANVEL_BUILD_TESTS=OFF >/dev/null
    cmake --build "$bench_build" -j "$jobs" >/dev/null
    bench_build=$(cd "$bench_build" && pwd)
}

# commit_time: the time the packages record, in seconds since 1970: the last
# commit's (a tree that is no git clone: CMakeLists.txt's modification time).
commit_time() { git -C "$here" log -1 --format=%ct 2>/dev/null || stat -c %Y "$here/CMakeLists.txt"; }

# reproducible_env: what makes two builds of one commit give the same
# packages byte for byte, wherever and whenever they are built (each package
# script calls it; tests/reproducible_test.sh checks it). Exports
# SOURCE_DATE_EPOCH, commit_time when it is not set already. binutils'
# strip and objcopy write it into every PE header they write, in place of
# the time of the strip (which they write even into a file linked with
# --no-insert-timestamp), and so does the MinGW-w64 linker where it writes a
# time stamp (package.sh links without, windows_setup.sh's file tool with
# one); CPack takes it for every time in the Debian package, and the archive
# steps here (zip_folder, scripts/linux_tarballs.sh and the installer's
# files, scripts/windows_setup.sh) give it to every file they pack. Also
# exports TZ=UTC (a zip entry's time is a local time) and sets the umask to
# 022 (the modes of the files made for the packages).
reproducible_env() {
    [ -n "${SOURCE_DATE_EPOCH:-}" ] || SOURCE_DATE_EPOCH=$(commit_time)
    export SOURCE_DATE_EPOCH TZ=UTC
    umask 022
}

# prefix_map FOLDER: the compiler options that write the sources' folder as
# "." and the build folder FOLDER as "build" wherever a path goes into an
# object file (the debug information, __FILE__), so that neither the place
# of the clone nor that of the build folder shows in a package; a debugger
# finds the sources with its source path (gdb: directory SOURCES). Both the
# path as given and the one with the links resolved, and the build folder's
# last: GCC takes the last option that matches, and the build folder may be
# inside the sources.
prefix_map() {
    mkdir -p "$1"
    local map options="" given physical
    for map in "$here=." "$1=build"; do
        given=$(cd "${map%=*}" && pwd)
        physical=$(cd "${map%=*}" && pwd -P)
        options+=" -ffile-prefix-map=$given=${map##*=}"
        [ "$physical" = "$given" ] || options+=" -ffile-prefix-map=$physical=${map##*=}"
    done
    echo "${options# }"
}

# zip_folder PARENT NAME ZIP: ZIP (made anew) holds the folder PARENT/NAME:
# every folder and file in it as an entry of its own, in the order of their
# names, each with the time SOURCE_DATE_EPOCH (reproducible_env), its mode
# 0755 or 0644 (0755 for folders and for files the owner may run) and
# nothing else of the machine's (-X: no owner, no access times).
zip_folder() {
    local parent=$1 name=$2 zip=$3
    chmod -R u=rwX,go=rX "$parent/$name"
    find "$parent/$name" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    rm -f "$zip"
    (cd "$parent" && find "$name" | LC_ALL=C sort | zip -X -q -@ "$zip")
}

# mingw_tools ARCH: the prefix of the MinGW-w64 binutils for x86 or x64.
mingw_tools() { if [ "$1" = x86 ]; then echo i686-w64-mingw32-; else echo x86_64-w64-mingw32-; fi; }

# build_windows ARCH FOLDER [CMAKE OPTION...]: the Release build for x86 or
# x64 Windows with MinGW-w64 (cmake/mingw-x86.cmake, cmake/mingw-x64.cmake)
# in FOLDER, configured with the options given besides.
build_windows() {
    local arch=$1 folder=$2
    shift 2
    cmake -S "$here" -B "$folder" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-$arch.cmake" \
          -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$folder" -j "$jobs" >/dev/null
}

# build_windows_dlls: the test build of tests/windows_test.sh in
# $build/win-x86 and $build/win-x64 (the DLLs, sanvel-compare.exe, the
# Windows test programs), built or brought up to date, so that a stage that
# uses them runs alone too; stops, saying why, when the UDR edition or the
# SQL test program could not be built.
build_windows_dlls() {
    local arch out
    for arch in x86 x64; do
        out="$build/win-$arch"
        build_windows "$arch" "$out"
        [ -f "$out/sanvel_udr.dll" ] && [ -f "$out/tests/windows/sanvel_test_sql.exe" ] || {
            echo "no sanvel_udr.dll or Windows SQL test program in $out: are firebird-dev and libboost-dev installed?"
            exit 1; }
    done
}
