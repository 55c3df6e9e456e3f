# shellcheck shell=bash disable=SC2154
# Sourced by the scripts that run Windows programs under Wine: wine_loader
# ARCH names the loader of x86 (wine) or x64 (wine64) programs, and
# new_wine_prefix ARCH FOLDER makes FOLDER (anew) a Wine prefix for them
# (win32 or win64); a program then runs as WINEPREFIX=FOLDER LOADER PROGRAM. A prefix is 0.6 GB (win32) to 1.3 GB (win64), nearly all of it the
# DLLs Wine lays into drive_c\windows, and the tests use ten of them: each is
# made once per build folder as a template ($build/wine-template-PLATFORM,
# tagged with Wine's version), and every prefix is a copy whose DLLs and
# programs are hard links to it. Nothing writes those files in place; every
# other file (the registry, win.ini, ...) is a copy of its own.
# wine_platform ARCH names the Wine architecture (WINEARCH) of x86 (win32)
# or x64 (win64), and stop_wine PREFIX ends the Wine server of a prefix and
# every program still running in it. Sourcing it only defines these.
# Needs $build.

wine_loader() { if [ "$1" = x86 ]; then echo /usr/lib/wine/wine; else echo /usr/lib/wine/wine64; fi; }
wine_platform() { if [ "$1" = x86 ]; then echo win32; else echo win64; fi; }
stop_wine() { WINEPREFIX="$1" /usr/lib/wine/wineserver -k 2>/dev/null || true; }

wine_template() {
    local platform=$1 template="$build/wine-template-$1" loader version
    loader=$(wine_loader "$([ "$platform" = win32 ] && echo x86 || echo x64)")
    version=$("$loader" --version 2>/dev/null || echo unknown)
    if [ ! -f "$template/made-by" ] || [ "$(cat "$template/made-by")" != "$version" ]; then
        rm -rf "$template" "$template.new"
        mkdir -p "$template.new"
        LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDEBUG=-all WINEARCH=$platform WINEPREFIX="$template.new/prefix" \
            "$loader" wineboot -i </dev/null >/dev/null 2>&1
        WINEPREFIX="$template.new/prefix" /usr/lib/wine/wineserver -w
        echo "$version" > "$template.new/made-by"
        mv "$template.new" "$template"
    fi
    echo "$template/prefix"
}

new_wine_prefix() {
    local arch=$1 folder=$2 platform template
    platform=$(wine_platform "$arch")
    template=$(wine_template "$platform")
    rm -rf "$folder"
    mkdir -p "$(dirname "$folder")"
    cp -al "$template" "$folder"
    # Break the link of everything but the PE files, so that a file written
    # in place changes this prefix only.
    find "$folder" -type f ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.drv' ! -iname '*.sys' \
        ! -iname '*.ocx' ! -iname '*.acm' ! -iname '*.cpl' ! -iname '*.tlb' ! -iname '*.ax' \
        ! -iname '*.ds' ! -iname '*.msstyles' ! -iname '*.mui' -print0 |
        while IFS= read -r -d '' file; do
            cp -p "$file" "$file.copy" && mv -f "$file.copy" "$file"
        done
}
