#!/usr/bin/env bash
# Runs both Windows editions in the official Windows Firebird servers under
# Wine: every pinned runtime (packaging/firebird-runtimes.txt), x86 and x64.
# For each, a private root (a copy of the runtime whose firebird.conf allows
# SANVEL.dll from the build folder and whose plugins\udr holds
# sanvel_udr.dll), a fresh Wine prefix, and one run of the Windows SQL test
# program: both editions from SQL, clients at once, and attach/call/detach
# cycles of the legacy edition. The newest version runs SANVEL_SERVER_CYCLES
# of them (2000 unless set), the older ones SANVEL_SERVER_SHORT_CYCLES (300):
# a slot or memory lost per unload shows within a few hundred cycles, and
# Wine takes about 50 ms a cycle. The runs go side by side.
#   tests/windows_servers_test.sh   the DLLs of tests/windows_test.sh, built first when missing
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" windows
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
long_cycles=${SANVEL_SERVER_CYCLES:-2000}
short_cycles=${SANVEL_SERVER_SHORT_CYCLES:-300}
export WINEDEBUG=-all

# shellcheck source=scripts/windows_roots.sh
source "$here/scripts/windows_roots.sh"
# shellcheck source=scripts/wine_prefix.sh
source "$here/scripts/wine_prefix.sh"
load_windows_runtimes
build_windows_dlls

# A private server root for one runtime.
make_root() {
    local version=$1 arch=$2 platform=$3 dir=$4 borrowed
    rm -rf "$dir"
    mkdir -p "$dir/work"
    borrowed=$(lay_out_server_root "$version" "$platform" "$dir/root")
    [ -z "$borrowed" ] || echo "$borrowed" > "$dir/ib_util-from"
    cat > "$dir/root/firebird.conf" <<CONF
# Private root for SANVEL's tests: external functions from one folder only.
UdfAccess = Restrict $(windows_path "$build/win-$arch")
CONF
    mkdir -p "$dir/root/plugins/udr"
    cp "$build/win-$arch/sanvel_udr.dll" "$dir/root/plugins/udr/"
    new_wine_prefix "$arch" "$dir/wineprefix"
}

run_one() {
    local version=$1 arch=$2 dir=$3 cycles=$4
    local prefix="$dir/wineprefix" start=$SECONDS status=0
    WINEPREFIX="$prefix" timeout 900 "$(wine_loader "$arch")" "$build/win-$arch/tests/windows/sanvel_test_sql.exe" \
        "$(windows_path "$dir/root")" "$(windows_path "$here/sql")" "$(windows_path "$dir/work")" "$cycles" \
        </dev/null >"$dir/output.txt" 2>&1 || status=$?
    stop_wine "$prefix"
    echo "$status $((SECONDS - start))" > "$dir/status"
}

# The long runs first, so that the short ones fill in beside them.
combinations=()
for ((index = ${#versions[@]} - 1; index >= 0; index--)); do
    version=${versions[index]}
    cycles=$([ "$index" -eq $((${#versions[@]} - 1)) ] && echo "$long_cycles" || echo "$short_cycles")
    for arch in x86 x64; do
        platform=$(wine_platform "$arch")
        dir="$build/win-$arch/servers/$version"
        make_root "$version" "$arch" "$platform" "$dir"
        combinations+=("$version $arch $dir $cycles")
    done
done

started=$SECONDS
running=0
for combination in "${combinations[@]}"; do
    # shellcheck disable=SC2086
    run_one $combination &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

failures=0
for combination in "${combinations[@]}"; do
    read -r version arch dir cycles <<<"$combination"
    read -r status seconds < "$dir/status"
    echo "== Firebird $version $arch under Wine, $cycles cycles ($seconds s, exit code $status)"
    grep -v '^cycle [0-9]*:' "$dir/output.txt" || true
    [ -f "$dir/ib_util-from" ] && echo "($(cat "$dir/ib_util-from"))"
    if [ "$status" -ne 0 ]; then
        failures=$((failures + 1))
        tail -n 3 "$dir/output.txt" | grep '^cycle [0-9]*:' || true
        [ -f "$dir/root/firebird.log" ] && { echo "firebird.log:"; tail -n 20 "$dir/root/firebird.log"; }
    fi
done
echo "Windows servers: ${#combinations[@]} runs, $failures failed, $((SECONDS - started)) s"
exit $(( failures > 0 ))
