#!/bin/sh
# Runs a Windows program under Wine in the given prefix, making the prefix on first use: Wine
# quiet, no offer to download Mono or Gecko, and the design's Japanese fonts mapped onto
# IPAPGothic so text shows instead of empty boxes.
# Usage: cmake/wine_run.sh prefix program.exe [arguments...]
set -eu
prefix=$(realpath -m "$1")
shift

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
wine=/usr/lib/wine/wine64

mkdir -p "$(dirname "$prefix")"
# Parallel tests share the prefix: the first one makes it, the others wait for it.
exec 9>"$prefix.lock"
flock 9
if [ ! -f "$prefix/.potetoko-ready" ]; then
    rm -rf "$prefix"
    "$wine" wineboot -i >/dev/null 2>&1
    for face in "ＭＳ Ｐゴシック" "MS PGothic" "ＭＳ ゴシック" "MS Gothic" "MS UI Gothic"; do
        "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ \
            /d IPAPGothic /f >/dev/null 2>&1
    done
    /usr/lib/wine/wineserver -w
    touch "$prefix/.potetoko-ready"
fi
flock -u 9
exec "$wine" "$@"
