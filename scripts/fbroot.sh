#!/usr/bin/env bash
# Makes a private Firebird root for the tests and the demo: a copy of the
# installed root whose firebird.conf lets the server load external functions
# from one folder only, and whose plugins.conf has the UDR engine look for
# its modules in that folder too. Nothing under /etc is changed. Safe to run
# again.
#
#   scripts/fbroot.sh ROOT MODULE_DIR [UDR_DIR]
# UDR_DIR, where the UDR engine looks, is MODULE_DIR unless given. Then run
# the server's tools with FIREBIRD=ROOT.
set -euo pipefail
usage="usage: fbroot.sh ROOT MODULE_DIR [UDR_DIR]"
root=${1:?$usage}
module_dir=$(cd "${2:?$usage}" && pwd)
udr_dir=$(cd "${3:-$module_dir}" && pwd)
installed=${SANVEL_FIREBIRD_ROOT:-/usr/lib/x86_64-linux-gnu/firebird/3.0}

mkdir -p "$root"
root=$(cd "$root" && pwd)
# A full copy, links followed: a root of links loses the character sets.
# include/ is a link to the system's headers and is not needed.
for entry in "$installed"/*; do
    name=$(basename "$entry")
    [ "$name" = include ] && continue
    rm -rf "${root:?}/$name"
    cp -rL "$entry" "$root/$name"
done

cat > "$root/firebird.conf" <<CONF
# Private root for SANVEL's tests: external functions from one folder only.
UdfAccess = Restrict $module_dir
CONF

cat > "$root/plugins.conf" <<CONF
# Private root for SANVEL's tests: UDR modules from one folder only.
Plugin = UDR {
	Module = \$(dir_plugins)/udr_engine
	Config = UDR_config
}
Config = UDR_config {
	path = $udr_dir
}
CONF

