#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are
# missing. As root it installs them; otherwise it names them and stops.
#   scripts/deps.sh [PACKAGE...]   extra packages on top of the usual ones
set -euo pipefail
packages=(cmake make g++ binutils libgtest-dev libbenchmark-dev
          firebird3.0-server firebird3.0-utils firebird-dev "$@")
missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
