#!/usr/bin/env bash
# The Linux modules of this build load wherever the official Firebird runs:
# they need no glibc symbol version newer than GLIBC_2.17 (GCC_* is
# libgcc_s) and no shared library beyond the C library's own and libgcc_s
# (no shared libstdc++). The release stage checks the shipped tarballs the
# same way (tests/linux_release_test.sh); this runs in every unit stage.
#   glibc_floor.sh MODULE...
set -euo pipefail
failed=0
for module in "$@"; do
    too_new=$(readelf -V "$module" | sed -n 's/.*Name: \([^ ]*\).*Flags.*/\1/p' | sort -u | awk '
        /^GLIBC_[0-9.]+$/ { split(substr($0, 7), v, "."); if (v[1] > 2 || (v[1] == 2 && v[2] > 17)) print; next }
        /^GCC_[0-9.]+$/ { next }
        { print }')
    others=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
        grep -vx -e 'libc\.so\.6' -e 'libm\.so\.6' -e 'libgcc_s\.so\.1' -e 'ld-linux-x86-64\.so\.2' \
                  -e 'ld-linux-aarch64\.so\.1' -e 'libdl\.so\.2' -e 'libpthread\.so\.0' || true)
    if [ -n "$too_new$others" ]; then
        echo "FAILED: $module needs ${too_new:+versions $(echo $too_new)} ${others:+libraries $(echo $others)}"
        failed=1
    else
        echo "ok: $module"
    fi
done
exit "$failed"
