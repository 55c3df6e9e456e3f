#!/usr/bin/env bash
# Builds the Linux release tarballs into build/packages (scripts/package.sh
# calls it; it runs alone too):
#   sanvel-VERSION-linux-x86_64.tar.gz    x86-64 servers (native build)
#   sanvel-VERSION-linux-aarch64.tar.gz   ARM64 servers (Debian's aarch64 cross compiler)
# each with SANVEL.so, libsanvel_udr.so, install.sh, bin/sanvel-compare, the
# SQL scripts and the guides, in a folder sanvel-VERSION-linux-ARCH. The modules are stripped;
# their debug information is in sanvel-VERSION-linux-ARCH-debug.tar.gz
# (MODULE.debug, found through the modules' .gnu_debuglink). The modules
# need nothing newer than GLIBC_2.17 and no shared libstdc++ (CMakeLists.txt,
# boundary/glibc_floor.cpp); tests/linux_release_test.sh checks them.
# Reproducible as the other packages (scripts/lib.sh, reproducible_env): the
# members in the order of their names, each with the time SOURCE_DATE_EPOCH,
# owner root and mode 0755 or 0644.
#   scripts/linux_tarballs.sh [x86_64] [aarch64]    both by default
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
reproducible_env
out="$build/packages"
mkdir -p "$out"
version=$(sanvel_version)
architectures=("$@")
[ ${#architectures[@]} -gt 0 ] || architectures=(x86_64 aarch64)

for arch in "${architectures[@]}"; do
    case "$arch" in
        x86_64) toolchain=(); tools="" ;;
        aarch64) bash "$here/scripts/deps.sh" arm64
                 toolchain=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/linux-aarch64.cmake"); tools=aarch64-linux-gnu- ;;
        *) echo "unknown architecture: $arch (x86_64 or aarch64)" >&2; exit 2 ;;
    esac
    modules="$build/package-linux-$arch"
    # Release code with debug information, which goes into the debug archive.
    cmake -S "$here" -B "$modules" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_TESTS=OFF \
          -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -g $(prefix_map "$modules")" >/dev/null
    cmake --build "$modules" -j "$jobs" --target SANVEL sanvel_udr sanvel-compare >/dev/null
    [ -f "$modules/libsanvel_udr.so" ] || { echo "no libsanvel_udr.so: install firebird-dev and libboost-dev"; exit 1; }

    name="sanvel-$version-linux-$arch"
    stage="$modules/stage/$name"
    debug="$modules/stage/$name-debug"
    rm -rf "$stage" "$debug"
    mkdir -p "$stage/sql" "$stage/bin" "$debug"
    for module in SANVEL.so libsanvel_udr.so; do
        strip_with_debug "$tools" "$modules/$module" "$stage/$module" "$debug"
        chmod 0755 "$stage/$module"
    done
    "${tools}strip" --strip-all -o "$stage/bin/sanvel-compare" "$modules/tools/compare/sanvel-compare"
    copy_sql_scripts "$stage/sql"
    # The guides: the README in every language there is.
    cp "$here"/README*.md "$stage/"
    sed "s/@VERSION@/$version/" "$here/packaging/install.sh" > "$stage/install.sh"
    chmod 0755 "$stage/install.sh"
    for archive in "$name" "$name-debug"; do
        tar -C "$modules/stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
            --mode=u=rwX,go=rX -czf "$out/$archive.tar.gz" "$archive"
    done
    echo "$out/$name.tar.gz"
done
