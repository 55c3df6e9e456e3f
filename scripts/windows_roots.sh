# shellcheck shell=bash disable=SC2154
# Sourced by the scripts that run the official Windows Firebird servers under
# Wine (tests/windows_servers_test.sh, tests/windows_installer_test.sh):
# load_windows_runtimes, which fetches the pinned runtimes once
# (scripts/runtimes.sh) and names them,
# runtime[VERSION-win32|win64]=ROOT and versions (oldest first); and
# lay_out_server_root, which makes a server folder from one of them.
# Sourcing it only defines them. Needs $here (the sources) and $build.

windows_path() { echo "Z:${1//\//\\}"; }

load_windows_runtimes() {
    local platform version root
    declare -gA runtime
    for platform in win32 win64; do
        while IFS=$'\t' read -r version root; do
            runtime[$version-$platform]=$root
        done < <(bash "$here/scripts/runtimes.sh" "$platform")
    done
    mapfile -t versions < <(grep -v '^[[:space:]]*\(#\|$\)' "$here/packaging/firebird-runtimes.txt")
}

# lay_out_server_root VERSION PLATFORM FOLDER: FOLDER (made anew) holds the
# runtime as a server folder: hard links, since the runtime is read only and
# the files the server writes are replaced or made anew; firebird.conf a
# copy of its own, no firebird.log. Prints "ib_util.dll from VERSION" when
# that DLL came from another runtime.
lay_out_server_root() {
    local version=$1 platform=$2 folder=$3
    rm -rf "$folder"
    mkdir -p "$(dirname "$folder")"
    cp -al "${runtime[$version-$platform]}" "$folder"
    rm -f "$folder/firebird.conf" "$folder/firebird.log"
    cp "${runtime[$version-$platform]}/firebird.conf" "$folder/firebird.conf"
    # The 5.0 wheels leave out ib_util.dll, without which the engine refuses
    # every legacy function ("ib_util init failed"); a server installed from
    # the release kit has it. The one of another pinned runtime of the same
    # architecture serves (ib_util_malloc, unchanged since 3.0).
    if [ ! -f "$folder/ib_util.dll" ]; then
        local other index
        for ((index = ${#versions[@]} - 1; index >= 0; index--)); do
            other=${versions[index]}
            if [ -f "${runtime[$other-$platform]}/ib_util.dll" ]; then
                cp "${runtime[$other-$platform]}/ib_util.dll" "$folder/"
                echo "ib_util.dll from $other"
                break
            fi
        done
    fi
}
