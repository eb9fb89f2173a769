#!/bin/bash
# potetoko.exe in a prefix that reports Windows 7 SP1: it starts, shows its board at the
# design's size with the runners drawn in place, runs a race to its boxes and quits from the
# menu. (Wine exports every newer function whatever version it reports; the imports test reads
# the program itself for those.) The prefix reports Windows 10 again afterwards.
# Run on a desktop of its own (desktop_run.sh).
# Usage: tests/win32/windows7.sh wine_run.sh prefix potetoko.exe window_probe.exe assets-dir
set -uo pipefail

wine_run=$1
prefix=$2
program=$3
probe=$4
assets=$5
source "$(dirname "$0")/lib.sh"

title="ぽてとこ"
scratch=$(mktemp -d)
shot=$scratch/screen.png
game=""
report_as() {
    "$wine_run" "$prefix" winecfg /v "$1" >/dev/null 2>&1
    restart_server
}
finish() {
    if [ -n "$game" ] && kill -0 "$game" 2>/dev/null; then
        kill "$game" 2>/dev/null
        wait "$game" 2>/dev/null
    fi
    report_as win10
    rm -rf "$scratch"
}
trap finish EXIT

probe() {
    "$wine_run" "$prefix" "$probe" "$@" | tr -d '\r'
}

set_display 96 off
report_as win7
check "$(probe version)" "windows 6.1 build 7601" "the version the prefix reports"
"$wine_run" "$prefix" "$program" &
game=$!
main=""
main=$(wait_for_window "$title" 60) || fail "no main window came under Windows 7"
sleep 1
layout=$(probe)
read -r _ origin_x origin_y width height <<<"$(grep '^client ' <<<"$layout")"
read -r _ bar_height <<<"$(grep '^menubar ' <<<"$layout")"
check "${width}x$height" "541x564" "the client area"
screenshot
for k in 1 2 3 4 5 6; do
    check "$(differing 32 $(((2880 + 840 * (k - 1)) / 15)) 58 41 "$assets/horse${k}_a.bmp")" 0 \
        "the pixels of runner $k differing from its frame"
done

# A point on horse 1, so that a result box follows the all-home box, and the start.
xdotool mousemove $((origin_x + 3427 / 15)) $((origin_y + 307 / 15)) click 1
sleep 0.3
xdotool mousemove $((origin_x + 4927 / 15)) $((origin_y + 1807 / 15)) click 1
for box in "all home" result; do
    window=$(wait_for_window "$title" 60) || fail "no $box box came"
    press "$window" Return
    wait_until_gone "$window" || fail "the $box box stayed open"
done
screenshot
check "$(pixel $((960 / 15 + 3)) $((8040 / 15 + 3)))" "$(pixel 3 $((3000 / 15 + 3 + 840 * ($(probe labels | grep -E '^1着 [1-6]$' | cut -d' ' -f2) - 1) / 15)))" \
    "the first slot's colour, that of the winner's lane tag"

wait_for_main_active
read_menu_entries
read -r x y <<<"$(menu_entry 2)"
xdotool mousemove "$x" "$y" click 1
for _ in $(seq 1 100); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game" 2>/dev/null && fail "しゅーりょー did not end the program"
wait "$game"
check "$?" 0 "the exit code"
game=""
all_passed
