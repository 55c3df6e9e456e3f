#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are
# missing. As root it installs them; otherwise it names them and stops.
#   scripts/deps.sh              building, the unit and the SQL tests
#   scripts/deps.sh windows      also the MinGW-w64 cross compilers and Wine
#   scripts/deps.sh arm64        also the ARM64 cross compiler, qemu-user and
#                                the ARM64 libraries the official ARM64
#                                runtime loads (tests/linux_release_test.sh)
#   scripts/deps.sh PACKAGE...   also these packages
set -euo pipefail
# libncurses5 and libtommath1: what the official Firebird runtimes the SQL
# tests also run on load from the system (scripts/fbroot.sh links
# libtommath.so.0 to libtommath1 inside their private roots); ICU comes
# with Firebird 3.0. python3-pip, which fetches those runtimes, is
# installed by scripts/runtimes.sh when it is missing.
packages=(cmake make g++ binutils libgtest-dev libbenchmark-dev
          firebird3.0-server firebird3.0-utils firebird-dev libboost-dev
          libncurses5 libtommath1)
for extra in "$@"; do
    case "$extra" in
        windows) packages+=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
                            binutils-mingw-w64-x86-64 wine wine64 wine32:i386) ;;
        arm64) packages+=(g++-aarch64-linux-gnu qemu-user libtommath1:arm64 libicu72:arm64) ;;
        *) packages+=("$extra") ;;
    esac
done
missing=()
for package in "${packages[@]}"; do
    # One line per installed architecture of the package (libtommath1 is
    # there as amd64 and as arm64): any one of them will do.
    dpkg-query -W -f='${Status}
' "$package" 2>/dev/null | grep -qx 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
for package in "${missing[@]}"; do
    case "$package" in
        *:i386) dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386 ;;
        *:arm64) dpkg --print-foreign-architectures | grep -qx arm64 || dpkg --add-architecture arm64 ;;
    esac
done
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
