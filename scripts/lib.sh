# shellcheck shell=bash disable=SC2154
# Sourced by the build, package, test and benchmark scripts: the facts and
# steps they share, each once. Sourcing it sets $build, the build folder
# (SANVEL_BUILD_DIR, build/ of the sources), $jobs, the parallel jobs of
# every build (SANVEL_JOBS, the processors), and $bench_build, the
# benchmarks' build folder (SANVEL_BENCH_BUILD_DIR, bench/ of the build
# folder), and defines the functions; it runs nothing else. Needs $here (the sources).

build=${SANVEL_BUILD_DIR:-$here/build}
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
