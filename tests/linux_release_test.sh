#!/usr/bin/env bash
# Tests the Linux release tarballs as a user gets them (scripts/linux_tarballs.sh):
# - every shipped module needs nothing newer than GLIBC_2.17 and no shared
#   libstdc++ (readelf -V, readelf -d), is stripped, and its debug file is in
#   the debug archive (the Windows DLLs too, when package.sh made the zip);
# - install.sh --allow-udf --root into roots laid out as /opt/firebird from
#   the official 3.0.14, 4.0.7 and 5.0.4 x86-64 runtimes and the official
#   5.0.4 ARM64 one; then both editions' SQL case tables through the
#   installed files (tests/release/test_release_sql.cpp: WIN1251 and UTF8
#   databases, NULLs, dates, the longest texts, eight clients at once), on
#   ARM64 cross-built and run under qemu-user; the block code each runs;
# - install.sh refusing bad input and changing nothing;
# - on x86-64, two upgrades by install.sh while sixteen clients call the
#   functions through a private server (Debian's firebird over the 5.0.4
#   runtime, on the loopback), with no failed call;
# - --uninstall leaves no SANVEL file and firebird.conf as it was.
#   tests/linux_release_test.sh        (as root: the write-permission check runs as nobody)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/deps.sh" arm64
# shellcheck source=scripts/lib.sh
source "$here/scripts/lib.sh"
version=$(sanvel_version)
work="$build/release-test"
rm -rf "$work"
mkdir -p "$work"
started=$SECONDS
failures=0
checks=0
pass() { checks=$((checks + 1)); }
failed() { echo "FAILED: $*"; failures=$((failures + 1)); checks=$((checks + 1)); }
check() { local what=$1; shift; if "$@"; then pass; else failed "$what"; fi; }

echo "-- tarballs"
SANVEL_JOBS=$jobs bash "$here/scripts/linux_tarballs.sh" >/dev/null
# Unpacked where a path has spaces: install.sh must cope.
unpacked="$work/un packed"
mkdir -p "$unpacked"
for arch in x86_64 aarch64; do
    tar -C "$unpacked" -xzf "$build/packages/sanvel-$version-linux-$arch.tar.gz"
    tar -C "$unpacked" -xzf "$build/packages/sanvel-$version-linux-$arch-debug.tar.gz"
done
kit() { echo "$unpacked/sanvel-$version-linux-$1"; }

echo "-- version needs, stripping, debug files"
# GLIBC_2.N[.M] no newer than 2.17; GCC_* is libgcc_s; nothing else.
too_new_versions() {
    readelf -V "$1" | sed -n 's/.*Name: \([^ ]*\).*Flags.*/\1/p' | sort -u | awk '
        /^GLIBC_[0-9.]+$/ { split(substr($0, 7), v, "."); if (v[1] > 2 || (v[1] == 2 && v[2] > 17)) print; next }
        /^GCC_[0-9.]+$/ { next }
        { print }'
}
other_libraries() {
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
        grep -vx -e 'libc\.so\.6' -e 'libm\.so\.6' -e 'libgcc_s\.so\.1' -e 'ld-linux-x86-64\.so\.2' \
                  -e 'ld-linux-aarch64\.so\.1' -e 'libdl\.so\.2' -e 'libpthread\.so\.0' || true
}
for arch in x86_64 aarch64; do
    tools=$([ "$arch" = aarch64 ] && echo aarch64-linux-gnu- || true)
    for module in SANVEL.so libsanvel_udr.so; do
        file="$(kit "$arch")/$module"
        needs=$(readelf -V "$file" | sed -n 's/.*Name: \([^ ]*\).*Flags.*/\1/p' | sort -u | tr '\n' ' ')
        echo "$arch $module needs: $needs"
        newer=$(too_new_versions "$file")
        check "$arch $module needs $newer" [ -z "$newer" ]
        libraries=$(other_libraries "$file")
        check "$arch $module loads $libraries" [ -z "$libraries" ]
        check "$arch $module is not stripped" bash -c "! readelf -S '$file' | grep -q -e ' \.symtab' -e ' \.debug_'"
        link=$(readelf --string-dump=.gnu_debuglink "$file" 2>/dev/null | sed -n 's/.*\] *\(.*\.debug\)$/\1/p')
        debug="$unpacked/sanvel-$version-linux-$arch-debug/$link"
        check "$arch $module: debug file $link" bash -c "[ -n '$link' ] && readelf -S '$debug' | grep -q ' \.debug_info'"
        check "$arch $module: its debug file is of another build" \
            [ "$("${tools}readelf" -n "$file" | grep 'Build ID')" = "$("${tools}readelf" -n "$debug" | grep 'Build ID')" ]
    done
