#!/usr/bin/env bash
# The Firebird runtimes of the runtimes folder (../shared/runtimes beside the
# clone, or SANVEL_RUNTIMES_DIR): Firebird 2.5.9 SuperServer and the 6.0
# development snapshot, each a tarball of one relocatable folder built from
# Firebird's public sources (TESTING.md, "Firebird 2.5 and 6.0").
#
#   scripts/tarball_runtime.sh tarball VERSION
#       the tarball's path; exit code 3 and a line saying so when it is missing
#   scripts/tarball_runtime.sh prepare VERSION ROOT MODULE_DIR [UDR_DIR]
#       a private root of it in ROOT, made again from the tarball: external
#       functions from MODULE_DIR only (scripts/fbroot.sh), the loopback only
#   scripts/tarball_runtime.sh start ROOT
#       its server on 127.0.0.1 at a free port, with its own lock folder and
#       a SYSDBA password made for this run; ROOT/server holds
#       "127.0.0.1/PORT", ROOT/password the password (mode 0600). 2.5's
#       fbserver is given the port with -p (it keeps to RemoteBindAddress);
#       6.0's firebird in firebird.conf (RemoteServicePort): given -p, it
#       listens on every interface.
#   scripts/tarball_runtime.sh stop ROOT
#       ends that server (by the PID it wrote)
# VERSION: 2.5 or 6.0. Programs run on ROOT with FIREBIRD=ROOT,
# LD_LIBRARY_PATH=ROOT/lib and FIREBIRD_LOCK=ROOT/lock.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runtimes=${SANVEL_RUNTIMES_DIR:-$here/../shared/runtimes}
usage="usage: tarball_runtime.sh tarball VERSION | prepare VERSION ROOT MODULE_DIR [UDR_DIR] | start ROOT | stop ROOT"
command=${1:?$usage}

tarball() {
    local file
    case "$1" in
        2.5) file=firebird-2.5.9-linux-x86_64.tar.xz ;;
        6.0) file=firebird-6.0-snapshot-linux-x86_64.tar.xz ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
    if [ ! -f "$runtimes/$file" ]; then
        echo "no $file in $runtimes: the Firebird $1 tests are skipped" >&2
        exit 3
    fi
    echo "$runtimes/$file"
}

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

case "$command" in
tarball)
    tarball "${2:?$usage}"
    ;;
prepare)
    version=${2:?$usage}; root=${3:?$usage}; module_dir=${4:?$usage}; udr_dir=${5:-$module_dir}
    file=$(tarball "$version")
    unpacked=$root.unpacked
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    tar -xJf "$file" -C "$unpacked" --strip-components=1
    SANVEL_FIREBIRD_ROOT=$unpacked bash "$here/scripts/fbroot.sh" "$root" "$module_dir" "$udr_dir"
    rm -rf "$unpacked"
    root=$(cd "$root" && pwd)
    mkdir -p "$root/lock"
    # The loopback only; 6.0 takes its port from here too (given -p, it
    # listens on every interface), and 2.5's fbserver -p keeps to this address.
    echo "RemoteBindAddress = 127.0.0.1" >> "$root/firebird.conf"
    rm -f "$root/server" "$root/password" "$root/fbserver.pid"
    # Each start sets a new password from the shipped one.
    for security in "$root"/security[0-9].fdb; do cp "$security" "$security.shipped"; done
    ;;
start)
    root=$(cd "${2:?$usage}" && pwd)
    export FIREBIRD=$root LD_LIBRARY_PATH=$root/lib FIREBIRD_LOCK=$root/lock
    # A server of this root left from an interrupted run is ended first.
    if [ -f "$root/fbserver.pid" ]; then bash "$0" stop "$root"; fi
    for security in "$root"/security[0-9].fdb; do cp "$security.shipped" "$security"; done
    # A free port: one nothing listens on, tried again should another
    # program take it first.
    port=
    for _ in 1 2 3 4 5; do
        candidate=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        listening "$candidate" && continue
        if [ -x "$root/bin/fbserver" ]; then
            nohup "$root/bin/fbserver" -p "$candidate" > "$root/fbserver.out" 2>&1 < /dev/null &
        elif [ -x "$root/bin/firebird" ]; then
            sed -i '/^RemoteServicePort *=/d' "$root/firebird.conf"
            echo "RemoteServicePort = $candidate" >> "$root/firebird.conf"
            nohup "$root/bin/firebird" > "$root/fbserver.out" 2>&1 < /dev/null &
        else
            echo "no Firebird server in $root" >&2; exit 1
        fi
        echo $! > "$root/fbserver.pid"
        for _ in $(seq 100); do
            listening "$candidate" && break
            kill -0 "$(cat "$root/fbserver.pid")" 2>/dev/null || break
            sleep 0.1
        done
        if listening "$candidate" && kill -0 "$(cat "$root/fbserver.pid")" 2>/dev/null; then
            port=$candidate
            break
        fi
        bash "$0" stop "$root"
    done
    [ -n "$port" ] || { echo "the server of $root did not start; see $root/fbserver.out" >&2; exit 1; }
    # 2.5 reads only the first 8 characters of a password.
    password=$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')
    (umask 077; echo "$password" > "$root/password")
    # The shipped password: masterkey (2.5), fb6snap (the 6.0 snapshot).
    shipped=masterkey
    [ -x "$root/bin/fbserver" ] || shipped=fb6snap
    "$root/bin/fbsvcmgr" "127.0.0.1/$port:service_mgr" -user SYSDBA -password "$shipped" \
        -action_modify_user -sec_username SYSDBA -sec_password "$password"
    echo "127.0.0.1/$port" > "$root/server"
    echo "Firebird server of $root on 127.0.0.1:$port, PID $(cat "$root/fbserver.pid")"
    ;;
stop)
    root=$(cd "${2:?$usage}" && pwd)
    [ -f "$root/fbserver.pid" ] || exit 0
    pid=$(cat "$root/fbserver.pid")
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid"; fi
    fi
    rm -f "$root/fbserver.pid" "$root/server"
    ;;
*)
    echo "$usage" >&2; exit 2
    ;;
esac
