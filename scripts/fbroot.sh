#!/usr/bin/env bash
# Makes a private Firebird root for the tests and the demo: a copy of the
# installed root whose firebird.conf lets the server load external functions
# from one folder only, and whose plugins.conf has the UDR engine look for
# its modules in that folder too. Nothing under /etc is changed. Safe to run
# again.
#
#   scripts/fbroot.sh ROOT MODULE_DIR [UDR_DIR]
# UDR_DIR, where the UDR engine looks, is MODULE_DIR unless given. Then run
# the server's tools with FIREBIRD=ROOT. The root copied is Debian's unless
# SANVEL_FIREBIRD_ROOT names another, such as an official runtime from
# scripts/runtimes.sh; such a root keeps its client library at its top, so
# its programs run with LD_LIBRARY_PATH=ROOT too (scripts/fbroot_runtime.sh
# makes one and prints both settings).
set -euo pipefail
usage="usage: fbroot.sh ROOT MODULE_DIR [UDR_DIR]"
root=${1:?$usage}
module_dir=$(cd "${2:?$usage}" && pwd)
udr_dir=$(cd "${3:-$module_dir}" && pwd)
installed=${SANVEL_FIREBIRD_ROOT:-/usr/lib/x86_64-linux-gnu/firebird/3.0}

mkdir -p "$root"
root=$(cd "$root" && pwd)
# A full copy, links followed: a root of links loses the character sets.
# include/ is a link to the system's headers and is not needed; lock/, the
# lock files of a root made by fbroot_runtime.sh, belongs to that root only.
for entry in "$installed"/*; do
    name=$(basename "$entry")
    case "$name" in include | lock | firebird.log) continue ;; esac
    rm -rf "${root:?}/$name"
    cp -rL "$entry" "$root/$name"
done

# The engine is named: a program built for another version (Debian's server
# binary over an official runtime) would otherwise ask for its own engine.
# Firebird 2.5 has no engine plugin.
engine=$(cd "$root/plugins" && ls libEngine[0-9]*.so 2>/dev/null | sed -n 's/^lib\(Engine[0-9]*\)\.so$/\1/p' | head -n 1 || true)
cat > "$root/firebird.conf" <<CONF
# Private root for SANVEL's tests: external functions from one folder only.
UdfAccess = Restrict $module_dir
${engine:+Providers = Remote, $engine, Loopback}
# Firebird 5 may build an index with parallel workers when a connection asks
# (isc_dpb_parallel_workers); older versions ignore the setting.
MaxParallelWorkers = 4
CONF

# Official 3.0 and 4.0 builds ask for libtommath.so.0; Debian has the same
# functions as libtommath.so.1. The link lives in this root only.
if [ -f "$root/libfbclient.so.2" ] && readelf -d "$root/libfbclient.so.2" | grep -q 'libtommath\.so\.0' &&
   ! /sbin/ldconfig -p | grep -q 'libtommath\.so\.0 '; then
    tommath=$(/sbin/ldconfig -p | sed -n 's/^[[:space:]]*libtommath\.so\.1 .*=> //p' | head -n 1)
    [ -n "$tommath" ] || { echo "libtommath.so.1 not found: install libtommath1" >&2; exit 1; }
    ln -sf "$tommath" "$root/libtommath.so.0"
fi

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