done
# The Debian package's modules come from the same build rules.
deb=$(ls "$build"/packages/sanvel_*.deb 2>/dev/null | head -n 1 || true)
if [ -n "$deb" ]; then
    dpkg-deb -x "$deb" "$work/deb"
    while read -r file; do
        newer=$(too_new_versions "$file")
        check "Debian package: $(basename "$file") needs $newer" [ -z "$newer" ]
        libraries=$(other_libraries "$file")
        check "Debian package: $(basename "$file") loads $libraries" [ -z "$libraries" ]
    done < <(find "$work/deb" -name '*.so')
fi
zip="$build/packages/sanvel-$version-windows.zip"
if [ -f "$zip" ] && [ -f "$build/packages/sanvel-$version-windows-debug.zip" ]; then
    (cd "$work" && cmake -E tar xf "$zip" && cmake -E tar xf "$build/packages/sanvel-$version-windows-debug.zip")
    for arch in x86 x64; do
        tools=$(mingw_tools "$arch")
        for dll in SANVEL.dll sanvel_udr.dll; do
            file="$work/sanvel-$version-windows/$arch/$dll"
            check "$arch $dll is not stripped" bash -c "! '${tools}objdump' -h '$file' | grep -q ' \.debug_' &&
                '${tools}objdump' -t '$file' | grep -q 'SYMBOL TABLE' && [ -z \"\$('${tools}objdump' -t '$file' | grep '^\[')\" ]"
            check "$arch $dll: no debug file" bash -c "'${tools}objdump' -h '$work/sanvel-$version-windows-debug/$arch/$dll.debug' | grep -q ' \.debug_info'"
        done
    done
else
    echo "(no Windows zip in $build/packages: the DLLs are checked after scripts/package.sh)"
fi

echo "-- test programs"
# The test programs are asked for: a cross build finds no GoogleTest, which
# is what decides whether tests are built by default.
cmake -S "$here" -B "$work/program-x86_64" -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_TESTS=ON >/dev/null
cmake --build "$work/program-x86_64" -j "$jobs" --target sanvel_release_sql >/dev/null
cmake -S "$here" -B "$work/program-aarch64" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/linux-aarch64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DSANVEL_BUILD_TESTS=ON >/dev/null
cmake --build "$work/program-aarch64" -j "$jobs" --target sanvel_release_sql >/dev/null
program_x86_64=("$work/program-x86_64/tests/release/sanvel_release_sql")
# The cross loader with its own C library first: the host's ld.so.cache
# also lists Debian's arm64 libc, whose private layout may differ.
program_aarch64=(env "LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib:\$ROOT/lib" qemu-aarch64 -L /usr/aarch64-linux-gnu
                 "$work/program-aarch64/tests/release/sanvel_release_sql")

# A server root laid out as the official installers lay out /opt/firebird:
# the client and ib_util libraries in lib/, the rest at the top; UDF/ as
# 3.0 and 4.0 have it, none for 5.0 (install.sh makes it).
make_root() {
    local runtime=$1 root=$2 release=$3
    mkdir -p "$root/lib" "$root/lock"
    for entry in "$runtime"/*; do
        case "$(basename "$entry")" in
            firebird.log) ;;
            lib*.so*) cp -a "$entry" "$root/lib/" ;;
            *) cp -a "$entry" "$root/" ;;
        esac
    done
    case "$release" in 3.* | 4.*) mkdir -p "$root/UDF" ;; esac
    # Official 3.0 and 4.0 builds ask for libtommath.so.0; Debian has it as .so.1.
    if readelf -d "$root/lib/libfbclient.so.2" | grep -q 'libtommath\.so\.0'; then
        ln -sf "$(/sbin/ldconfig -p | sed -n 's/^[[:space:]]*libtommath\.so\.1 .*x86-64.*=> //p' | head -n 1)" \
            "$root/lib/libtommath.so.0"
    fi
}
snapshot() { (cd "$1" && find . -path ./lock -prune -o -print | sort && find . -path ./lock -prune -o -type f -exec cksum {} + | sort); }
sanvel_files() { find "$1" -iname '*sanvel*' | sort; }

# One installed root: install, the SQL cases, uninstall.
declare -A roots
install_and_run() {
    local arch=$1 release=$2 platform=$3 root runtime
    runtime=$(bash "$here/scripts/runtimes.sh" "$platform" "$release" | cut -f 2)
    root="$work/roots/$release-$arch/opt/firebird"
    roots[$release-$arch]=$root
    make_root "$runtime" "$root" "$release"
    cp "$root/firebird.conf" "$work/roots/$release-$arch/firebird.conf.before"
    # The 4.0 root is found through FIREBIRD, the others are named.
    local where=(--root "$root")
    [ "${release%%.*}" = 4 ] && where=()
    echo "== Firebird $release $arch: install.sh --allow-udf ${where[*]:-with FIREBIRD=$root}"
    if ! FIREBIRD="$root" sh "$(kit "$arch")/install.sh" --allow-udf "${where[@]}" \
            > "$work/roots/$release-$arch/install.txt" 2>&1; then
        failed "$release $arch: install.sh"; cat "$work/roots/$release-$arch/install.txt"; return
    fi
    check "$release $arch: SANVEL.so installed" cmp -s "$(kit "$arch")/SANVEL.so" "$root/UDF/SANVEL.so"
    check "$release $arch: libsanvel_udr.so installed" cmp -s "$(kit "$arch")/libsanvel_udr.so" "$root/plugins/udr/libsanvel_udr.so"
    check "$release $arch: firebird.conf differs in UdfAccess only" \
        [ "$(diff "$work/roots/$release-$arch/firebird.conf.before" "$root/firebird.conf" | grep '^[<>]' | grep -vc 'UdfAccess')" = 0 ]
    check "$release $arch: UdfAccess set" grep -qx 'UdfAccess = Restrict UDF' "$root/firebird.conf"
    check "$release $arch: the declare command printed" grep -q 'fetch_password stdin -i .*declare_sanvel_udr.sql' \
        "$work/roots/$release-$arch/install.txt"
    local data="$work/roots/$release-$arch/databases" program output status=0
    mkdir -p "$data"
    if [ "$arch" = aarch64 ]; then program=("${program_aarch64[@]//\$ROOT/$root}"); else program=("${program_x86_64[@]}"); fi
    output="$work/roots/$release-$arch/cases.txt"
    FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" LD_LIBRARY_PATH="$root/lib" timeout 900 \
        "${program[@]}" cases "$root" "$(kit "$arch")/sql" "$data" "${release%.*}" > "$output" 2>&1 || status=$?
    grep -v '^FAILED' "$output" | sed 's/^/   /'
    grep '^FAILED' "$output" | head -n 20 || true
    check "$release $arch: SQL cases (exit code $status)" [ "$status" -eq 0 ]
    local expected=$([ "$arch" = aarch64 ] && echo portable || echo sse2)
    check "$release $arch: block implementation $expected" grep -qx "block implementation: $expected" "$output"
}

uninstall_root() {
    local arch=$1 release=$2 root=${roots[$1-$2]:-}
    [ -n "$root" ] || return 0
    if sh "$(kit "$arch")/install.sh" --uninstall --root "$root" > "$work/roots/$release-$arch/uninstall.txt" 2>&1; then
        pass
    else
        failed "$release $arch: install.sh --uninstall"; cat "$work/roots/$release-$arch/uninstall.txt"
    fi
    local left
    left=$(sanvel_files "$root")
    check "$release $arch: left after --uninstall: $left" [ -z "$left" ]
    check "$release $arch: firebird.conf as before" cmp -s "$work/roots/$release-$arch/firebird.conf.before" "$root/firebird.conf"
}

mapfile -t releases < <(grep -v '^[[:space:]]*\(#\|$\)' "$here/packaging/firebird-runtimes.txt")
for release in "${releases[@]}"; do
    install_and_run x86_64 "$release" linux
done
arm_release=$(printf '%s\n' "${releases[@]}" | grep '^5\.' | tail -n 1)
install_and_run aarch64 "$arm_release" linux-aarch64

echo "-- install.sh refuses bad input and changes nothing"
newest=${releases[${#releases[@]} - 1]}
root=${roots[$newest-x86_64]}
refuses() {
    local what=$1 message=$2 before after output status=0
    shift 2
    before=$(snapshot "$root")
    output=$("$@" 2>&1) || status=$?
    after=$(snapshot "$root")
    if [ "$status" -ne 0 ] && grep -q -- "$message" <<<"$output" && grep -q 'Nothing was changed' <<<"$output" &&
       [ "$before" = "$after" ]; then
        pass
        echo "   refused, $what: $(head -n 1 <<<"$output")"
    else
        failed "install.sh with $what: exit code $status, changed: $([ "$before" = "$after" ] && echo no || echo yes): $output"
    fi
}
x86_kit=$(kit x86_64)
refuses "an unknown argument" "unknown argument" sh "$x86_kit/install.sh" --root "$root" --force
refuses "a folder that is no server root" "no Firebird server root" sh "$x86_kit/install.sh" --root "$work"
refuses "FIREBIRD naming no server root" "no Firebird server root" env FIREBIRD="$unpacked" sh "$x86_kit/install.sh"
refuses "the ARM64 kit on an x86-64 server" "take sanvel-$version-linux-x86_64.tar.gz" sh "$(kit aarch64)/install.sh" --root "$root"
touch "$root/UDF/.SANVEL.so.sanvel-new"
refuses "a half-written file of an interrupted run" "half-written" sh "$x86_kit/install.sh" --root "$root"
rm -f "$root/UDF/.SANVEL.so.sanvel-new"
installed_root=$root
root="$work/roots/nothing-installed/opt/firebird"
make_root "$(bash "$here/scripts/runtimes.sh" linux "$newest" | cut -f 2)" "$root" "$newest"
refuses "--uninstall where install.sh installed nothing" "SANVEL was not installed there" \
    sh "$x86_kit/install.sh" --uninstall --root "$root"
# Interrupted while it copies (a cp that takes its time): what it wrote goes.
slow="$work/slow-cp"
mkdir -p "$slow"
printf '#!/bin/sh
%s "$@"; sleep 3
' "$(command -v cp)" > "$slow/cp"
chmod +x "$slow/cp"
before=$(snapshot "$root")
PATH="$slow:$PATH" sh "$x86_kit/install.sh" --allow-udf --root "$root" >/dev/null 2>&1 &
interrupted=$!
sleep 1
kill -TERM "$interrupted"
status=0
wait "$interrupted" || status=$?
check "an interrupted install.sh: exit code $status, not 130" [ "$status" -eq 130 ]
check "an interrupted install.sh leaves the root as it was" [ "$before" = "$(snapshot "$root")" ]
root=$installed_root
if [ "$(id -u)" -eq 0 ]; then
    refuses "no write permission (as nobody)" "no write permission" \
        setpriv --reuid=nobody --regid=nogroup --clear-groups sh "$x86_kit/install.sh" --root "$root"
fi
# No server anywhere: the usual folders hidden in a mount namespace of its own.
if unshare -m true 2>/dev/null; then
    refuses "no server to be found" "no Firebird server found" unshare -m sh -c '
        for dir in /opt /usr/lib/*/firebird; do [ -d "$dir" ] && mount -t tmpfs none "$dir"; done
        unset FIREBIRD; exec sh "$1/install.sh"' sh "$x86_kit"
else
    echo "   (no mount namespace here: the no-server case is not run)"
fi

echo "-- install.sh with spaces in the server root's path"
spaced="$work/roots/with space/opt/fire bird"
make_root "$(bash "$here/scripts/runtimes.sh" linux "$newest" | cut -f 2)" "$spaced" "$newest"
# A SANVEL.so of another origin is there already: --uninstall puts it back.
mkdir -p "$spaced/UDF"
echo "a module installed by hand" > "$spaced/UDF/SANVEL.so"
before=$(snapshot "$spaced")
if sh "$x86_kit/install.sh" --allow-udf --root "$spaced" >/dev/null 2>&1; then pass; else failed "install.sh into $spaced"; fi
check "spaces: SANVEL.so installed" cmp -s "$x86_kit/SANVEL.so" "$spaced/UDF/SANVEL.so"
check "spaces: libsanvel_udr.so installed" cmp -s "$x86_kit/libsanvel_udr.so" "$spaced/plugins/udr/libsanvel_udr.so"
check "spaces: UdfAccess set" grep -qx 'UdfAccess = Restrict UDF' "$spaced/firebird.conf"
if sh "$x86_kit/install.sh" --uninstall --root "$spaced" >/dev/null 2>&1; then pass; else failed "install.sh --uninstall from $spaced"; fi
check "spaces: the root as before, after --uninstall" [ "$before" = "$(snapshot "$spaced")" ]

# Debian's own server found with no --root and no FIREBIRD: a copy of its
# folder bound over it in a mount namespace, so that the system's is untouched.
debian=/usr/lib/x86_64-linux-gnu/firebird/3.0
if [ -d "$debian" ] && unshare -m true 2>/dev/null; then
    echo "-- install.sh finds Debian's server"
    copy="$work/debian-3.0"
    cp -a "$debian" "$copy"
    before=$(snapshot "$copy")
    in_namespace() {
        unshare -m sh -c 'mount --bind "$1" "$2" && mount -t tmpfs none /opt && unset FIREBIRD && shift 2 && exec "$@"' \
            sh "$copy" "$debian" "$@"
    }
    output=$(in_namespace sh "$x86_kit/install.sh" 2>&1) || failed "install.sh with Debian's server: $output"
    check "Debian: installed into $debian" grep -q "is installed into $debian:" <<<"$output"
    check "Debian: SANVEL.so in its UDF folder" cmp -s "$x86_kit/SANVEL.so" "$copy/UDF/SANVEL.so"
    check "Debian: libsanvel_udr.so in its plugins/udr" cmp -s "$x86_kit/libsanvel_udr.so" "$copy/plugins/udr/libsanvel_udr.so"
    check "Debian: the declare command with isql-fb" grep -q "^  isql-fb -user SYSDBA -fetch_password stdin" <<<"$output"
    output=$(in_namespace sh "$x86_kit/install.sh" --uninstall 2>&1) || failed "install.sh --uninstall with Debian's server: $output"
    check "Debian: the folder as before, after --uninstall" [ "$before" = "$(snapshot "$copy")" ]
fi

echo "-- upgrade by install.sh while sixteen clients call the functions through a server"
# The local addresses of the sockets listening on a TCP port, as the kernel
# lists them (/proc/net/tcp and tcp6), one a line: 127.0.0.1, 0.0.0.0, ::...
listening_addresses() {
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v port="$(printf '%04X' "$1")" '
        $4 == "0A" && split($2, local, ":") == 2 && local[2] == port {
            hex = local[1]
            if (length(hex) == 8) {
                address = ""
                for (i = 7; i >= 1; i -= 2) address = address (address == "" ? "" : ".") strtonum_hex(substr(hex, i, 2))
                print address
            } else if (hex ~ /^0+$/) print "::"
            else if (hex == "00000000000000000000000001000000") print "::1"
            else print hex
        }
        function strtonum_hex(text,    digits, value, i) {
            digits = "0123456789ABCDEF"; value = 0
            for (i = 1; i <= length(text); i++) value = value * 16 + index(digits, substr(text, i, 1)) - 1
            return value
        }' | sort -u | paste -sd ' '
}
upgrade_test() {
    local root=$1 data=$2 release=$3
    local port password pid stop="$work/upgrade-stop" newer="$work/newer/sanvel-$version-linux-x86_64" status=0
    # A newer kit: the same modules with one more section, so that every
    # byte of the installed files is compared and the upgrade is seen.
    mkdir -p "$work/newer"
    cp -a "$x86_kit" "$work/newer/"
    for module in SANVEL.so libsanvel_udr.so; do
        objcopy --add-section .sanvel_upgrade=/dev/null "$newer/$module"
    done
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
    # The server's settings go again before --uninstall, which puts back
    # firebird.conf only while it is as install.sh left it.
    cp "$root/firebird.conf" "$work/firebird.conf.installed"
    cat >> "$root/firebird.conf" <<CONF
# The private server of linux_release_test.sh: the loopback only.
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
SecurityDatabase = $root/security.fdb
Providers = Remote, Engine13, Loopback
CONF
    # SYSDBA's password through a pipe: it is in no file and on no command line.
    printf "CREATE DATABASE '%s';\nCREATE USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
        "$root/security.fdb" "$password" |
        FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" LD_LIBRARY_PATH="$root/lib" isql-fb -q -user SYSDBA >/dev/null
    # No "-p PORT": given a port on its command line, Debian's 3.0 server
    # listens on every interface whatever RemoteBindAddress says. The port
    # and the address are in the root's firebird.conf.
    FIREBIRD="$root" FIREBIRD_LOCK="$root/lock" LD_LIBRARY_PATH="$root/lib" /usr/sbin/firebird >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
    local addresses
    addresses=$(listening_addresses "$port")
    check "upgrade: the server listens on the loopback only (listening on: ${addresses:-nothing})" [ "$addresses" = 127.0.0.1 ]
    rm -f "$stop"
    SANVEL_TEST_PASSWORD=$password FIREBIRD="$root" LD_LIBRARY_PATH="$root/lib" timeout 300 \
        "${program_x86_64[@]}" clients "$root" "127.0.0.1/$port" "$data/legacy-WIN1251.fdb" "$data/UDR-WIN1251.fdb" \
        "$stop" > "$work/upgrade-clients.txt" 2>&1 &
    local clients=$!
    local inode_before inode_after
    sleep 2
    inode_before=$(stat -c %i "$root/UDF/SANVEL.so")
    sh "$newer/install.sh" --root "$root" > "$work/upgrade-install.txt" 2>&1 || failed "upgrade: install.sh of the newer kit"
    check "upgrade: the newer SANVEL.so installed" cmp -s "$newer/SANVEL.so" "$root/UDF/SANVEL.so"
    check "upgrade: the newer libsanvel_udr.so installed" cmp -s "$newer/libsanvel_udr.so" "$root/plugins/udr/libsanvel_udr.so"
    inode_after=$(stat -c %i "$root/UDF/SANVEL.so")
    check "upgrade: SANVEL.so is a new file, not the loaded one overwritten" [ "$inode_before" != "$inode_after" ]
    sleep 2
    sh "$x86_kit/install.sh" --root "$root" >> "$work/upgrade-install.txt" 2>&1 || failed "upgrade: install.sh back to the first kit"
    check "upgrade: the first SANVEL.so back" cmp -s "$x86_kit/SANVEL.so" "$root/UDF/SANVEL.so"
    sleep 2
    touch "$stop"
    wait "$clients" || status=$?
    sed 's/^/   /' "$work/upgrade-clients.txt" | grep -v '^   FAILED' || true
    grep '^FAILED' "$work/upgrade-clients.txt" | head -n 20 || true
    check "upgrade: every call of the sixteen clients (exit code $status)" [ "$status" -eq 0 ]
    check "upgrade: the server ran through" kill -0 "$pid"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$root/security.fdb"
    cp "$work/firebird.conf.installed" "$root/firebird.conf"
}
upgrade_test "${roots[$newest-x86_64]}" "$work/roots/$newest-x86_64/databases" "$newest"

echo "-- install.sh --uninstall"
for release in "${releases[@]}"; do uninstall_root x86_64 "$release"; done
uninstall_root aarch64 "$arm_release"

echo "Linux release tests: $((SECONDS - started)) s"
echo "release: $((checks - failures)) passed, $failures failed"
exit $(( failures > 0 ))
