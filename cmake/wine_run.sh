#!/bin/bash
# Runs a Windows program under Wine in the given prefix, making the prefix on first use: Wine
# quiet, no offer to download Mono or Gecko, no menu entries written into the tester's home, and
# the design's Japanese fonts mapped onto IPAPGothic so text shows instead of empty boxes.
# Without a program it only makes the prefix. POTETOKO_WINE_LOCALE sets Wine's locale
# (C.UTF-8 if unset, which Wine reads as English); POTETOKO_WINE_LANGUAGE the game's LANGUAGE.
# A failure, however early, says what failed: a step of this script by its line, the program by
# its command line, its exit status and its time.
# Usage: cmake/wine_run.sh prefix [program.exe [arguments...]]
set -eu
trap 'echo "wine_run.sh: line $LINENO: $BASH_COMMAND failed with status $?" >&2' ERR
prefix=$(realpath -m "$1")
shift

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL="${POTETOKO_WINE_LOCALE:-C.UTF-8}"
# The game speaks the design's Japanese whatever Wine's language, unless a test asks for the
# user's language (POTETOKO_WINE_LANGUAGE= empty) or another.
export LANGUAGE="${POTETOKO_WINE_LANGUAGE-ja}"
wine=/usr/lib/wine/wine64

# Every prefix of a folder is a copy of one base prefix made once beside it, its program files
# hard-linked: a prefix is ~700 MB, nearly all DLLs that Wine only reads. Everything else is
# copied: wineserver saves a registry file that has more than one link in place, and Windows
# programs rewrite ini files in place. A newer Wine updates a prefix in place, so the stamp
# names the Wine that made it, and a base written through a link (a file newer than its stamp)
# is made afresh, with new copies.
base="$(dirname "$prefix")/wine-base"
wine_stamp="$("$wine" --version) $(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null || true)"
base_is_whole() {
    [ -f "$base/.potetoko-ready" ] && [ "$(head -n 1 "$base/.potetoko-ready")" = "$wine_stamp" ] &&
        [ -z "$(find "$base" -newer "$base/.potetoko-ready" -type f -print -quit)" ]
}
# Gives every file of the copy but the programs and libraries a single link of its own.
unlink_data_files() {
    find "$1" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.nls' -o -iname '*.sys' \
        -o -iname '*.drv' -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.tlb' \
        -o -iname '*.ax' -o -iname '*.ds' -o -iname '*.com' -o -iname '*.msstyles' \) \
        -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +
}

mkdir -p "$(dirname "$prefix")"
# Debian's Wine makes each prefix's server folder (its socket and lock) in TMPDIR, under a name
# kept in the prefix's file "wineserver"; the runs on a prefix share it.
# A prefix's server folder, gone with the prefix.
remove_server_folder() {
    if [ -f "$1/wineserver" ]; then
        rm -rf "${TMPDIR:-/tmp}/$(cat "$1/wineserver")"
    fi
}
# Parallel tests share the base and may share a prefix: the first one makes it, the others wait.
exec 8>"$base.lock"
flock 8
if ! base_is_whole; then
    echo "wine_run.sh: making a Wine prefix in $base (about 15 s)" >&2
    remove_server_folder "$base"
    rm -rf "$base"
    WINEPREFIX="$base" "$wine" wineboot -i >/dev/null 2>&1
    for face in "ＭＳ Ｐゴシック" "MS PGothic" "ＭＳ ゴシック" "MS Gothic" "MS UI Gothic"; do
        WINEPREFIX="$base" "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" \
            /t REG_SZ /d IPAPGothic /f >/dev/null 2>&1
    done
    WINEPREFIX="$base" /usr/lib/wine/wineserver -w
    # Each copy's server makes a folder of its own.
    remove_server_folder "$base"
    rm -f "$base/wineserver"
    printf '%s\n%s\n' "$wine_stamp" "$(date +%s.%N)" >"$base/.potetoko-ready"
fi
# Shared from here on: no one remakes the base while it is being copied.
flock -s 8

exec 9>"$prefix.lock"
flock 9
if ! cmp -s "$base/.potetoko-ready" "$prefix/.potetoko-ready"; then
    remove_server_folder "$prefix"
    rm -rf "$prefix" "$prefix.copy"
    cp -al "$base" "$prefix.copy"
    unlink_data_files "$prefix.copy"
    # Renamed once whole, so a copy cut short is never taken for a prefix.
    mv "$prefix.copy" "$prefix"
fi
exec 8>&- 9>&-

[ "$#" -gt 0 ] || exit 0
trap - ERR
export WINEPREFIX="$prefix"
# Wine runs as a child, with this script's input, and a signal sent to this script (a test ending
# the program) goes on to it; an end asked for that way is no failure to report.
started=$(date +%s%N)
exec 3<&0
"$wine" "$@" <&3 3<&- &
child=$!
exec 3<&-
stopped=no
trap 'stopped=yes; kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
    wait "$child" && status=0 || status=$?
    kill -0 "$child" 2>/dev/null || break
done
if [ "$status" -ne 0 ] && [ "$stopped" = no ]; then
    ms=$((($(date +%s%N) - started) / 1000000))
    printf 'wine_run.sh: %s ended with status %d after %d.%03d s (prefix %s)\n' "$*" "$status" \
        $((ms / 1000)) $((ms % 1000)) "$prefix" >&2
fi
exit "$status"
