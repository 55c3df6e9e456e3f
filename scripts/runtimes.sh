#!/usr/bin/env bash
# Fetches the pinned official Firebird runtimes (packaging/firebird-runtimes.txt)
# from the firebird-embedded wheels and unpacks each once into a cache in the
# build folder. A runtime already unpacked at its version is not fetched again.
#
#   scripts/runtimes.sh PLATFORM [VERSION...]
# PLATFORM: linux (x64), linux-aarch64 (ARM64; only 5.0 has one), win64 or
# win32. Prints one line per runtime:
#   VERSION<TAB>ROOT   where ROOT is the unpacked embedded server root.
# Make a private root from ROOT with SANVEL_FIREBIRD_ROOT=ROOT scripts/fbroot.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
platform=${1:?usage: runtimes.sh linux|linux-aarch64|win64|win32 [VERSION...]}
shift
case "$platform" in
    linux) tag=manylinux_2_17_x86_64 ;;
    linux-aarch64) tag=manylinux_2_17_aarch64 ;;
    win64) tag=win_amd64 ;;
    win32) tag=win32 ;;
    *) echo "unknown platform: $platform" >&2; exit 2 ;;
esac
if [ $# -gt 0 ]; then
    versions=("$@")
else
    mapfile -t versions < <(grep -v '^[[:space:]]*\(#\|$\)' "$here/packaging/firebird-runtimes.txt")
fi
cache=${SANVEL_RUNTIME_CACHE:-$build/runtimes}
mkdir -p "$cache/wheels"

pip_command() {
    if python3 -m pip --version >/dev/null 2>&1; then
        echo python3 -m pip
    elif [ "$(id -u)" -eq 0 ]; then
        bash "$here/scripts/deps.sh" python3-pip >&2
        echo python3 -m pip
    else
        echo "pip is needed to fetch the Firebird runtimes: install python3-pip" >&2
        exit 1
    fi
}

for version in "${versions[@]}"; do
    dir="$cache/$version-$platform"
    if [ "$(cat "$dir/.version" 2>/dev/null)" != "$version $tag" ]; then
        wheel=$(ls "$cache/wheels/firebird_embedded-$version-"*"-$tag.whl" 2>/dev/null | head -n 1 || true)
        if [ -z "$wheel" ]; then
            # shellcheck disable=SC2046
            $(pip_command) download --quiet --disable-pip-version-check --no-deps --only-binary=:all: \
                --platform "$tag" -d "$cache/wheels" "firebird-embedded==$version" >&2
            wheel=$(ls "$cache/wheels/firebird_embedded-$version-"*"-$tag.whl" | head -n 1)
        fi
        rm -rf "$dir"
        mkdir -p "$dir"
        python3 -m zipfile -e "$wheel" "$dir/wheel"
        [ -f "$dir/wheel/firebird/embedded/runtime/firebird.msg" ] || {
            echo "no embedded runtime in $wheel" >&2; exit 1; }
        mv "$dir/wheel/firebird/embedded/runtime" "$dir/runtime"
        rm -rf "$dir/wheel"
        # zip keeps no execute bits: the shared objects must be loadable.
        find "$dir/runtime" -type f \( -name '*.so*' -o -name 'fbintl' \) -exec chmod 0755 {} +
        echo "$version $tag" > "$dir/.version"
    fi
    printf '%s\t%s\n' "$version" "$dir/runtime"
done
